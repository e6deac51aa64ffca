// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording's time series as CSV for a spreadsheet or a report to the ISP:
// RFC 4180 (CRLF, a header row naming each column's unit), times in ISO 8601
// with their UTC offset, numbers with '.' whatever the user's locale.

#include "recording/RecordingStore.h"

#include <QByteArray>
#include <QTimeZone>

#include <functional>

namespace lumaret {

// "2026-03-01T12:00:00+01:00": the reading with its offset, to the second.
QString isoTime(const WallTime& t);
// A reading a clock in zone showed just now (the nearer of a reading the
// autumn hour shows twice).
QString isoTime(DateTime t, const QTimeZone& zone);
// The shortest text that reads back as the same float, with '.'.
QByteArray floatText(float v);

QByteArray csvHeader();
QByteArray csvRow(const SampleRow& row, const WallTime& at);

// Rows written so far of all; false stops the export.
using ExportProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

// Writes the recording to path, each row at its instant as a clock in zone
// showed it (the old file stays until the new one is complete). Rows stream
// from the store to the file. Empty on success, else why not.
QString exportCsv(RecordingStore& store, std::int64_t id, const QString& path,
                  const QTimeZone& zone = QTimeZone::systemTimeZone(), const ExportProgress& progress = {});

} // namespace lumaret
