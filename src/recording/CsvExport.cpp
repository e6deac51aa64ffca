// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/CsvExport.h"
#include "core/SaveFile.h"

#include <QSaveFile>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>

namespace lumaret {

QString isoTime(DateTime t, const QTimeZone& zone)
{
    // Turns the instant into the zone's wall reading, with its offset, and formats that with the
    // overload below.
    return isoTime(ZoneMap(zone, {}).stamp(t));
}

QString isoTime(const WallTime& t)
{
    // Whole seconds, as the event log shows them; the reading's own fields
    // (no zone may move a reading of the spring gap); digits spelled out
    // here so that no locale gets a say, and cheaply: an export writes one
    // per row, millions for a long recording.
    const double whole = std::floor(t.local);
    // t.local counts days, with the time of day as the fraction, from 1899-12-30 (see the date
    // below). Rounding can reach a full day. For example, a fraction of 0.9999999 gives 86399.99
    // s, which rounds to 86400, so the next check carries it into the next day as 00:00:00.
    auto seconds = static_cast<int>(std::llround((t.local - whole) * kSecondsPerDay));
    qint64 days = static_cast<qint64>(whole);
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days;
    }
    const QDate d = QDate(1899, 12, 30).addDays(days);
    const int offset = t.offsetSeconds;
    // The sign is taken apart from the size. For example, an offset of -5400 s gives 90 minutes,
    // which is written "-01:30".
    const int minutes = std::abs(offset) / 60;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", d.year(), d.month(), d.day(),
                  seconds / 3600, seconds / 60 % 60, seconds % 60, offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return QString::fromLatin1(text);
}

QByteArray floatText(float v)
{
    // Fixed notation: a rate of 100000 kbps must not read "1e+05".
    char buf[128];
    // Without a precision, to_chars gives the shortest fixed-notation text that reads back as the
    // same float.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return QByteArray(buf, static_cast<qsizetype>(r.ptr - buf));
}

QByteArray csvHeader()
{
    // Downstream before upstream, as on the Stats page.
    return "time (ISO 8601),SNR margin down (dB),SNR margin up (dB),rate down (kbps),rate up (kbps),"
           "max attainable down (kbps),max attainable up (kbps),CRC down (per min),CRC up (per min),"
           "FEC down (per min),FEC up (per min),bitswaps down (per min),bitswaps up (per min),"
           "after gap (0/1),filler (0/1)\r\n";
}

// Each pair gives two fields, left empty when the pair is absent. The order follows csvHeader:
// margin, rate, max attainable, CRC, FEC, bitswaps, then the two flags, and the row ends in CRLF.
QByteArray csvRow(const SampleRow& row, const WallTime& at)
{
    QByteArray line = isoTime(at).toLatin1();
    auto pair = [&line](const std::optional<SeriesPair>& p) {
        line += ',';
        if (p) {
            line += floatText(p->down);
        }
        line += ',';
        if (p) {
            line += floatText(p->up);
        }
    };
    pair(row.charts[kSeriesMargin]);
    pair(row.charts[kSeriesSpeed]);
    pair(row.max);
    pair(row.charts[kSeriesCrc]);
    pair(row.charts[kSeriesFec]);
    pair(row.charts[kSeriesSwaps]);
    line += row.afterGap ? ",1" : ",0";
    line += row.filler ? ",1\r\n" : ",0\r\n";
    return line;
}

QString exportCsv(RecordingStore& store, std::int64_t id, const QString& path, const QTimeZone& zone,
                  const ExportProgress& progress)
{
    const auto info = store.recording(id);
    if (!info) {
        // Nothing is opened or written for an unknown id.
        return QStringLiteral("there is no recording %1").arg(id);
    }
    const ZoneMap here(zone, {});
    // QSaveFile writes to a temporary file and replaces path only when committed. On every early
    // return after this, the old file stays.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
    }
    file.write(csvHeader());
    QByteArray chunk;
    std::int64_t done = 0;
    bool cancelled = false;
    const bool read = store.forEachStamped(id, [&](const SampleRow& row, const WallTime& at) {
        // forEachStamped still calls this for every remaining row, so a cancelled export skips
        // them here instead.
        if (cancelled) {
            return;
        }
        // Rows build up in memory and go to the file in blocks of just over 64 KiB. Progress, and
        // so cancelling, is checked only at those writes.
        chunk += csvRow(row, here.inZone(at));
        ++done;
        if (chunk.size() > (1 << 16)) {
            file.write(chunk);
            chunk.clear();
            if (progress && !progress(done, info->sampleCount)) {
                cancelled = true;
            }
        }
    });
    file.write(chunk);
    if (cancelled) {
        // The block already written is dropped along with the temporary file.
        file.cancelWriting();
        return QStringLiteral("the export was cancelled");
    }
    if (!read) {
        file.cancelWriting();
        return QStringLiteral("the recording could not be read: ") + store.lastError();
    }
    if (progress) {
        // The final call reports the full count; its answer is ignored, because the rows are all
        // read by now.
        progress(done, info->sampleCount);
    }
    if (!commitWhole(file)) {
        return QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
    }
    return QString();
}

} // namespace lumaret
