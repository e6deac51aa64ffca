// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plain data shared by the line-data parsers: what they read (replies and
// options), what they carry from one sample to the next (ParserState) and what
// they hand back to the main window (SampleParse). Nothing here knows a widget;
// the window copies these values into its labels and charts.

#include "core/DateTime.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace lumaret {

// Per-tone data always covers tones 0..4095 whatever the line type.
inline constexpr int kToneCount = 4096;

// DSL line type as the statistics parser and the band plan parser agree on it.
enum LineTypeValue : int {
    kLineTypeUnknown = -1,
    kLineTypeAdsl = 0,
    kLineTypeAdsl2Plus = 1,
    kLineTypeVdsl2 = 2,
};

// How the QLN and Hlog charts colour their curves, from the exchange's chipset.
enum class DslamType { None, Huawei, Eci };

// One reply text per router command of a sample, as the worker collected it.
struct SampleReplies {
    QString stats;    // " info --stats" (or the Thomson expanded listing)
    QString bits;     // " info --Bits" (or Thomson bit-loading debug)
    QString pbParams; // " info --pbParams"
    QString snr;      // " info --SNR"
    QString qln;      // " info --QLN"
    QString hlog;     // " info --Hlog"
    QString vendor;   // " info --vendor"
    QString uptime;   // "cat /proc/uptime"
};

// What the parsers read from the window's controls at the moment of parsing.
struct ParseOptions {
    bool thomson = false;      // ThomBox: Thomson/Technicolor command set and listing
    bool annexM = false;       // Annexm: tones 57-59 carry no bits, ADSL band edges move
    bool doBitloading = false; // DoBitloading: fill the bit-loading chart
    bool doBitswaps = false;   // DoBitswaps: count bit changes per tone
    bool doSnrPerTone = false; // DoSNRpertone: parse the SNR-per-tone reply
    bool snrWithBitloading =
        false;             // SNRwithbitloading: SNR drawn over the bit chart instead of its own chart
    bool doQln = false;    // DoQLN
    bool doHlog = false;   // DoHlog
    bool afterGap = false; // the sample's AfterGap flag, passed to every time-chart point
    // Figures shown to the user follow this locale's decimal separator.
    // Router numbers are always read with "." whatever this says.
    QLocale displayLocale = QLocale::system();
};

// A time-chart sample for AddPoint.
struct ChartPoint {
    bool afterGap = false;
    DateTime time = 0.0;
    double up = 0.0;
    double down = 0.0;
};

// The max attainable rates for AddMaxPoint on the speed chart.
struct MaxPoint {
    bool afterGap = false;
    DateTime time = 0.0;
    double maxUp = 0.0;
    double maxDown = 0.0;
};

// Highest and lowest SNR margins of the recording and when they were reached.
// maxUpTime == 0 means nothing has been recorded yet.
struct SnrExtremes {
    double maxUp = 0.0, minUp = 0.0, maxDown = 0.0, minDown = 0.0;
    DateTime maxUpTime = 0.0, minUpTime = 0.0, maxDownTime = 0.0, minDownTime = 0.0;
};

// Rows: 0 mode, 1 status, 2 empty, 3 column heads, 4 attenuation, 5 rate,
// 6 SNR margin, 7 power, 8 interleave depth. Columns: label, down, up.
using StatsTable = std::array<std::array<QString, 3>, 9>;
StatsTable initialStatsTable();

// Entry 2b is the first and 2b+1 the last tone of band b.
struct BandTables {
    std::array<int, 8> up{};
    std::array<int, 8> down{};
    bool operator==(const BandTables&) const = default;
};

// One band-table change for the per-tone charts, applied in list order.
struct BandUpdate {
    // true: all 8 entries of both tables go to all five per-tone charts.
    // false: only entries 0 and 1 of both tables go to the two bit charts
    // (the ADSL layouts), the other entries and the line charts stay.
    bool allCharts = false;
    BandTables tables;
};

// Values of the per-tone charts. A tone whose flag in `present` is clear was
// not in the reply and keeps whatever the chart held.
template <typename T> struct ToneValues {
    std::vector<T> values = std::vector<T>(kToneCount, T{});
    std::vector<bool> present = std::vector<bool>(kToneCount, false);
    int lastTone = 0; // argument for ShowData
    void set(int tone, T v)
    {
        if (tone >= 0 && tone < kToneCount) {
            values[static_cast<std::size_t>(tone)] = v;
            present[static_cast<std::size_t>(tone)] = true;
        }
    }
};

// The router's error and bitswap counters are 32-bit and wrap, so they are
// kept modulo 2^32 and compared by their difference modulo 2^32.
using CounterPair = std::array<std::uint32_t, 2>; // down, up

// Counters of the latest error record. A pair whose line was not found in the
// sample is empty, and the record keeps its earlier values there.
struct ErrorCounters {
    DateTime time = 0.0;
    std::uint32_t crcDown = 0, crcUp = 0;
    std::optional<CounterPair> fec;
    std::optional<CounterPair> hec;
    std::optional<CounterPair> es;
};

