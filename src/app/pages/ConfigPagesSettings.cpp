// SPDX-License-Identifier: GPL-3.0-or-later
// Filling the configuration controls from one AppSettings value and reading
// them back into one.

#include "app/pages/ConfigPages.h"
#include "app/widgets/ColourButton.h"
#include "settings/SettingsRules.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>

namespace lumaret {

// Each control takes its value from s, and the values that no control keeps whole are put in
// members instead. Those are the fitted command indices, the sample interval in milliseconds, the
// hours per page, the update server and the web site. settings() reads these members back rather
// than the boxes. Some enable states are worked out from boxes ticked earlier in this method, so
// those lines must stay after the values they read.
void ConfigPages::apply(const AppSettings& s)
{
    ipEdit->setText(s.login.ipAddress);
    nameEdit->setText(s.login.name);
    passwordEdit->setText(s.login.password);
    secondStage->setChecked(s.login.secondStage);
    shellCommand->setText(s.login.shellCommand);
    portEdit->setText(s.login.port);
    // Index 1 means SSH and any other value means not SSH; settings() reads this back as
    // currentIndex() == 1.
    connectionBox->setCurrentIndex(s.login.ssh ? 1 : 0);
    sshPortEdit->setText(s.login.sshPort);
    sshKeyFileEdit->setText(s.login.sshKeyFile);
    sshHostKeyEdit->setText(s.login.sshHostKey);
    sshOldAlgorithmsBox->setChecked(s.login.sshOldAlgorithms);
    annexM->setChecked(s.login.annexM);
    thomBox->setChecked(s.login.thomson);
    // The family enum's value is used directly as the combo index. settings() clamps the index
    // back into 0..2 before casting it.
    familyBox->setCurrentIndex(static_cast<int>(s.login.family));

    const auto& sp = s.special;
    // The loop is bounded by promptEdits.size() alone, so responseEdits, sp.prompts and
    // sp.responses must each hold at least that many entries.
    for (size_t n = 0; n < promptEdits.size(); ++n) {
        promptEdits[n]->setText(sp.prompts[n]);
        responseEdits[n]->setText(sp.responses[n]);
    }
    sIpEdit->setText(sp.ipAddress);
    sPortEdit->setText(sp.port);
    sAnnexM->setChecked(sp.annexM);
    specialLogin->setChecked(sp.enabled);
    maxResponse->setValue(sp.maxResponse);
    insertDelayBox->setChecked(sp.insertDelay);
    delayTimeEdit->setValue(sp.delayTime);

    // The fitted index is stored in commandIndex as well as shown. settings() writes this member
    // back, so the stored value after a round trip is the fitted one, not the original
    // s.commandIndex.
    commandIndex = fittedPrefixIndex(s.commandIndex);
    commandBox->setCurrentIndex(commandIndex);
    sCommandIndex = fittedPrefixIndex(s.sCommandIndex);
    sCommandBox->setCurrentIndex(sCommandIndex);
    fastRepliesBox->setChecked(s.fastReplies);

    // The interval keeps the stored milliseconds (fitted to the box's range);
    // the box shows whole seconds.
    const auto& g = s.graphs;
    // The box's range is in seconds, so it is scaled by 1000 before clamping. For example, with a
    // 5 to 300 second range, 2500 ms becomes 5000 and shows 5, while 30500 stays 30500 and shows
    // 30 because integer division truncates.
    const int interval =
        std::clamp(g.sampleInterval, sampleRateEdit->minimum() * 1000, sampleRateEdit->maximum() * 1000);
    sampleRateEdit->setValue(interval / 1000);
    // settings() returns this member and not the box's value times 1000, so 30500 survives even
    // though the box shows 30.
    sampleInterval = interval;
    // The spin box clamps what it shows to its range, but the member keeps g.hoursPerPage as
    // given, and settings() returns the member.
    hoursPerPage = g.hoursPerPage;
    timePerPageEdit->setValue(g.hoursPerPage);
    thicknessEdit->setValue(g.thickness);
    const auto& items = g.items;
    doMargin->setChecked(items.margin);
    doBitloading->setChecked(items.bitloading);
    doSNRpertone->setChecked(items.snrPerTone);
    snrWithBitloading->setChecked(items.snrWithBitloading);
    // This depends on doSNRpertone and thomBox, which were already set above. SNR-with-bitloading
    // can be changed only while SNR per tone is on and the Thomson option is off.
    snrWithBitloading->setEnabled(doSNRpertone->isChecked() && !thomBox->isChecked());
    doBitswaps->setChecked(items.bitswaps);
    doSwapspermin->setChecked(items.swapsPerMin);
    doSpeed->setChecked(items.speed);
    doCRC->setChecked(items.crc);
    doFEC->setChecked(items.fec);
    doAverages->setChecked(items.averages);
    doStatsperband->setChecked(items.statsPerBand);
    doQLN->setChecked(items.qln);
    doHlog->setChecked(items.hlog);
    expandButton->setChecked(g.bitloadingExpanded);
    qlnExpandBox->setChecked(g.qlnExpanded);
    hlogExpandBox->setChecked(g.hlogExpanded);
    snrExpandBox->setChecked(g.snrExpanded);
    marginClip->setValue(g.marginClip);
    crcClip->setValue(g.crcClip);
    fecClip->setValue(g.fecClip);
    pmClip->setValue(g.pmClip);
    logYBox->setChecked(g.fecLogY);
    enableClippingBox->setChecked(g.fecClipping);
    crcLogYBox->setChecked(g.crcLogY);
    crcClippingBox->setChecked(g.crcClipping);
    pmLogYBox->setChecked(g.pmLogY);
    pmClippingBox->setChecked(g.pmClipping);
    marginClippingBox->setChecked(g.marginClipping);
    mHideLegend->setChecked(g.marginHideLegend);
    sHideLegend->setChecked(g.speedHideLegend);
    pmHideLegend->setChecked(g.pmHideLegend);
    cHideLegend->setChecked(g.crcHideLegend);
    fHideLegend->setChecked(g.fecHideLegend);
    showMaxUpBox->setChecked(g.maxAttainableUp);
    showMaxDownBox->setChecked(g.maxAttainableDown);

    graphColour->setColour(s.colours.graph);
    upColour->setColour(s.colours.up);
    downColour->setColour(s.colours.down);
    otherColour->setColour(s.colours.other);
    snrColour->setColour(s.colours.snr);

    // Read after the monitored items: a ticked snapshot box ticks its item.
    const auto& sn = s.snapshots;
    snapDirEdit->setText(sn.directory);
    snrSnap->setChecked(sn.margin);
    speedSnap->setChecked(sn.speed);
    bitSnap->setChecked(sn.bitloading);
    crcSnap->setChecked(sn.crc);
    fecSnap->setChecked(sn.fec);
    snrPtSnap->setChecked(sn.snrPerTone);
    swapPtSnap->setChecked(sn.swapsPerTone);
    swapPmSnap->setChecked(sn.swapsPerMin);
    // The compressed/expanded choice is enabled only when the bitloading snapshot is ticked, read
    // from the box set just above.
    cButton->setEnabled(bitSnap->isChecked());
    eButton->setEnabled(bitSnap->isChecked());
    (sn.bitloadingExpanded ? eButton : cButton)->setChecked(true);
    (sn.dateOrder ? dateOrder : nameOrder)->setChecked(true);
    eventlogSnap->setChecked(sn.eventLog);
    snapAllBox->setChecked(sn.allOnExit);

    const auto& m = s.misc;
    eventlogBox->setChecked(m.showEventLog);
    saveOnExitBox->setChecked(m.saveEventLog);
    confirmCloseBox->setChecked(m.confirmClose);
    minimiseOnCloseBox->setChecked(m.minimiseOnClose);
    minimiseToTrayBox->setChecked(m.minimiseToTray);
    checkUpdateBox->setChecked(m.checkUpdates);
    // The "don't ask" button always takes the opposite of the update check, following the box set
    // on the previous line.
    dontAskButton->setChecked(!checkUpdateBox->isChecked());
    downloadDirEdit->setText(m.downloadDirectory);
    // No control edits these two values. They are held in members only so that settings() can
    // return them unchanged.
    updateServer = m.updateServer;
    webSite = m.webSite;
    diagnosticsBox->setChecked(m.diagnostics);
    pauseBox->setChecked(m.pauseOnError);
    daysEdit->setValue(m.averageDays);
    notifyBox->setChecked(m.notifyLineChanges);
}

// Every edit control that the page owns, or that sits in a holder moved elsewhere, is connected to
// changed. The callback is copied into each connection.
void ConfigPages::connectChanges(const std::function<void()>& changed)
{
    // The holders placed on other pages are the pages' children no more: the
    // controls are listed by their fields.
    QList<QWidget*> controls = findChildren<QWidget*>();
    // These holders, and each chart's options holder, are searched separately because findChildren
    // on this object no longer reaches them.
    for (QWidget* holder : {averagesHolder, upgradeHolder}) {
        controls += holder->findChildren<QWidget*>();
    }
    for (const ChartOptions& o : chartOptions) {
        controls += o.holder->findChildren<QWidget*>();
    }
    // A control listed twice would report each change twice.
    std::sort(controls.begin(), controls.end());
    // Sorting by pointer puts duplicates next to each other, so std::unique can drop them before
    // erase trims the tail.
    controls.erase(std::unique(controls.begin(), controls.end()), controls.end());
    for (QWidget* w : controls) {
        // A spin box's or combo box's own editor reports through its owner.
        if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) ||
            qobject_cast<QComboBox*>(w->parentWidget())) {
            continue;
        }
        // Only checkable buttons report through toggled. A plain push button such as a folder
        // browse button is skipped here and falls through to the tests below. Checking one radio
        // button in an exclusive pair also unchecks the other, so one click calls changed twice.
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) {
            connect(b, &QAbstractButton::toggled, this, changed);
        } else if (auto* c = qobject_cast<ColourButton*>(w)) {
            // A ColourButton that is not checkable reaches this test and reports through
            // colourChanged.
            connect(c, &ColourButton::colourChanged, this, changed);
        } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            // Only QSpinBox is matched; any other QAbstractSpinBox kind gets no connection.
            connect(spin, &QSpinBox::valueChanged, this, changed);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            connect(edit, &QLineEdit::textChanged, this, changed);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // The combo's own line edit was skipped above, so each combo reports once, through its
            // index.
            connect(combo, &QComboBox::currentIndexChanged, this, changed);
        }
    }
}

