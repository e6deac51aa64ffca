#include "recording/CsvExport.h"

#include <QSaveFile>

#include <charconv>
#include <cmath>

namespace lumaret {

QString isoTime(DateTime t, const QTimeZone& zone)
{
    // Whole seconds, as the event log shows them; digits spelled out here so
    // that no locale gets a say.
    const QDateTime local = toQDateTime(std::round(t * kSecondsPerDay) / kSecondsPerDay);
    const QDateTime inZone(local.date(), local.time(), zone);
    const QDate d = inZone.date();
    const QTime c = inZone.time();
    const int offset = inZone.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1-%2-%3T%4:%5:%6%7%8:%9")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(two(d.month()), two(d.day()), two(c.hour()), two(c.minute()), two(c.second()),
             offset < 0 ? QStringLiteral("-") : QStringLiteral("+"), two(minutes / 60), two(minutes % 60));
}

QByteArray floatText(float v)
{
    // Fixed notation: a rate of 100000 kbps must not read "1e+05".
    char buf[128];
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

QByteArray csvRow(const SampleRow& row, const QTimeZone& zone)
{
    QByteArray line = isoTime(row.time, zone).toLatin1();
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

QString exportCsv(RecordingStore& store, std::int64_t id, const QString& path, const QTimeZone& zone)
{
    if (!store.recording(id)) {
        return QStringLiteral("there is no recording %1").arg(id);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
    }
    file.write(csvHeader());
    QByteArray chunk;
    const bool read = store.forEachSample(id, [&](const SampleRow& row) {
        chunk += csvRow(row, zone);
        if (chunk.size() > (1 << 16)) {
            file.write(chunk);
            chunk.clear();
        }
    });
    file.write(chunk);
    if (!read) {
        file.cancelWriting();
        return QStringLiteral("the recording could not be read: ") + store.lastError();
    }
    if (!file.commit()) {
        return QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
    }
    return QString();
}

} // namespace lumaret
