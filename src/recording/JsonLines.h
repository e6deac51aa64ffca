// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Headless output for scripts, Telegraf's exec input or a log shipper: one
// compact JSON object per line for each sample and each event.

#include "parsing/ParseTypes.h"
#include "recording/RecordingTypes.h"

#include <QByteArray>
#include <QLocale>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace lumaret {

struct JsonSample {
    DateTime time = 0.0;
    StatsTable statsTable = initialStatsTable();
    QString vendorId;
    int lineType = kLineTypeUnknown;
    bool bandPlanKnown = false;
    BandTables bands;
    std::optional<ErrorCounters> errors;
    // What the time charts got with this sample.
    std::optional<SampleRow> series;
    // Per-tone values, only when asked for.
    std::vector<ToneSnapshot> tones;
    // The Stats page figures are text in this locale.
    QLocale locale = QLocale::system();
    QTimeZone zone = QTimeZone::systemTimeZone();
};

QByteArray sampleJsonLine(const JsonSample& sample);
QByteArray eventJsonLine(DateTime time, int code, const QString& text, const QTimeZone& zone);

} // namespace lumaret
