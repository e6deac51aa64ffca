// SPDX-License-Identifier: GPL-3.0-or-later
#include "snapshots/SnapshotNames.h"

#include <array>

namespace lumaret {

namespace {

// Indexed by the value of SnapshotSource, so the entries must stay in the enum's order: Margin
// first, EventLog eleventh; a new source needs its entry at the same position and the array size
// raised.
constexpr std::array<SnapshotKind, 11> kKinds = {{
    {"SNRMargin", "SNR margin", "MSnapButton"},
    {"Speed", "Connection speed", "SSnapButton"},
    {"Bitloading", "Bitloading", "Bsnapbutton"},
    {"Bitswap", "Bitswaps", "SWSnapbutton"},
    {"Swapspermin", "Bitswaps per min", "PMsnapbutton"},
    {"CRC", "CRC", "Csnapbutton"},
    {"FEC", "FEC", "Fsnapbutton"},
    {"QLN", "QLN", "QSnapButton"},
    {"HLog", "HLog", "HSnapButton"},
    {"SNR", "SNR", "SNRSnapbutton"},
    {"Eventlog", "Event log", "SaveLogButton"},
}};

} // namespace

const SnapshotKind& snapshotKind(SnapshotSource source)
{
    // The enum value is the array position, e.g. SnapshotSource::CRC is 5 and yields the "CRC"
    // entry.
    return kKinds[static_cast<std::size_t>(source)];
}

const SnapshotKind& toneHistorySnapshotKind()
{
    // Kept apart from kKinds because it has no SnapshotSource value; the static gives a reference
    // that stays valid for the whole run.
    static constexpr SnapshotKind kToneHistory{"ToneHistory", "Tone history", "THSnapButton"};
    return kToneHistory;
}

QString snapshotDate(DateTime now)
{
    // The minute alone let a second snapshot replace the first one taken in
    // it; the seconds keep both, and still sort by time.
    const QDateTime t = toQDateTime(now);
    const QDate d = t.date();
    const QTime time = t.time();
    // Pads to two digits, e.g. 7 becomes "07", so names of one day sort by time; the year is
    // written as it is.
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QString::number(d.year()) + QLatin1Char('-') + two(d.month()) + QLatin1Char('-') + two(d.day()) +
           QLatin1Char('-') + two(time.hour()) + QLatin1Char('.') + two(time.minute()) +
           QLatin1Char('.') + two(time.second());
}

namespace {

// The word and the date are joined by '-' in the chosen order: WordFirst gives "CRC-<date>.png",
// DateFirst "<date>-CRC.png"; dir is put in front unchanged.
QString fileName(const QString& dir, const char* word, NameOrder order, DateTime now, const QString& ext)
{
    const QString w = QString::fromLatin1(word);
    const QString date = snapshotDate(now);
    const QString stem = order == NameOrder::WordFirst ? w + QLatin1Char('-') + date : date + QLatin1Char('-') + w;
    return dir + stem + ext;
}

} // namespace

QString snapshotFileName(const QString& dir, SnapshotSource source, NameOrder order, DateTime now)
{
    // The event log is the only source saved as text; every chart is a PNG.
    const QString ext = source == SnapshotSource::EventLog ? QStringLiteral(".txt") : QStringLiteral(".png");
    return fileName(dir, snapshotKind(source).word, order, now, ext);
}

QString snapshotFileName(const QString& dir, const SnapshotKind& kind, NameOrder order, DateTime now)
{
    // Always ".png": this overload serves pictures such as the tone history, never the event log.
    return fileName(dir, kind.word, order, now, QStringLiteral(".png"));
}

std::vector<SnapshotSource> exitSnapshotSources(const MonitoredCharts& m)
{
    // The list order is the write order at exit, which differs from the enum's; the event log is
    // never part of it.
    const std::pair<bool, SnapshotSource> items[] = {
        {m.margin, SnapshotSource::Margin},
        {m.speed, SnapshotSource::Speed},
        {m.crc, SnapshotSource::CRC},
        {m.fec, SnapshotSource::FEC},
        {m.swapsPerMin, SnapshotSource::Swapspermin},
        {m.bitloading, SnapshotSource::Bitloading},
        {m.bitswaps, SnapshotSource::Bitswap},
        {m.qln, SnapshotSource::QLN},
        {m.hlog, SnapshotSource::HLog},
        {m.snrPerTone && !m.snrWithBitloading, SnapshotSource::SNR},
    };
    std::vector<SnapshotSource> out;
    for (const auto& [on, source] : items) {
        if (on) {
            out.push_back(source);
        }
    }
    return out;
}

std::vector<SnapshotSource> autoSnapshotSources(const AutoSnapshotChoice& c)
{
    // Here "swaps per tone" is the Bitswap chart, QLN and HLog have no automatic box, and the
    // event log can be chosen.
    const std::pair<bool, SnapshotSource> items[] = {
        {c.margin, SnapshotSource::Margin},
        {c.speed, SnapshotSource::Speed},
        {c.bitloading, SnapshotSource::Bitloading},
        {c.swapsPerTone, SnapshotSource::Bitswap},
        {c.swapsPerMin, SnapshotSource::Swapspermin},
        {c.snrPerTone, SnapshotSource::SNR},
        {c.crc, SnapshotSource::CRC},
        {c.fec, SnapshotSource::FEC},
        {c.eventLog, SnapshotSource::EventLog},
    };
    std::vector<SnapshotSource> out;
    for (const auto& [on, source] : items) {
        if (on) {
            out.push_back(source);
        }
    }
    return out;
}

} // namespace lumaret
