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
    // The caption goes in column 0 and the box in column 1. The unit label in column 2 is added
    // only when a unit is given, so the thickness row leaves that cell empty.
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
    // The row is parented to this object and hidden. Its name is the chart name plus "Options", so
    // "Marginchart" gives "MarginchartOptions".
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
    // A fixed vertical policy keeps the row at its own height under the chart.
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // It stays hidden until the window places it.
    row->hide();
    return row;
}

// "Clip at" and the clip box on one line; the box shows its unit.
QWidget* clipRow(QSpinBox* box, const QString& unit, const QString& tip)
{
    // The row has no parent until a layout takes it. The label is named after the box, so
    // "MarginClip" gives "MarginClipLabel".
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Clip at"));
    label->setObjectName(box->objectName() + QStringLiteral("Label"));
    // The buddy link makes the label's shortcut and focus go to the box.
    label->setBuddy(box);
    box->setSuffix(unit);
    // The casts give both elements one type, so the braced list can deduce a QWidget*
    // initializer_list.
    for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(box)}) {
        w->setToolTip(tip);
    }
    h->addWidget(label);
    h->addWidget(box);
    h->addStretch();
    return row;
}

QString clipTip(const QString& values, const QString& extra = {})
{
    // %1 is replaced by the kind of value, for example "CRC count" gives "The highest CRC count
    // the chart's axis shows…".
    QString tip = QStringLiteral("The highest %1 the chart's axis shows while clipping is enabled.\n"
                                 "A value above it is drawn at this ceiling with a small triangle,\n"
                                 "and the legend says \"clipped at\". Below it the axis only rises\n"
                                 "as far as the values need, so a quiet line shows no change.")
                      .arg(values);
    // The extra text is appended on a new line only when it is given; the margin chart is the only
    // caller here that gives one.
    if (!extra.isEmpty()) {
        tip += QLatin1Char('\n') + extra;
    }
    return tip;
}

} // namespace

// The page has three parts. A Sampling grid and a Colours form sit side by side above the snapshot
// group, and the whole content is wrapped in a scroll page. The per-chart option rows are built
// here as well, but they are not added to this layout.
QWidget* ConfigPages::buildGraphsPage()
{
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);

    auto* sampling = new QGroupBox(QStringLiteral("Sampling"));
    auto* grid = new QGridLayout(sampling);
    // The box counts seconds and starts at 30 in steps of 5. apply() scales it to and from
    // milliseconds.
    sampleRateEdit = spinBox("SampleRateEdit", kSampleSecondsRange.min, kSampleSecondsRange.max, 5, 30);
    sampleRateEdit->setToolTip(QStringLiteral("The time between\nsuccessive samples"));
    timePerPageEdit = spinBox("TimeperpageEdit", kHoursPerPageRange.min, kHoursPerPageRange.max, 1, 2);
    timePerPageEdit->setToolTip(QStringLiteral("The time to fill a graph page"));
    thicknessEdit = spinBox("ThicknessEdit", kThicknessRange.min, kThicknessRange.max, 1, 1);
    addSpinRow(grid, 0, QStringLiteral("Sample every"), sampleRateEdit, QStringLiteral("seconds"));
    addSpinRow(grid, 1, QStringLiteral("Time per page"), timePerPageEdit, QStringLiteral("hours"));
    addSpinRow(grid, 2, QStringLiteral("Line thickness"), thicknessEdit);
    // An empty stretching column 3 keeps the caption, box and unit columns at their natural
    // widths.
    grid->setColumnStretch(3, 1);

    auto* colours = new QGroupBox(QStringLiteral("Colours"));
    auto* form = new QFormLayout(colours);
    // Colour buttons keep their size hint instead of widening with the form.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    auto colourRow = [form](const char* name, const QString& caption, Colour c) {
        auto* b = named(new ColourButton(c), name);
        b->setToolTip(caption);
        form->addRow(caption, b);
        return b;
    };
    // Each button starts at its default colour; apply() later sets the stored one.
    graphColour = colourRow("Graphcolour", QStringLiteral("Graph background"), kChartBackgroundDefault);
    upColour = colourRow("Upcolour", QStringLiteral("Upstream"), kUpColourDefault);
    downColour = colourRow("Downcolour", QStringLiteral("Downstream"), kDownColourDefault);
    otherColour = colourRow("Othercolour", QStringLiteral("Other bands"), kOtherColourDefault);
    snrColour = colourRow("SNRColour", QStringLiteral("SNR per tone"), kSnrColourDefault);

    auto* top = new QHBoxLayout;
    top->addWidget(sampling, 1);
    top->addWidget(colours, 1);
    v->addLayout(top);
    // This only fills chartOptions with hidden rows. Nothing is added to this page's layout, so
    // only the snapshot group follows the top row.
    buildDisplayOptions();
    v->addWidget(buildSnapshotOptions());
    v->addStretch();
    // The scroll page keeps the content's natural size, so a small window scrolls instead of
    // cutting captions.
    return scrollPage("GraphsTab", content);
}

