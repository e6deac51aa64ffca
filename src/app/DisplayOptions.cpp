// SPDX-License-Identifier: GPL-3.0-or-later
// The charts' display options, under each chart, and the line thickness and
// colours of the Graphs page: each control sets its charts' properties when
// it changes, and all of them once after the settings are read.

#include "app/widgets/ColourButton.h"
#include "app/MainWindow.h"
#include "app/widgets/BitChartWidget.h"
#include "app/widgets/LineChartWidget.h"
#include "app/widgets/LinediagChartWidget.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QSpinBox>

namespace lumaret {

namespace {

// The box layout that holds w, searched from root down.
QBoxLayout* layoutHolding(QLayout* root, QWidget* w)
{
    auto* box = qobject_cast<QBoxLayout*>(root);
    if (!box) {
        return nullptr;
    }
    if (box->indexOf(w) >= 0) {
        return box;
    }
    for (int i = 0; i < box->count(); ++i) {
        if (QBoxLayout* found = layoutHolding(box->itemAt(i)->layout(), w)) {
            return found;
        }
    }
    return nullptr;
}

// Each chart's options go right under the chart, which keeps all the height
// there is.
void placeDisplayOptions(MainWindow& window, const ConfigPages& pages)
{
    for (const ConfigPages::ChartOptions& o : pages.chartOptions) {
        auto* chart = window.findChild<QWidget*>(o.chart);
        QWidget* page = chart ? chart->parentWidget() : nullptr;
        QBoxLayout* column = page ? layoutHolding(page->layout(), chart) : nullptr;
        if (!column) {
            continue;
        }
        column->insertWidget(column->indexOf(chart) + 1, o.holder);
        column->setStretchFactor(chart, 1);
        o.holder->show();
    }
}

} // namespace

void MainWindow::connectDisplayOptions()
{
    ConfigPages& p = *pages_;
    const std::pair<QSpinBox*, TimeChart> clips[] = {{p.marginClip, TimeChart::Margin},
                                                     {p.crcClip, TimeChart::CRC},
                                                     {p.fecClip, TimeChart::FEC},
                                                     {p.pmClip, TimeChart::Swap}};
    for (const auto& [box, chart] : clips) {
        connect(box, &QSpinBox::valueChanged, this,
                [this, chart](int v) { timeChart(chart)->model().setClipValue(static_cast<float>(v)); });
    }
    connect(p.enableClippingBox, &QCheckBox::toggled, this,
            [this](bool on) { timeChart(TimeChart::FEC)->model().setUseClipping(on); });
    connect(p.showMaxUpBox, &QCheckBox::toggled, this,
            [this](bool on) { timeChart(TimeChart::Speed)->model().setShowMaxUp(on); });
    connect(p.showMaxDownBox, &QCheckBox::toggled, this,
            [this](bool on) { timeChart(TimeChart::Speed)->model().setShowMaxDown(on); });
    connect(p.expandButton, &QCheckBox::toggled, this, [this](bool on) { bitchart1_->setExpanded(on); });
    connect(p.snrExpandBox, &QCheckBox::toggled, this, [this](bool on) { snrchart_->setExpanded(on); });
    connect(p.qlnExpandBox, &QCheckBox::toggled, this, [this](bool on) { qlnchart_->setExpanded(on); });
    connect(p.hlogExpandBox, &QCheckBox::toggled, this, [this](bool on) { hlogchart_->setExpanded(on); });

    connect(p.thicknessEdit, &QSpinBox::valueChanged, this, &MainWindow::doThickness);
    connect(p.logYBox, &QCheckBox::toggled, this, &MainWindow::logYBoxChange);
    for (QCheckBox* box : {p.mHideLegend, p.sHideLegend, p.pmHideLegend, p.cHideLegend, p.fHideLegend}) {
        connect(box, &QCheckBox::toggled, this, &MainWindow::mHideLegendChange);
    }
    for (ColourButton* b : {p.graphColour, p.upColour, p.downColour, p.otherColour, p.snrColour}) {
        connect(b, &ColourButton::colourChanged, this, &MainWindow::setColours);
    }
    placeDisplayOptions(*this, p);
}

void MainWindow::applyDisplayOptions()
{
    const ConfigPages& p = *pages_;
    timeChart(TimeChart::Margin)->model().setClipValue(static_cast<float>(p.marginClip->value()));
    timeChart(TimeChart::CRC)->model().setClipValue(static_cast<float>(p.crcClip->value()));
    timeChart(TimeChart::FEC)->model().setClipValue(static_cast<float>(p.fecClip->value()));
    timeChart(TimeChart::Swap)->model().setClipValue(static_cast<float>(p.pmClip->value()));
    timeChart(TimeChart::FEC)->model().setUseClipping(p.enableClippingBox->isChecked());
    timeChart(TimeChart::Speed)->model().setShowMaxUp(p.showMaxUpBox->isChecked());
    timeChart(TimeChart::Speed)->model().setShowMaxDown(p.showMaxDownBox->isChecked());
    bitchart1_->setExpanded(p.expandButton->isChecked());
    snrchart_->setExpanded(p.snrExpandBox->isChecked());
    qlnchart_->setExpanded(p.qlnExpandBox->isChecked());
    hlogchart_->setExpanded(p.hlogExpandBox->isChecked());
    updateBitChartItems();
    doThickness();
    logYBoxChange();
    mHideLegendChange();
    setColours();
}

void MainWindow::doThickness()
{
    // The bars of the bit charts keep their pen: thicker bars would run
    // into each other.
    const int thickness = pages_->thicknessEdit->value();
    for (LineChartWidget* c : timeCharts_) {
        c->model().setGraphThickness(thickness);
    }
    for (LinediagChartWidget* c : {snrchart_, qlnchart_, hlogchart_}) {
        c->setGraphThickness(thickness);
    }
}

void MainWindow::logYBoxChange()
{
    ConfigPages& p = *pages_;
    const bool logarithmic = p.logYBox->isChecked();
    timeChart(TimeChart::FEC)->model().setLogYScale(logarithmic);
    // A logarithmic axis shows every value; a ceiling means nothing on it.
    for (QWidget* w : {static_cast<QWidget*>(p.enableClippingBox), static_cast<QWidget*>(p.fecClip),
                       findChild<QWidget*>(QStringLiteral("FECClipLabel"))}) {
        if (w) {
            w->setEnabled(!logarithmic);
        }
    }
}

void MainWindow::mHideLegendChange()
{
    const ConfigPages& p = *pages_;
    const std::pair<TimeChart, QCheckBox*> boxes[] = {{TimeChart::Margin, p.mHideLegend},
                                                      {TimeChart::Speed, p.sHideLegend},
                                                      {TimeChart::Swap, p.pmHideLegend},
                                                      {TimeChart::CRC, p.cHideLegend},
                                                      {TimeChart::FEC, p.fHideLegend}};
    for (const auto& [chart, box] : boxes) {
        timeChart(chart)->model().setShowLegend(!box->isChecked());
    }
}

void MainWindow::setColours()
{
    const ConfigPages& p = *pages_;
    const Colour graph = p.graphColour->colour();
    const Colour up = p.upColour->colour();
    const Colour down = p.downColour->colour();
    const Colour other = p.otherColour->colour();
    const Colour snr = p.snrColour->colour();
    for (TimeChart chart : {TimeChart::Margin, TimeChart::Speed, TimeChart::CRC, TimeChart::FEC}) {
        LineChartModel& m = timeChart(chart)->model();
        m.setUpColour(up);
        m.setDownColour(down);
        m.setGraphColour(graph);
    }
    // The bitswaps-per-minute chart takes the background only, from its next
    // picture on.
    timeChart(TimeChart::Swap)->model().assignBrushColour(graph);
    // The bit charts' band colours also follow the boxes at every bitloading
    // (upColour(), downColour()); the bitswap chart takes them only then.
    bitchart1_->setBrushColour(graph);
    bitchart1_->setUpColour(up);
    bitchart1_->setDownColour(down);
    bitchart1_->setOtherColour(other);
    bitchart1_->setSnrColour(snr);
    bitswapchart_->setBrushColour(graph);
    bitswapchart_->setOtherColour(other);
    bitswapchart_->setSnrColour(snr);
    for (LinediagChartWidget* c : {snrchart_, qlnchart_, hlogchart_}) {
        c->setBrushColour(graph);
        c->setUpColour(up);
        c->setDownColour(down);
    }
    snrchart_->setOtherColour(other);
}

Colour MainWindow::upColour() const
{
    return pages_->upColour->colour();
}

Colour MainWindow::downColour() const
{
    return pages_->downColour->colour();
}

} // namespace lumaret
