// Which pages show, after the monitored items.

#include "app/MainWindow.h"
#include "app/PageControl.h"

#include <QCheckBox>
#include <QTabWidget>

namespace lumaret {

void MainWindow::showPage(const char* name, bool visible)
{
    QWidget* page = findChild<QWidget*>(QString::fromLatin1(name));
    if (!page) {
        return;
    }
    for (QWidget* p = page->parentWidget(); p; p = p->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
            const int i = tabs->indexOf(page);
            if (i >= 0) {
                if (tabs->isTabVisible(i) != visible) {
                    tabs->setTabVisible(i, visible);
                    if (auto* control = qobject_cast<PageControl*>(tabs)) {
                        control->syncHeader();
                    }
                }
                return;
            }
        }
    }
}

void MainWindow::setTabs()
{
    const ConfigPages& p = *pages_;
    const bool margin = p.doMargin->isChecked();
    const bool speed = p.doSpeed->isChecked();
    const bool crc = p.doCRC->isChecked();
    const bool fec = p.doFEC->isChecked();
    const bool averages = p.doAverages->isChecked();
    const bool bits = p.doBitloading->isChecked();
    const bool swaps = p.doBitswaps->isChecked();
    const bool perMin = p.doSwapspermin->isChecked();
    const bool snr = p.doSNRpertone->isChecked();
    const bool snrOnBits = p.snrWithBitloading->isChecked();
    const bool snrPage = snr && !snrOnBits;
    const bool thomson = p.thomBox->isChecked();

    showPage("SNRmarginTab", margin);
    showPage("SpeedTab", speed);
    showPage("QLNTab", p.doQLN->isChecked() && !thomson);
    showPage("HLogTab", p.doHlog->isChecked() && !thomson);
    showPage("TonesTab", snrPage || bits || swaps || perMin);
    showPage("ErrorTab", crc || fec || averages);

    showPage("CRCTab", crc);
    showPage("FECTab", fec);
    showPage("AveragesTab", averages);
    auto* errors = findChild<QTabWidget*>(QStringLiteral("PageControl5"));
    if (crc) {
        errors->setCurrentIndex(0);
    } else if (fec) {
        errors->setCurrentIndex(1);
    } else if (averages) {
        errors->setCurrentIndex(2);
    }

    showPage("BitloadingTab", bits);
    showPage("BitswapTab", swaps);
    showPage("Swapspermintab", perMin && !thomson);
    showPage("SNRTab", snrPage && !thomson);
    auto* tones = findChild<QTabWidget*>(QStringLiteral("PageControl4"));
    if (bits) {
        tones->setCurrentIndex(0);
    } else if (swaps) {
        tones->setCurrentIndex(1);
    } else if (perMin) {
        tones->setCurrentIndex(2);
    } else if (snrPage) {
        tones->setCurrentIndex(3);
    }

    showPage("TelnetBitTab", bits);
    showPage("TelnetParamsTab", p.doStatsperband->isChecked() && !thomson);
    showPage("TelnetQLNTab", p.doQLN->isChecked() && !thomson);
    showPage("TelnetHlogTab", p.doHlog->isChecked() && !thomson);
    showPage("TelnetSNRTab", snr && !thomson);
    showPage("EventlogTab", p.eventlogBox->isChecked());
    showPage("UpgradeTab", false);
    showPage("Tweakingtab", !thomson);
}

} // namespace lumaret
