// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The web view's pages as text: plain HTML that reads without a script,
// laid out for a phone and a desktop, light or dark as the browser is. Every
// text from a line (its name, the router's words, the event log) is escaped
// here; the pages are made from these plain values only.

#include "parsing/SampleParser.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace lumaret {

struct WebChartInfo;

enum class WebTone { Good, Bad, Idle };

// One line as the list of lines shows it. The figures are the status
// strip's captions ("Down speed: 16000 kbps"); empty ones are left out.
struct WebLineSummary {
    QString name;
    QString status;
    WebTone tone = WebTone::Idle;
    QString downspeed, upspeed, downMargin, upMargin, uptime;
    QString lastSample; // empty: none yet
    quint64 failures = 0;
};

struct WebLineDetail {
    WebLineSummary summary;
    QStringList figures; // the rest of the strip: interleave, system uptime
    std::vector<StatsCells> stats;
    QStringList lastEvents; // newest last
    std::vector<const WebChartInfo*> charts;
    int hours = 24;
    // Counts the line's samples: part of each picture's address, so that a
    // browser asks again after a new sample.
    quint64 version = 0;
};

// Seconds between the optional script's refreshes (0: none).
QByteArray webIndexPage(const std::vector<WebLineSummary>& lines, const QString& now, int refreshSeconds);
QByteArray webLinePage(const WebLineDetail& line, const QString& now, int refreshSeconds);
// A short page for a refusal or a missing page.
QByteArray webMessagePage(const QString& title, const QString& text);
QByteArray webStyleSheet();
QByteArray webRefreshScript();

QString htmlEscaped(const QString& text);
// A line's name as one path segment of its address.
QString webLinePath(const QString& lineName);

} // namespace lumaret
