// SPDX-License-Identifier: GPL-3.0-or-later
// The Graphs page: sampling and page length, line thickness and colours,
// and the automatic snapshots; and the display options of each chart, which
// the window places under their charts.

#include "app/pages/ConfigPages.h"
#include "app/pages/ControlHelpers.h"
#include "app/widgets/ColourButton.h"
#include "settings/SettingsRules.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <vector>

namespace lumaret {

using namespace controls;

namespace {

// A spin box with its caption before and its unit after it.
void addSpinRow(QGridLayout* grid, int row, const QString& caption, QSpinBox* box, const QString& unit = {})
{
    grid->addWidget(new QLabel(caption), row, 0);
    grid->addWidget(box, row, 1);
    if (!unit.isEmpty()) {
        grid->addWidget(new QLabel(unit), row, 2);
    }
}

// One chart's display options in a row, held here (hidden) until the window
// puts it under the chart.
QWidget* optionsRow(QWidget* parent, const QString& chart, const std::vector<QWidget*>& widgets)
{
    auto* row = new QWidget(parent);
    row->setObjectName(chart + QStringLiteral("Options"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(6, 0, 6, 0);
    h->setSpacing(16);
    for (QWidget* w : widgets) {
        // Each control as wide as its caption; the row's end takes the rest.
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        h->addWidget(w);
    }
    h->addStretch();
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->hide();
    return row;
}

// "Clip at" and the clip box on one line.
QWidget* clipRow(QSpinBox* box)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Clip at"));
    label->setObjectName(box->objectName() + QStringLiteral("Label"));
    label->setBuddy(box);
    h->addWidget(label);
    h->addWidget(box);
    h->addStretch();
    return row;
}

} // namespace

QWidget* ConfigPages::buildGraphsPage()
{
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);

    auto* sampling = new QGroupBox(QStringLiteral("Sampling"));
    auto* grid = new QGridLayout(sampling);
    sampleRateEdit = spinBox("SampleRateEdit", kSampleSecondsRange.min, kSampleSecondsRange.max, 5, 30);
    sampleRateEdit->setToolTip(QStringLiteral("The time between\nsuccessive samples"));
    timePerPageEdit = spinBox("TimeperpageEdit", kHoursPerPageRange.min, kHoursPerPageRange.max, 1, 2);
    timePerPageEdit->setToolTip(QStringLiteral("The time to fill a graph page"));
    thicknessEdit = spinBox("ThicknessEdit", kThicknessRange.min, kThicknessRange.max, 1, 1);
    addSpinRow(grid, 0, QStringLiteral("Sample every"), sampleRateEdit, QStringLiteral("seconds"));
    addSpinRow(grid, 1, QStringLiteral("Time per page"), timePerPageEdit, QStringLiteral("hours"));
    addSpinRow(grid, 2, QStringLiteral("Line thickness"), thicknessEdit);
    grid->setColumnStretch(3, 1);

    auto* colours = new QGroupBox(QStringLiteral("Colours"));
    auto* form = new QFormLayout(colours);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto colourRow = [form](const char* name, const QString& caption, Colour c) {
        auto* b = named(new ColourButton(c), name);
        b->setToolTip(caption);
        form->addRow(caption, b);
        return b;
    };
    graphColour = colourRow("Graphcolour", QStringLiteral("Graph background"), kChartBackgroundDefault);
    upColour = colourRow("Upcolour", QStringLiteral("Upstream"), kUpColourDefault);
    downColour = colourRow("Downcolour", QStringLiteral("Downstream"), kDownColourDefault);
    otherColour = colourRow("Othercolour", QStringLiteral("Other bands"), kOtherColourDefault);
    snrColour = colourRow("SNRColour", QStringLiteral("SNR per tone"), kSnrColourDefault);

