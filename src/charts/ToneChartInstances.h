// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The five per-tone charts of the main window with their start-up settings,
// the bitswap reset and the tone read-out of the bitloading page, so the
// window only creates the widgets and calls these.

#include "charts/BitChartModel.h"
#include "charts/ChartTypes.h"
#include "charts/LinediagChartModel.h"
#include "core/Colour.h"
#include "core/DateTime.h"

#include <QString>
#include <functional>
#include <optional>

namespace lumaret {

// Page titles of the five charts.
inline constexpr const char* kBitloadingPageTitle = "Bitloading";
inline constexpr const char* kBitswapPageTitle = "Bitswaps per tone";
inline constexpr const char* kSNRPageTitle = "SNR per tone";
inline constexpr const char* kQLNPageTitle = "QLN";
inline constexpr const char* kHLogPageTitle = "HLog";

// Captions of the tone read-out group on the bitloading page.
inline constexpr const char* kToneDetailsGroupCaption = " Tone details ";
inline constexpr const char* kToneNumberCaption = "Tone number:";
inline constexpr const char* kFrequencyCaption = "Frequency:";
inline constexpr const char* kNumberOfBitsCaption = "Number of bits:";
inline constexpr const char* kSNRCaption = "SNR:";
inline constexpr const char* kToneDetailsHint =
    "Right-click on a tone to see the details.\nRight-click below the chart to clear the details.";
// The reset button of the bitswaps-per-tone page.
inline constexpr const char* kResetGraphCaption = "Reset graph";
inline constexpr const char* kResetGraphHint = "Reset all bitswaps to zero\nand reset the start time.";

// Each sets the object name and every start-up property of its instance.
void setupBitchart1(BitChartModel& chart);
void setupBitswapchart(BitChartModel& chart);
void setupSNRchart(LinediagChartModel& chart);
void setupQLNchart(LinediagChartModel& chart);
void setupHLogchart(LinediagChartModel& chart);

// Restarts bitswap counting on the chart: scale back to 20 bits, counts of
// tones 0..lastToneIndex zeroed, start time now, committed. The caller
// forgets its previous bitloading.
// Zeroes the counts up to the line's last tone and restarts the count's
// clock; returns the last tone for the showData that commits it.
int resetBitswapChart(BitChartModel& chart, int lastToneIndex, DateTime now);

// The four value texts of the tone read-out for a right-click at x.
struct ToneDetails {
    QString toneNumber;
    QString frequency;
    QString numberOfBits;
    QString snr;
};
struct ToneReadOut {
    bool expanded = false;          // the page's "Expanded view" box
    float toneSpacingKHz = 4.3125f; // the line's tone spacing
    // The newest SNR of a tone, nullopt for a tone no sample has measured
    // yet; unset while SNR per tone is not recorded.
    std::function<std::optional<float>(int tone)> snr;
};
// Nothing left of the plot.
std::optional<ToneDetails> toneDetails(const BitChartModel& chart, int x, const ToneReadOut& how);
// The read-out of one tone, as it stands after the newest sample.
ToneDetails toneDetailsOf(const BitChartModel& chart, int tone, const ToneReadOut& how);

// The SNR of the read-out: as few decimals as tell the value apart from its
// neighbours in single precision (35.1, not 35.0999984741211), in the
// locale's notation.
QString readOutNumber(float value);

} // namespace lumaret
