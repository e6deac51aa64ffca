// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-tone charts of the window: their models set up as designed, the
// widgets named so that tests and the settings code find them.

#include "app/widgets/BitChartWidget.h"
#include "app/widgets/LinediagChartWidget.h"
#include "charts/ToneChartInstances.h"

namespace lumaret {

inline void setupBitchart1(BitChartWidget& chart)
{
    chart.setObjectName(QStringLiteral("Bitchart1"));
    setupBitchart1(chart.model());
}

inline void setupBitswapchart(BitChartWidget& chart)
{
    chart.setObjectName(QStringLiteral("Bitswapchart"));
    setupBitswapchart(chart.model());
}

inline void setupSNRchart(LinediagChartWidget& chart)
{
    chart.setObjectName(QStringLiteral("SNRchart"));
    setupSNRchart(chart.model());
}

inline void setupQLNchart(LinediagChartWidget& chart)
{
    chart.setObjectName(QStringLiteral("QLNchart"));
    setupQLNchart(chart.model());
}

inline void setupHLogchart(LinediagChartWidget& chart)
{
    chart.setObjectName(QStringLiteral("HLogchart"));
    setupHLogchart(chart.model());
}

inline void resetBitswapChart(BitChartWidget& chart, int lastToneIndex, DateTime now)
{
    chart.showData(resetBitswapChart(chart.model(), lastToneIndex, now));
}

} // namespace lumaret