    auto* top = new QHBoxLayout;
    top->addWidget(sampling, 1);
    top->addWidget(colours, 1);
    v->addLayout(top);
    buildDisplayOptions();
    v->addWidget(buildSnapshotOptions());
    v->addStretch();
    return scrollPage("GraphsTab", content);
}

void ConfigPages::buildDisplayOptions()
{
    marginClip = spinBox("MarginClip", kMarginClipRange.min, kMarginClipRange.max, 10, 20);
    crcClip = spinBox("CRCClip", kCrcClipRange.min, kCrcClipRange.max, 10, 20);
    pmClip = spinBox("PMClip", kPmClipRange.min, kPmClipRange.max, 10, 20);
    fecClip = spinBox("FECClip", kFecClipRange.min, kFecClipRange.max, 200, 200);
    const QString hide = QStringLiteral("Hide legend");
    mHideLegend = checkBox("MHideLegend", hide);
    sHideLegend = checkBox("SHideLegend", hide);
    pmHideLegend = checkBox("PMHideLegend", hide);
    cHideLegend = checkBox("CHideLegend", hide);
    fHideLegend = checkBox("FHideLegend", hide);
    enableClippingBox = checkBox("EnableClippingBox", QStringLiteral("Enable clipping"), true);
    logYBox = checkBox("LogYBox", QStringLiteral("Logarithmic Y axis"));
    showMaxUpBox = checkBox("ShowMaxUpBox", QStringLiteral("Show max attainable upstream values"), true);
    showMaxDownBox =
        checkBox("ShowMaxDownBox", QStringLiteral("Show max attainable downstream values"), true);
    const QString expanded = QStringLiteral("Expanded view");
    expandButton = checkBox("Expandbutton", expanded);
    snrExpandBox = checkBox("SNRExpandbox", expanded);
    qlnExpandBox = checkBox("QLNExpandBox", expanded);
    hlogExpandBox = checkBox("HLogExpandBox", expanded);

    // Each chart's options sit under it, where their effect is seen.
    const std::pair<const char*, std::vector<QWidget*>> rows[] = {
        {"Marginchart", {clipRow(marginClip), mHideLegend}},
        {"Speedchart1", {showMaxUpBox, showMaxDownBox, sHideLegend}},
        {"CRCchart", {clipRow(crcClip), cHideLegend}},
        {"FECchart", {clipRow(fecClip), enableClippingBox, logYBox, fHideLegend}},
        {"Swapsperminchart", {clipRow(pmClip), pmHideLegend}},
        {"Bitchart1", {expandButton}},
        {"SNRchart", {snrExpandBox}},
        {"QLNchart", {qlnExpandBox}},
        {"HLogchart", {hlogExpandBox}},
    };
    for (const auto& [chart, widgets] : rows) {
        const QString name = QString::fromLatin1(chart);
        chartOptions.push_back({name, optionsRow(this, name, widgets)});
    }
}

QWidget* ConfigPages::buildSnapshotOptions()
{
    snrSnap = checkBox("SNRsnap", QStringLiteral("Snapshot each SNR margin page"));
    speedSnap = checkBox("Speedsnap", QStringLiteral("Snapshot each Connection speed page"));
    crcSnap = checkBox("CRCsnap", QStringLiteral("Snapshot each CRC page"));
    fecSnap = checkBox("FECsnap", QStringLiteral("Snapshot each FEC page"));
    bitSnap = checkBox("Bitsnap", QStringLiteral("Snapshot bitloading graph"));
    swapPtSnap = checkBox("Swapptsnap", QStringLiteral("Snapshot bitswaps per tone graph"));
    swapPmSnap = checkBox("Swappmsnap", QStringLiteral("Snapshot bitswaps per min graph"));
    snrPtSnap = checkBox("SNRptsnap", QStringLiteral("Snapshot SNR per tone graph"));
    eventlogSnap = checkBox("Eventlogsnap", QStringLiteral("Snapshot event log"));
    snapAllBox = checkBox("SnapallBox", QStringLiteral("Snapshot all active graphs on exit"));

    // The form of the automatic bitloading snapshot; it means something only
    // while that snapshot is chosen.
    cButton = radioButton("CButton", QStringLiteral("Compressed"));
    eButton = radioButton("EButton", QStringLiteral("Expanded"));
    cButton->setChecked(true);
    cButton->setEnabled(false);
    eButton->setEnabled(false);
    auto* form = new QButtonGroup(this);
    form->addButton(cButton);
    form->addButton(eButton);
    auto* bitForm = new QWidget;
    auto* bf = new QHBoxLayout(bitForm);
    bf->setContentsMargins(20, 0, 0, 0);
    bf->addWidget(cButton);
    bf->addWidget(eButton);
    bf->addStretch();

    nameOrder = radioButton("Nameorder", QStringLiteral("Name order"));
    dateOrder = radioButton("Dateorder", QStringLiteral("Date order"));
    nameOrder->setChecked(true);
    const QString orderHint =
        QStringLiteral("This affects the order in which\nsnapshots are shown in\ndirectory listings.");
    nameOrder->setToolTip(orderHint);
    dateOrder->setToolTip(orderHint);
    auto* order = new QButtonGroup(this);
    order->addButton(nameOrder);
    order->addButton(dateOrder);

    snapDirEdit = lineEdit("SnapDirEdit");
    snapDirEdit->setToolTip(QStringLiteral("The directory where\nsnapshots will be saved.\nYou must have "
                                           "write \npermission to this\ndirectory."));

    auto* box = new QGroupBox(QStringLiteral("Snapshots"));
    auto* grid = new QGridLayout(box);
    grid->addWidget(snrSnap, 0, 0);
    grid->addWidget(speedSnap, 1, 0);
    grid->addWidget(crcSnap, 2, 0);
    grid->addWidget(fecSnap, 3, 0);
    grid->addWidget(eventlogSnap, 4, 0);
    grid->addWidget(bitSnap, 0, 1);
    grid->addWidget(bitForm, 1, 1);
    grid->addWidget(swapPtSnap, 2, 1);
    grid->addWidget(swapPmSnap, 3, 1);
    grid->addWidget(snrPtSnap, 4, 1);
    grid->addWidget(snapAllBox, 5, 0, 1, 2);
    auto* files = new QFormLayout;
    files->addRow(QStringLiteral("Snapshot directory:"),
                  directoryRow(snapDirEdit, "SnapDirButton", QStringLiteral("Snapshot directory")));
    auto* orderRow = new QHBoxLayout;
    orderRow->addWidget(nameOrder);
    orderRow->addWidget(dateOrder);
    orderRow->addStretch();
    files->addRow(QStringLiteral("File names:"), orderRow);
    grid->addLayout(files, 6, 0, 1, 2);
    return box;
}

} // namespace lumaret