void ConfigPages::buildDisplayOptions()
{
    // The margin, CRC and bitswap clips step by 10 from 20. The FEC clip steps by 200 from 200.
    marginClip = spinBox("MarginClip", kMarginClipRange.min, kMarginClipRange.max, 10, 20);
    crcClip = spinBox("CRCClip", kCrcClipRange.min, kCrcClipRange.max, 10, 20);
    pmClip = spinBox("PMClip", kPmClipRange.min, kPmClipRange.max, 10, 20);
    fecClip = spinBox("FECClip", kFecClipRange.min, kFecClipRange.max, 200, 200);
    const QString hide = QStringLiteral("Hide legend");
    const QString hideTip = QStringLiteral("Hide the box in the chart's corner that names its lines.");
    mHideLegend = checkBox("MHideLegend", hide);
    sHideLegend = checkBox("SHideLegend", hide);
    pmHideLegend = checkBox("PMHideLegend", hide);
    cHideLegend = checkBox("CHideLegend", hide);
    fHideLegend = checkBox("FHideLegend", hide);
    for (QCheckBox* b : {mHideLegend, sHideLegend, pmHideLegend, cHideLegend, fHideLegend}) {
        b->setToolTip(hideTip);
    }

    // The counting charts (CRC, FEC, bitswaps) offer the same choices. The
    // captions stay short so that a chart's row fits the smallest window;
    // the tooltips say the rest.
    const QString clipping = QStringLiteral("Clipping");
    const QString clippingTip =
        QStringLiteral("Limit the Y axis to the \"Clip at\" value, so that one burst does not\n"
                       "flatten the rest of the chart. Off: the axis grows to the largest value.");
    const QString logY = QStringLiteral("Log scale");
    const QString logTip = QStringLiteral("Show the counts on a logarithmic axis (1, 3, 10, 30 ...), which\n"
                                          "fits every value: clipping is not needed and is switched off.");
    // Clipping starts ticked on all four charts, while the log scale starts unticked.
    enableClippingBox = checkBox("EnableClippingBox", clipping, true);
    crcClippingBox = checkBox("CRCClippingBox", clipping, true);
    pmClippingBox = checkBox("PMClippingBox", clipping, true);
    marginClippingBox = checkBox("MarginClippingBox", clipping, true);
    for (QCheckBox* b : {enableClippingBox, crcClippingBox, pmClippingBox, marginClippingBox}) {
        b->setToolTip(clippingTip);
    }
    logYBox = checkBox("LogYBox", logY);
    crcLogYBox = checkBox("CRCLogYBox", logY);
    pmLogYBox = checkBox("PMLogYBox", logY);
    for (QCheckBox* b : {logYBox, crcLogYBox, pmLogYBox}) {
        b->setToolTip(logTip);
    }

    // Line rates have neither a ceiling nor a logarithmic axis.
    const QString ratesTip =
        QStringLiteral("Line rates are never clipped and keep a linear axis:\n"
                       "a change of rate after a resync must always show.");
    // Both maximum-attainable lines start ticked.
    showMaxUpBox = checkBox("ShowMaxUpBox", QStringLiteral("Max attainable up"), true);
    showMaxUpBox->setToolTip(QStringLiteral("Draw the highest upstream rate the line could reach as a dotted "
                                            "line.\n") +
                             ratesTip);
    showMaxDownBox =
        checkBox("ShowMaxDownBox", QStringLiteral("Max attainable down"), true);
    showMaxDownBox->setToolTip(QStringLiteral("Draw the highest downstream rate the line could reach as a "
                                              "dotted line.\n") +
                               ratesTip);
    // This runs after the loop that gave every legend box hideTip, so it replaces the speed
    // chart's tooltip with hideTip plus the rates note.
    sHideLegend->setToolTip(hideTip + QLatin1Char('\n') + ratesTip);
    const QString expanded = QStringLiteral("Expanded view");
    const QString expandedTip =
        QStringLiteral("On: a few tones per pixel, so each tone shows; drag or use the arrow keys to\n"
                       "scroll along the tones. Off: every tone squeezed into the chart's width.");
    expandButton = checkBox("Expandbutton", expanded);
    snrExpandBox = checkBox("SNRExpandbox", expanded);
    qlnExpandBox = checkBox("QLNExpandBox", expanded);
    hlogExpandBox = checkBox("HLogExpandBox", expanded);
    for (QCheckBox* b : {expandButton, snrExpandBox, qlnExpandBox, hlogExpandBox}) {
        b->setToolTip(expandedTip);
    }

    const QString perMinute = QStringLiteral("/min");
    // Each chart's options sit under it, where their effect is seen.
    const std::pair<const char*, std::vector<QWidget*>> rows[] = {
        {"Marginchart",
         {clipRow(marginClip, QStringLiteral(" dB"),
                  clipTip(QStringLiteral("SNR margin"),
                          QStringLiteral("Margins seldom reach it; the chart has no logarithmic axis,\n"
                                         "as a margin can be zero or negative."))),
          marginClippingBox, mHideLegend}},
        {"Speedchart1", {showMaxUpBox, showMaxDownBox, sHideLegend}},
        {"CRCchart", {clipRow(crcClip, perMinute, clipTip(QStringLiteral("CRC count"))), crcClippingBox, crcLogYBox,
                      cHideLegend}},
        {"FECchart", {clipRow(fecClip, perMinute, clipTip(QStringLiteral("FEC count"))), enableClippingBox, logYBox,
                      fHideLegend}},
        {"Swapsperminchart", {clipRow(pmClip, perMinute, clipTip(QStringLiteral("bitswap count"))), pmClippingBox,
                              pmLogYBox, pmHideLegend}},
        {"Bitchart1", {expandButton}},
        {"SNRchart", {snrExpandBox}},
        {"QLNchart", {qlnExpandBox}},
        {"HLogchart", {hlogExpandBox}},
    };
    // Each row is made a hidden child of this object and recorded with its chart name.
    // connectChanges later reaches the row's controls through the holder stored here.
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
    // These two start disabled with Compressed ticked. apply() enables them only while the
    // bitloading snapshot is ticked.
    eButton = radioButton("EButton", QStringLiteral("Expanded"));
    cButton->setChecked(true);
    cButton->setEnabled(false);
    eButton->setEnabled(false);
    // The group is owned by this object and keeps the pair exclusive, apart from the order pair
    // below.
    auto* form = new QButtonGroup(this);
    form->addButton(cButton);
    form->addButton(eButton);
    auto* bitForm = new QWidget;
    auto* bf = new QHBoxLayout(bitForm);
    // The left margin of 20 indents the pair under the bitloading snapshot box it qualifies.
    bf->setContentsMargins(20, 0, 0, 0);
    bf->addWidget(cButton);
    bf->addWidget(eButton);
    bf->addStretch();

    nameOrder = radioButton("Nameorder", QStringLiteral("Name order"));
    dateOrder = radioButton("Dateorder", QStringLiteral("Date order"));
    // Name order is the default until apply() sets the stored choice.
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
    // The second column holds the bitloading snapshot with its form pair directly below it, then
    // the other per-tone snapshots.
    grid->addWidget(bitSnap, 0, 1);
    grid->addWidget(bitForm, 1, 1);
    grid->addWidget(swapPtSnap, 2, 1);
    grid->addWidget(swapPmSnap, 3, 1);
    grid->addWidget(snrPtSnap, 4, 1);
    // Snapshot-all-on-exit spans both columns beneath the two lists.
    grid->addWidget(snapAllBox, 5, 0, 1, 2);
    auto* files = new QFormLayout;
    // The browse button writes the chosen folder with a trailing separator. A cancelled dialog
    // leaves the edit unchanged.
    files->addRow(QStringLiteral("Snapshot directory:"),
                  directoryRow(snapDirEdit, "SnapDirButton", QStringLiteral("Snapshot directory")));
    auto* orderRow = new QHBoxLayout;
    orderRow->addWidget(nameOrder);
    orderRow->addWidget(dateOrder);
    orderRow->addStretch();
    files->addRow(QStringLiteral("File names:"), orderRow);
    // The directory and file-name rows span both columns at the bottom of the grid.
    grid->addLayout(files, 6, 0, 1, 2);
    return box;
}

} // namespace lumaret
