// SPDX-License-Identifier: GPL-3.0-or-later
// Which pages show, after the monitored items; the reactions of the
// monitored-item, auto-snapshot, sampling and Thomson boxes.

#include "app/MainWindow.h"
#include "app/widgets/PageControl.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumaret {

QWidget* MainWindow::page(const char* name)
{
    // Each page keeps its name for the window's life; a search of the whole
    // tree for every page at every tick of a monitored-item box was most of
    // what reading the settings cost at start.
    const QString key = QString::fromLatin1(name);
    QPointer<QWidget>& known = pagesByName_[key];
    if (!known) {
        known = findChild<QWidget*>(key);
    }
    return known;
}

void MainWindow::showPage(const char* name, bool visible)
{
    QWidget* page = this->page(name);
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

namespace {

QString autosaveMessage(const char* graph)
{
    return QStringLiteral(
               "The %1 graph is set to autosave. The corresponding tab must remain visible while this "
               "option is in place.")
        .arg(QString::fromLatin1(graph));
}

// Puts a holder of the configuration pages onto the page content of that
// name, above what the page already shows.
void place(QWidget* window, QWidget* holder, const char* contentName)
{
    auto* content = window->findChild<QWidget*>(QString::fromLatin1(contentName));
    if (!content) {
        return;
    }
    auto* layout = qobject_cast<QBoxLayout*>(content->layout());
    if (!layout) {
        layout = new QVBoxLayout(content);
        layout->addStretch();
    }
    layout->insertWidget(0, holder);
    holder->show();
}

// Unticks a box without its reaction; the caller runs it once the boxes it
// depends on are set.
void untickQuietly(QCheckBox* box)
{
    const QSignalBlocker quiet(box);
    box->setChecked(false);
}

} // namespace

void MainWindow::connectConfigPages()
{
    ConfigPages& p = *pages_;
    for (QCheckBox* box :
         {p.doMargin, p.doSpeed, p.doCRC, p.doFEC, p.doAverages, p.doSwapspermin, p.doStatsperband,
          p.doBitloading, p.doBitswaps, p.doQLN, p.doHlog, p.eventlogBox}) {
        connect(box, &QCheckBox::toggled, this, [this, box] { doMarginChange(box); });
    }
    connect(p.doSNRpertone, &QCheckBox::toggled, this, &MainWindow::doSNRpertoneChange);
    connect(p.snrWithBitloading, &QCheckBox::toggled, this, &MainWindow::snrWithBitloadingChange);
    for (QCheckBox* box :
         {p.snrSnap, p.speedSnap, p.crcSnap, p.fecSnap, p.bitSnap, p.snrPtSnap, p.swapPtSnap, p.swapPmSnap}) {
        connect(box, &QCheckBox::toggled, this, &MainWindow::snrSnapChange);
    }
    connect(p.sampleRateEdit, &QSpinBox::valueChanged, this, &MainWindow::sampleRateEditChange);
    connect(p.timePerPageEdit, &QSpinBox::valueChanged, this, &MainWindow::timeperpageEditChange);
    connect(p.thomBox, &QCheckBox::toggled, this, &MainWindow::thomBoxChange);
    connect(p.minimiseOnCloseBox, &QCheckBox::toggled, this, &MainWindow::minimiseOnCloseBoxChange);
    connectDisplayOptions();

    place(this, p.averagesHolder, "AveragesContent");
    // Only a newer version found by the update check shows this page.
    showPage("UpgradeTab", false);
}

void MainWindow::doMarginChange(QCheckBox*)
{
    setTabs();
}

void MainWindow::doSNRpertoneChange()
{
    pages_->snrWithBitloading->setEnabled(pages_->doSNRpertone->isChecked() && !pages_->thomBox->isChecked());
    setTabs();
}

void MainWindow::snrWithBitloadingChange()
{
    setTabs();
}

void MainWindow::snrSnapChange()
{
    // A snapshot needs its item monitored; unticking a snapshot unticks
    // nothing. Each box ticked here runs its own reaction.
    ConfigPages& p = *pages_;
    const std::pair<QCheckBox*, QCheckBox*> needs[] = {
        {p.snrSnap, p.doMargin}, {p.speedSnap, p.doSpeed}, {p.crcSnap, p.doCRC}, {p.fecSnap, p.doFEC}};
    for (const auto& [snap, item] : needs) {
        if (snap->isChecked()) {
            item->setChecked(true);
        }
    }
    if (p.bitSnap->isChecked()) {
        p.doBitloading->setChecked(true);
    }
    p.cButton->setEnabled(p.bitSnap->isChecked());
    p.eButton->setEnabled(p.bitSnap->isChecked());
    if (p.snrPtSnap->isChecked()) {
        // Both boxes change before the pages are laid out again: a layout
        // between the two would find a stale "Include with bitloading" (or
        // "SNR per tone" still off) and refuse what is being granted.
        untickQuietly(p.snrWithBitloading);
        p.doSNRpertone->setChecked(true);
        snrWithBitloadingChange();
    }
    if (p.swapPtSnap->isChecked()) {
        p.doBitswaps->setChecked(true);
    }
    if (p.swapPmSnap->isChecked()) {
        p.doSwapspermin->setChecked(true);
    }
}

void MainWindow::sampleRateEditChange()
{
    pages_->sampleInterval = pages_->sampleRateEdit->value() * 1000;
}

void MainWindow::timeperpageEditChange()
{
    ConfigPages& p = *pages_;
    p.hoursPerPage = p.timePerPageEdit->value();
    p.minutesPerPage = p.hoursPerPage * 60;
}

void MainWindow::thomBoxChange()
{
    ConfigPages& p = *pages_;
    const bool thomson = p.thomBox->isChecked();
    // Thomson routers give a shell at once and cannot be tweaked. The shell
    // command stays off while the second stage is not wanted.
    p.secondStage->setEnabled(!thomson);
    p.shellLabel->setEnabled(!thomson);
    p.shellCommand->setEnabled(!thomson && p.secondStage->isChecked());
    showPage("Tweakingtab", !thomson);
    setOptions();
}

bool MainWindow::autosaveAllows(QCheckBox* snap, QCheckBox* item, const char* graph)
{
    if (!snap->isChecked() || item->isChecked()) {
        return true;
    }
    // Ticking the item again lays the pages out once more. Nothing is
    // refused: a run without a window says so and goes on.
    notify(autosaveMessage(graph));
    item->setChecked(true);
    return false;
}

void MainWindow::setTabs()
{
    ConfigPages& p = *pages_;
    // A graph saved automatically keeps its page: unticking its item is
    // refused with a message, in this order.
    if (autosaveAllows(p.snrSnap, p.doMargin, "SNR margin")) {
        showPage("SNRmarginTab", p.doMargin->isChecked());
    }
    if (autosaveAllows(p.speedSnap, p.doSpeed, "Connection speed")) {
        showPage("SpeedTab", p.doSpeed->isChecked());
    }
    autosaveAllows(p.bitSnap, p.doBitloading, "Bitloading");
    autosaveAllows(p.crcSnap, p.doCRC, "CRC");
    autosaveAllows(p.fecSnap, p.doFEC, "FEC");
    if (p.snrPtSnap->isChecked() && !(p.doSNRpertone->isChecked() && !p.snrWithBitloading->isChecked())) {
        notify(autosaveMessage("SNR"));
        // Both changed before the next layout, which then finds the page
        // allowed and does not ask again.
        untickQuietly(p.snrWithBitloading);
        p.doSNRpertone->setChecked(true);
        snrWithBitloadingChange();
    }
    autosaveAllows(p.swapPtSnap, p.doBitswaps, "Swaps per tone");
    autosaveAllows(p.swapPmSnap, p.doSwapspermin, "Swaps per min");

    const bool thomson = p.thomBox->isChecked();
    const bool bits = p.doBitloading->isChecked();
    const bool swaps = p.doBitswaps->isChecked();
    const bool perMin = p.doSwapspermin->isChecked();
    const bool snr = p.doSNRpertone->isChecked();
    const bool snrPage = snr && !p.snrWithBitloading->isChecked();
    const bool crc = p.doCRC->isChecked();
    const bool fec = p.doFEC->isChecked();
    const bool averages = p.doAverages->isChecked();
    // Thomson routers deliver neither bitswaps per minute nor SNR, QLN, Hlog
    // or band parameters: those pages stay hidden whatever is ticked.
    const bool qln = p.doQLN->isChecked() && !thomson;
    const bool hlog = p.doHlog->isChecked() && !thomson;

    const bool perMinPage = perMin && !thomson;
    const bool snrTonePage = snrPage && !thomson;
    showPage("QLNTab", qln);
    showPage("HLogTab", hlog);
    // Only with a sub-page to show: a Thomson router's Tones page would
    // otherwise be empty.
    showPage("TonesTab", bits || swaps || perMinPage || snrTonePage);
    showPage("ErrorTab", crc || fec || averages);

    showPage("CRCTab", crc);
    showPage("FECTab", fec);
    showPage("AveragesTab", averages);
    const char* errorPage = crc ? "CRCTab" : fec ? "FECTab" : averages ? "AveragesTab" : nullptr;
    if (errorPage) {
        pageControl5_->setCurrentWidget(page(errorPage));
    }

    showPage("BitloadingTab", bits);
    showPage("BitswapTab", swaps);
    showPage("Swapspermintab", perMinPage);
    showPage("SNRTab", snrTonePage);
    const char* tonePage = bits          ? "BitloadingTab"
                           : swaps       ? "BitswapTab"
                           : perMinPage  ? "Swapspermintab"
                           : snrTonePage ? "SNRTab"
                                         : nullptr;
    if (tonePage) {
        pageControl4_->setCurrentWidget(page(tonePage));
    }

    showPage("TelnetBitTab", bits);
    showPage("TelnetParamsTab", p.doStatsperband->isChecked() && !thomson);
    showPage("TelnetQLNTab", qln);
    showPage("TelnetHlogTab", hlog);
    showPage("TelnetSNRTab", snr && !thomson);
    showPage("EventlogTab", p.eventlogBox->isChecked());
    showPage("Tweakingtab", !thomson);
}

void MainWindow::setOptions()
{
    ConfigPages& p = *pages_;
    const bool thomson = p.thomBox->isChecked();
    // The ticks stay as they are; only what a Thomson router cannot deliver
    // is disabled.
    for (QWidget* w :
         std::initializer_list<QWidget*>{p.doSwapspermin, p.doStatsperband, p.doSNRpertone, p.doQLN, p.doHlog,
                                         p.snrPtSnap, p.swapPmSnap, p.showMaxUpBox, p.showMaxDownBox}) {
        w->setEnabled(!thomson);
    }
    p.snrWithBitloading->setEnabled(!thomson && p.doSNRpertone->isChecked());
    if (auto* snrValue = findChild<QLabel*>(QStringLiteral("ToneSNR"))) {
        snrValue->setEnabled(!thomson);
        auto* form = qobject_cast<QFormLayout*>(snrValue->parentWidget()->layout());
        if (QWidget* caption = form ? form->labelForField(snrValue) : nullptr) {
            caption->setEnabled(!thomson);
        }
    }
    if (thomson) {
        // Their reactions switch the speed chart's max-attainable lines off.
        p.showMaxUpBox->setChecked(false);
        p.showMaxDownBox->setChecked(false);
    }
}

} // namespace lumaret