// A fresh AppSettings is filled from the controls, in the same groups as apply(). The values
// apply() kept in members are copied from those members.
AppSettings ConfigPages::settings() const
{
    AppSettings s;
    s.login.ipAddress = ipEdit->text();
    s.login.name = nameEdit->text();
    s.login.password = passwordEdit->text();
    s.login.secondStage = secondStage->isChecked();
    s.login.shellCommand = shellCommand->text();
    s.login.port = portEdit->text();
    s.login.ssh = connectionBox->currentIndex() == 1;
    // An empty SSH port box is saved as port 22, so a cleared box never stores an empty port.
    s.login.sshPort = sshPortEdit->text().isEmpty() ? QStringLiteral("22") : sshPortEdit->text();
    s.login.sshKeyFile = sshKeyFileEdit->text();
    s.login.sshHostKey = sshHostKeyEdit->text();
    s.login.sshOldAlgorithms = sshOldAlgorithmsBox->isChecked();
    s.login.annexM = annexM->isChecked();
    s.login.thomson = thomBox->isChecked();
    // The index is clamped to the three families. For example, a box with no selection gives -1,
    // which becomes 0, and an index of 5 becomes 2.
    s.login.family = static_cast<RouterFamily>(std::clamp(familyBox->currentIndex(), 0, 2));

    auto& sp = s.special;
    // This has the same bound as in apply(): the arrays must hold at least promptEdits.size()
    // entries.
    for (size_t n = 0; n < promptEdits.size(); ++n) {
        sp.prompts[n] = promptEdits[n]->text();
        sp.responses[n] = responseEdits[n]->text();
    }
    sp.ipAddress = sIpEdit->text();
    sp.port = sPortEdit->text();
    sp.annexM = sAnnexM->isChecked();
    sp.enabled = specialLogin->isChecked();
    sp.maxResponse = maxResponse->value();
    sp.insertDelay = insertDelayBox->isChecked();
    sp.delayTime = delayTimeEdit->value();

    // These are the members set in apply(), not the boxes' current indices.
    s.commandIndex = commandIndex;
    s.sCommandIndex = sCommandIndex;
    s.fastReplies = fastRepliesBox->isChecked();

    auto& g = s.graphs;
    // This is the millisecond value kept by apply(), not recomputed from the seconds shown in the
    // box.
    g.sampleInterval = sampleInterval;
    g.hoursPerPage = hoursPerPage;
    g.thickness = thicknessEdit->value();
    auto& items = g.items;
    items.margin = doMargin->isChecked();
    items.bitloading = doBitloading->isChecked();
    items.snrPerTone = doSNRpertone->isChecked();
    items.snrWithBitloading = snrWithBitloading->isChecked();
    items.bitswaps = doBitswaps->isChecked();
    items.swapsPerMin = doSwapspermin->isChecked();
    items.speed = doSpeed->isChecked();
    items.crc = doCRC->isChecked();
    items.fec = doFEC->isChecked();
    items.averages = doAverages->isChecked();
    items.statsPerBand = doStatsperband->isChecked();
    items.qln = doQLN->isChecked();
    items.hlog = doHlog->isChecked();
    g.bitloadingExpanded = expandButton->isChecked();
    g.qlnExpanded = qlnExpandBox->isChecked();
    g.hlogExpanded = hlogExpandBox->isChecked();
    g.snrExpanded = snrExpandBox->isChecked();
    g.marginClip = marginClip->value();
    g.crcClip = crcClip->value();
    g.fecClip = fecClip->value();
    g.pmClip = pmClip->value();
    g.fecLogY = logYBox->isChecked();
    g.fecClipping = enableClippingBox->isChecked();
    g.crcLogY = crcLogYBox->isChecked();
    g.crcClipping = crcClippingBox->isChecked();
    g.pmLogY = pmLogYBox->isChecked();
    g.pmClipping = pmClippingBox->isChecked();
    g.marginClipping = marginClippingBox->isChecked();
    g.marginHideLegend = mHideLegend->isChecked();
    g.speedHideLegend = sHideLegend->isChecked();
    g.pmHideLegend = pmHideLegend->isChecked();
    g.crcHideLegend = cHideLegend->isChecked();
    g.fecHideLegend = fHideLegend->isChecked();
    g.maxAttainableUp = showMaxUpBox->isChecked();
    g.maxAttainableDown = showMaxDownBox->isChecked();

    s.colours.graph = graphColour->colour();
    s.colours.up = upColour->colour();
    s.colours.down = downColour->colour();
    s.colours.other = otherColour->colour();
    s.colours.snr = snrColour->colour();

    auto& sn = s.snapshots;
    sn.directory = snapDirEdit->text();
    sn.margin = snrSnap->isChecked();
    sn.speed = speedSnap->isChecked();
    sn.bitloading = bitSnap->isChecked();
    sn.crc = crcSnap->isChecked();
    sn.fec = fecSnap->isChecked();
    sn.snrPerTone = snrPtSnap->isChecked();
    sn.swapsPerTone = swapPtSnap->isChecked();
    sn.swapsPerMin = swapPmSnap->isChecked();
    // Only the expanded button is read. Because the pair is exclusive, unchecked means compressed.
    sn.bitloadingExpanded = eButton->isChecked();
    // Likewise, unchecked means name order.
    sn.dateOrder = dateOrder->isChecked();
    sn.eventLog = eventlogSnap->isChecked();
    sn.allOnExit = snapAllBox->isChecked();

    auto& m = s.misc;
    m.showEventLog = eventlogBox->isChecked();
    m.saveEventLog = saveOnExitBox->isChecked();
    m.confirmClose = confirmCloseBox->isChecked();
    m.minimiseOnClose = minimiseOnCloseBox->isChecked();
    m.minimiseToTray = minimiseToTrayBox->isChecked();
    m.checkUpdates = checkUpdateBox->isChecked();
    m.downloadDirectory = downloadDirEdit->text();
    // These pass straight through from the members filled by apply().
    m.updateServer = updateServer;
    m.webSite = webSite;
    m.diagnostics = diagnosticsBox->isChecked();
    m.pauseOnError = pauseBox->isChecked();
    m.averageDays = daysEdit->value();
    m.notifyLineChanges = notifyBox->isChecked();
    return s;
}

} // namespace lumaret
