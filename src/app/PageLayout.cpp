// Which pages show, after the monitored items.

#include "app/MainWindow.h"

#include <QCheckBox>
#include <QTabWidget>

namespace lumaret {

namespace {

void showPage(QWidget* root, const char* name, bool visible)
{
    QWidget* page = root->findChild<QWidget*>(QString::fromLatin1(name));
    if (!page) {
        return;
    }
    for (QWidget* p = page->parentWidget(); p; p = p->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
            const int i = tabs->indexOf(page);
            if (i >= 0) {
                tabs->setTabVisible(i, visible);
                return;
            }
        }
    }
}

} // namespace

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

    showPage(this, "SNRmarginTab", margin);
    showPage(this, "SpeedTab", speed);
    showPage(this, "QLNTab", p.doQLN->isChecked() && !thomson);
    showPage(this, "HLogTab", p.doHlog->isChecked() && !thomson);
    showPage(this, "TonesTab", snrPage || bits || swaps || perMin);
    showPage(this, "ErrorTab", crc || fec || averages);

    showPage(this, "CRCTab", crc);
    showPage(this, "FECTab", fec);
    showPage(this, "AveragesTab", averages);
    auto* errors = findChild<QTabWidget*>(QStringLiteral("PageControl5"));
    if (crc) {
        errors->setCurrentIndex(0);
    } else if (fec) {
        errors->setCurrentIndex(1);
    } else if (averages) {
        errors->setCurrentIndex(2);
    }

    showPage(this, "BitloadingTab", bits);
    showPage(this, "BitswapTab", swaps);
    showPage(this, "Swapspermintab", perMin && !thomson);
    showPage(this, "SNRTab", snrPage && !thomson);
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

    showPage(this, "TelnetBitTab", bits);
    showPage(this, "TelnetParamsTab", p.doStatsperband->isChecked() && !thomson);
    showPage(this, "TelnetQLNTab", p.doQLN->isChecked() && !thomson);
    showPage(this, "TelnetHlogTab", p.doHlog->isChecked() && !thomson);
    showPage(this, "TelnetSNRTab", snr && !thomson);
    showPage(this, "EventlogTab", p.eventlogBox->isChecked());
    showPage(this, "UpgradeTab", false);
    showPage(this, "Tweakingtab", !thomson);
}

} // namespace lumaret
