// SPDX-License-Identifier: GPL-3.0-or-later
// The charts' display options, placed under each chart. What they mean for
// the charts the monitor applies from the settings; here only the controls
// that mean nothing in the current state are disabled.

#include "app/MainWindow.h"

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
    for (QCheckBox* b : {p.logYBox, p.crcLogYBox, p.pmLogYBox, p.enableClippingBox, p.crcClippingBox,
                         p.pmClippingBox, p.marginClippingBox}) {
        connect(b, &QCheckBox::toggled, this, &MainWindow::logYBoxChange);
    }
    placeDisplayOptions(*this, *pages_);
}

void MainWindow::applyDisplayOptions()
{
    logYBoxChange();
}

void MainWindow::logYBoxChange()
{
    ConfigPages& p = *pages_;
    struct Chart {
        QCheckBox* logarithmic;
        QCheckBox* clipping;
        QSpinBox* clip;
    };
    const Chart charts[] = {{p.logYBox, p.enableClippingBox, p.fecClip},
                            {p.crcLogYBox, p.crcClippingBox, p.crcClip},
                            {p.pmLogYBox, p.pmClippingBox, p.pmClip},
                            {nullptr, p.marginClippingBox, p.marginClip}};
    for (const Chart& c : charts) {
        // A logarithmic axis shows every value; a ceiling means nothing on
        // it. Without clipping the ceiling's value means nothing either.
        const bool logarithmic = c.logarithmic && c.logarithmic->isChecked();
        c.clipping->setEnabled(!logarithmic);
        const bool ceiling = !logarithmic && c.clipping->isChecked();
        c.clip->setEnabled(ceiling);
        if (auto* label = findChild<QWidget*>(c.clip->objectName() + QStringLiteral("Label"))) {
            label->setEnabled(ceiling);
        }
    }
}

} // namespace lumaret
