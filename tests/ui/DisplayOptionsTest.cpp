// SPDX-License-Identifier: GPL-3.0-or-later
// The display options under the time charts: every counting chart offers the
// same choices, each control says what it does, and a choice that means
// nothing in the current state is greyed.
#include "WindowFixture.h"
#include "app/widgets/LineChartWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::SettingsWindow;

namespace {

struct CountingChart {
    TimeChart chart;
    const char* logBox;
    const char* clippingBox;
    const char* clip;
};

const CountingChart kCountingCharts[] = {
    {TimeChart::FEC, "LogYBox", "EnableClippingBox", "FECClip"},
    {TimeChart::CRC, "CRCLogYBox", "CRCClippingBox", "CRCClip"},
    {TimeChart::Swap, "PMLogYBox", "PMClippingBox", "PMClip"},
};

TEST(DisplayOptions, CountingChartsOfferClippingAndALogarithmicAxisAlike)
{
    SettingsWindow win;
    for (const CountingChart& c : kCountingCharts) {
        LineChartModel& model = win.w->timeChart(c.chart)->model();
        auto* logY = win.find<QCheckBox>(c.logBox);
        auto* clipping = win.find<QCheckBox>(c.clippingBox);
        auto* clip = win.find<QSpinBox>(c.clip);
        auto* label = win.find<QLabel>((std::string(c.clip) + "Label").c_str());
        ASSERT_TRUE(logY && clipping && clip && label) << c.clip;
        EXPECT_TRUE(model.useClipping()) << c.clip;
        EXPECT_FALSE(model.logYScale()) << c.clip;
        EXPECT_TRUE(clip->isEnabled() && label->isEnabled() && clipping->isEnabled()) << c.clip;

        clipping->setChecked(false);
        EXPECT_FALSE(model.useClipping()) << c.clip;
        EXPECT_FALSE(clip->isEnabled()) << c.clip << ": no ceiling to set without clipping";
        EXPECT_FALSE(label->isEnabled()) << c.clip;
        clipping->setChecked(true);
        EXPECT_TRUE(model.useClipping()) << c.clip;

        logY->setChecked(true);
        EXPECT_TRUE(model.logYScale()) << c.clip;
        EXPECT_FALSE(clipping->isEnabled() || clip->isEnabled() || label->isEnabled()) << c.clip;
        logY->setChecked(false);
        EXPECT_TRUE(clipping->isEnabled() && clip->isEnabled()) << c.clip;
    }
    // The margin chart can clip as well; it has no logarithmic axis.
    auto* marginClipping = win.find<QCheckBox>("MarginClippingBox");
    ASSERT_NE(marginClipping, nullptr);
    marginClipping->setChecked(false);
    EXPECT_FALSE(win.w->timeChart(TimeChart::Margin)->model().useClipping());
    EXPECT_FALSE(win.find<QSpinBox>("MarginClip")->isEnabled());
}

// Each option says what it does; a clip value shows its unit, and where an
// option is missing from a chart its neighbours' tips say why.
TEST(DisplayOptions, EveryOptionHasATipAndEveryClipItsUnit)
{
    SettingsWindow win;
    for (const char* chart : {"Marginchart", "Speedchart1", "CRCchart", "FECchart", "Swapsperminchart", "Bitchart1",
                              "SNRchart", "QLNchart", "HLogchart"}) {
        auto* row = win.find<QWidget>((std::string(chart) + "Options").c_str());
        ASSERT_NE(row, nullptr) << chart;
        int controls = 0;
        for (QWidget* w : row->findChildren<QWidget*>()) {
            if (qobject_cast<QCheckBox*>(w) || qobject_cast<QSpinBox*>(w)) {
                ++controls;
                EXPECT_FALSE(w->toolTip().isEmpty()) << w->objectName().toStdString();
            }
        }
        EXPECT_GT(controls, 0) << chart;
        // The row fits under its chart in the smallest window.
        EXPECT_LE(row->minimumSizeHint().width(), 470) << chart;
    }
    const std::pair<const char*, const char*> units[] = {
        {"MarginClip", " dB"}, {"CRCClip", "/min"}, {"FECClip", "/min"}, {"PMClip", "/min"}};
    for (const auto& [name, unit] : units) {
        EXPECT_EQ(win.find<QSpinBox>(name)->suffix(), QString::fromLatin1(unit)) << name;
    }
    EXPECT_TRUE(win.find<QSpinBox>("MarginClip")->toolTip().contains(QStringLiteral("no logarithmic axis")));
    EXPECT_TRUE(win.find<QCheckBox>("ShowMaxUpBox")->toolTip().contains(QStringLiteral("never clipped")));
}

} // namespace