// Everything the parsers carry from one sample to the next. One instance
// lives in the main window; the reset functions below are the moments the
// sampling cycle names.
struct ParserState {
    // Last numbers read; a line without a number leaves the first unchanged.
    double firstNumber = 0.0;
    double secondNumber = -1.0;

    QString modeText;
    bool modeKnown = false;
    int lineType = kLineTypeUnknown;
    QString vdsl2Profile; // as the latest statistics named it; empty when they named none
    StatsTable statsTable = initialStatsTable();

    // A pair at 0 is no reference: the next sample only sets one, without a rate.
    std::uint32_t prevCrcDown = 0, prevCrcUp = 0;
    std::uint32_t prevFecDown = 0, prevFecUp = 0;
    std::uint32_t prevSwapsDown = 0, prevSwapsUp = 0;
    DateTime lastSampleTime = 0.0;
    SnrExtremes extremes;

    bool bandPlanKnown = false;
    BandTables bands;
    int bandEntryCount = 0;
    int lastToneIndex = 0;

    std::vector<int> previousBits; // one entry per tone of the reference loading
    bool bitsKnown = false;
    std::vector<int> bitswapCounts = std::vector<int>(kToneCount, 0);
    // The newest SNR of each tone, whichever chart it went to.
    std::vector<float> snrPerTone = std::vector<float>(kToneCount, 0.0f);
    bool snrPerToneKnown = false;
    // Which tones a reply has measured: the others' zero is no reading.
    std::vector<bool> snrPerToneSeen = std::vector<bool>(kToneCount, false);

    QStringList vendorList; // replaced only by a non-empty vendor reply
    QString vendorId;
    bool vendorParsed = false;
};

// Program start: everything idle, the time base set to `now`.
void resetAtProgramStart(ParserState& s, DateTime now);
// Start of a new recording (ResetValues): CRC/FEC counters, mode detection,
// band plan, extremes and the bitswap counting start afresh. Returns the
// zeroed bitswap counts for the chart, as the "Reset graph" button does.
ToneValues<int> resetForNewRecording(ParserState& s, DateTime now);
// Stop, gap filling and placeholder samples: the six previous counters.
void resetPreviousCounters(ParserState& s);
// Stop only clears the bitswap counters.
void resetPreviousSwaps(ParserState& s);
// The "Reset graph" button of the bitswap chart: counts to zero, reference forgotten.
// Returns the counts to show (tones 0..lastToneIndex, all zero).
ToneValues<int> resetBitswapCounting(ParserState& s);

// Result of the band plan check that runs before the statistics.
struct BandPlanCheck {
    bool ran = false; // false: nothing to change this sample
    bool pageShown =
        false; // pbParams page shown and "Stats per band" enabled; else hidden, unchecked, disabled
};

// Everything one parsed sample changes. Optional members are empty when the
// sample did not touch that item; the window applies the rest as is.
struct SampleParse {
    int result = 0; // 0 parsed, 7 no usable statistics ("No data received")

    // Text for the "Telnet data" views ("blank" for an empty reply).
    QString statsView, bitsView, paramsView, snrView, qlnView, hlogView;
    std::optional<QString> vendorView; // only when the vendor reply was not empty

    BandPlanCheck bandCheck;
    std::vector<BandUpdate> bandUpdates; // in the order they happened
    bool activityLightHidden = false;    // the statistics were too short

    // Status strip captions that changed in this sample.
    std::optional<QString> downspeed, upspeed, downSnrMargin, upSnrMargin;
    std::optional<QString> interleave, uptime, sysUptime;
    std::optional<QString> trayHint;
    bool modeDetected = false; // ModeChange ran; modeText/lineType hold the new values
    QString modeText;
    int lineType = kLineTypeUnknown;
    int lastToneIndex = 0;
    StatsTable statsTable;

    // Time-chart points of this sample.
    std::optional<MaxPoint> speedMax;
    std::optional<ChartPoint> speed, margin, crc, fec, swaps;
    std::optional<SnrExtremes> extremes; // the max/min dialog labels are rewritten
    std::optional<ErrorCounters> errors; // the CRC line was found: update the latest error record
    // The CRC or FEC counters fell: the router reset them, and the rates
    // count from the new readings.
    bool errorCountersReset = false;

    // Per-tone data; each set when its chart gets ShowData in this sample.
    bool bitsStepRan = false; // bit charts take the up/down colours of the pickers
    std::optional<ToneValues<int>> bits;
    std::optional<ToneValues<int>> bitswaps; // accumulated counts, from the second loading on
    std::optional<ToneValues<float>> snrOverlay;
    int snrOverlayYMax = 20;
    std::optional<ToneValues<float>> snr, qln, hlog;

    QString vendorId;
    std::optional<DslamType> dslamType; // new DSLAMType for the QLN and Hlog charts

    std::optional<QStringList> statsText; // "Stats" page, rebuilt
};

} // namespace lumaret
