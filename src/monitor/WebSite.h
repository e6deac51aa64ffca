// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The web view of a service's lines: the list of lines at "/", each line's
// page at /line/NAME with its charts as pictures and its event log as text.
// Requests are answered from what the samples left, never waiting on a
// router. Addresses are looked up in the service's own list of lines and
// charts; nothing in one ever names a file. No page shows a router's
// address or any password.

#include "core/DateTime.h"
#include "monitor/WebCharts.h"
#include "monitor/WebLogin.h"
#include "monitor/WebPages.h"

#include <QByteArray>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace lumaret {

class Monitor;

struct WebRequest {
    // GET or HEAD; anything else is refused.
    bool readOnly = true;
    bool head = false;
    // As it came, still percent-encoded: each segment is decoded alone, so
    // that a line name may hold a slash.
    QString encodedPath;
    QUrlQuery query;
    QByteArray authorization;
};

struct WebResponse {
    int status = 200;
    QByteArray type;
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
};

// What the list and a line's page show of a line, its router's address
// taken out of every text.
WebLineSummary webSummaryOf(const QString& name, Monitor& monitor);
QString withoutRouterAddress(QString text, Monitor& monitor);

class WebSite {
public:
    struct Line {
        QString name;
        Monitor* monitor;
    };
    using Lines = std::function<std::vector<Line>()>;

    WebSite(Lines lines, WebLogin login, const Clock& clock);

    bool loginRequired() const { return login_.required(); }
    // The answer when the request may not be served (a wrong method, no or
    // a wrong login); nothing when it may.
    std::optional<WebResponse> refusal(const WebRequest& request, qint64 nowMs);
    WebResponse answer(const WebRequest& request, qint64 nowMs);

private:
    WebResponse page(const WebRequest& request);
    WebResponse linePage(const Line& line, const WebRequest& request);
    WebResponse chart(const Line& line, const QString& file, const WebRequest& request);
    std::optional<Line> lineNamed(const QString& name) const;
    int refreshSeconds(const std::vector<Line>& lines) const;

    Lines lines_;
    WebLogin login_;
    const Clock& clock_;
    WebChartCache cache_;
};

} // namespace lumaret
