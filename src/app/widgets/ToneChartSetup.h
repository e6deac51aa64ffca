// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-tone charts of the window: their models set up as designed, the
// widgets named so that tests and the settings code find them.

#include "app/widgets/BitChartWidget.h"
#include "app/widgets/LinediagChartWidget.h"
#include "charts/ToneChartInstances.h"

namespace lumaret {

template <typename Widget>
void nameChart(Widget& chart, const char* name, void (*setup)(decltype(chart.model())))
{
    chart.setObjectName(QString::fromLatin1(name));
    setup(chart.model());
}

inline void setupBitchart1(BitChartWidget& c)
{
    nameChart(c, "Bitchart1", &setupBitchart1);
}
inline void setupBitswapchart(BitChartWidget& c)
{
    nameChart(c, "Bitswapchart", &setupBitswapchart);
}
inline void setupSNRchart(LinediagChartWidget& c)
{
    nameChart(c, "SNRchart", &setupSNRchart);
}
inline void setupQLNchart(LinediagChartWidget& c)
{
    nameChart(c, "QLNchart", &setupQLNchart);
}
inline void setupHLogchart(LinediagChartWidget& c)
{
    nameChart(c, "HLogchart", &setupHLogchart);
}

inline void resetBitswapChart(BitChartWidget& chart, int lastToneIndex, DateTime now)
{
    chart.showData(resetBitswapChart(chart.model(), lastToneIndex, now));
}

} // namespace lumaret
