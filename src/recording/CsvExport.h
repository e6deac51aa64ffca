#pragma once
// A recording's time series as CSV for a spreadsheet or a report to the ISP:
// RFC 4180 (CRLF, a header row naming each column's unit), times in ISO 8601
// with their UTC offset, numbers with '.' whatever the user's locale.

#include "recording/RecordingStore.h"

#include <QByteArray>
#include <QTimeZone>

namespace lumaret {

// "2026-03-01T12:00:00+01:00": the local time t as a clock in zone showed it.
QString isoTime(DateTime t, const QTimeZone& zone);
// The shortest text that reads back as the same float, with '.'.
QByteArray floatText(float v);

QByteArray csvHeader();
QByteArray csvRow(const SampleRow& row, const QTimeZone& zone);

// Writes the recording to path in one go (the old file stays until the new
// one is complete). Empty on success, else why not.
QString exportCsv(RecordingStore& store, std::int64_t id, const QString& path,
                  const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace lumaret
