// The charts' display options on the Graphs page: each control sets its
// chart's property when it changes, and all of them once after the settings
// are read.

#include "app/ColourButton.h"
#include "app/MainWindow.h"
#include "charts/BitChartWidget.h"
#include "charts/LineChartWidget.h"
#include "charts/LinediagChartWidget.h"

#include <QCheckBox>
#include <QSpinBox>

namespace lumaret {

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

// Line thickness, the FEC chart's logarithmic axis, the hidden legends and
// the colours reach the charts with the display options still to come; their
// controls are stored and read back already.
void MainWindow::doThickness() {}
void MainWindow::logYBoxChange() {}
void MainWindow::mHideLegendChange() {}
void MainWindow::setColours() {}

} // namespace lumaret
