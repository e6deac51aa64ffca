// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/WebSite.h"

#include "monitor/Monitor.h"

#include <QUrl>
#include <algorithm>

namespace lumaret {

namespace {

// Lines of the event log on a line's page; the whole log is a link away.
constexpr int kEventsOnPage = 30;

// Content types that state UTF-8, which is the encoding the page builders and the event log text
// produce.
const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");
const QByteArray kText = QByteArrayLiteral("text/plain; charset=utf-8");

// Every response carries Cache-Control. The default, no-store, keeps pages and refusals out of any
// cache; the style sheet and script use no-cache, and charts use a private max-age.
WebResponse respond(int status, const QByteArray& type, QByteArray body, const QByteArray& cache = "no-store")
{
    WebResponse r;
    r.status = status;
    r.type = type;
    r.body = std::move(body);
    r.headers.emplace_back(QByteArrayLiteral("Cache-Control"), cache);
    return r;
}

// An HTML message page with the given status, never stored in a cache.
WebResponse message(int status, const QString& title, const QString& text)
{
    return respond(status, kHtml, webMessagePage(title, text));
}

// Adds the counts of every failure code. For example, two codes with counts 2 and 3 give 5.
quint64 failureCount(const LineMetrics& m)
{
    quint64 n = 0;
    for (const auto& [code, count] : m.failures) {
        n += count;
    }
    return n;
}

// Every sample that ended, good or not: a picture's address changes with it.
quint64 samplesEnded(const LineMetrics& m)
{
    // Grows by one for each sample that ends, succeeded or failed. This makes it usable as the v=
    // part of a chart address and as part of the cache key.
    return m.samples + failureCount(m);
}

} // namespace

// Each configured router address, trimmed, is replaced with "(router)" wherever it appears,
// ignoring case. An empty setting is skipped.
QString withoutRouterAddress(QString text, Monitor& monitor)
{
    const AppSettings& s = monitor.settings();
    for (const QString& address : {s.login.ipAddress.trimmed(), s.special.ipAddress.trimmed()}) {
        if (!address.isEmpty()) {
            text.replace(address, QStringLiteral("(router)"), Qt::CaseInsensitive);
        }
    }
    return text;
}

// The status is chosen in a fixed order. A failure label wins (Bad), then not recording (Idle,
// with the recording label or "Not recording"), then showtime false (Bad) or true (Good). When
// showtime is neither, no sample has come yet and the tone stays Idle. Only the failure label
// passes through withoutRouterAddress.
WebLineSummary webSummaryOf(const QString& name, Monitor& monitor)
{
    WebLineSummary s;
    s.name = name;
    const LineMetrics& m = monitor.metrics();
    if (!monitor.failedLabel().isEmpty()) {
        s.status = withoutRouterAddress(monitor.failedLabel(), monitor);
        s.tone = WebTone::Bad;
    } else if (!monitor.cycle().recording()) {
        s.status =
            monitor.recordingLabel().isEmpty() ? QStringLiteral("Not recording") : monitor.recordingLabel();
        s.tone = WebTone::Idle;
    } else if (m.showtime == false) {
        s.status = QStringLiteral("Line down");
        s.tone = WebTone::Bad;
    } else if (m.showtime == true) {
        s.status = QStringLiteral("Line up");
        s.tone = WebTone::Good;
    } else {
        s.status = QStringLiteral("Waiting for the first sample");
    }
    const LineFigures& f = monitor.figures();
    s.downspeed = f.downspeed;
    s.upspeed = f.upspeed;
    s.downMargin = f.downSnrMargin;
    s.upMargin = f.upSnrMargin;
    s.uptime = f.uptime;
    // A zero time means no figures have been read yet, so lastSample stays empty and the page
    // shows "none yet".
    if (monitor.figuresTime() > 0) {
        s.lastSample = formatDateTime(monitor.figuresTime());
    }
    s.failures = failureCount(m);
    return s;
}

// lines is called on each request, so the site always serves the current set of lines.
WebSite::WebSite(Lines lines, WebLogin login, const Clock& clock)
    : lines_(std::move(lines)), login_(std::move(login)), clock_(clock)
{
}

// The method is checked before the login, so a POST gets 405 without a costly check and without
// counting as a failed try. With no name or hash set, every read is let through. Retry-After 1
// matches the one-second window of WebLogin's failure count. A refusal gets 401 with a Basic
// challenge whose UTF-8 charset matches how WebLogin decodes the name and password.
std::optional<WebResponse> WebSite::refusal(const WebRequest& request, qint64 nowMs)
{
    if (!request.readOnly) {
        WebResponse r = respond(405, kText, "Only GET and HEAD are served.\n");
        r.headers.emplace_back(QByteArrayLiteral("Allow"), QByteArrayLiteral("GET, HEAD"));
        return r;
    }
    if (!login_.required()) {
        return std::nullopt;
    }
    switch (login_.check(request.authorization, nowMs)) {
    case WebLogin::Answer::Accepted:
        return std::nullopt;
    case WebLogin::Answer::TooManyTries: {
        WebResponse r = message(429, QStringLiteral("Too many tries"),
                                QStringLiteral("Too many wrong logins: wait a moment and try again."));
        r.headers.emplace_back(QByteArrayLiteral("Retry-After"), QByteArrayLiteral("1"));
        return r;
    }
    case WebLogin::Answer::Refused:
        break;
    }
    WebResponse r =
        message(401, QStringLiteral("Login needed"), QStringLiteral("These lines need a name and password."));
    r.headers.emplace_back(QByteArrayLiteral("WWW-Authenticate"),
                           QByteArrayLiteral("Basic realm=\"lumaret\", charset=\"UTF-8\""));
    return r;
}

// The security headers are added after routing, so refusals and errors carry them too. For HEAD,
// the full response is built and then its body is dropped, so the headers match those of a GET.
WebResponse WebSite::answer(const WebRequest& request, qint64 nowMs)
{
    WebResponse r;
    if (auto refused = refusal(request, nowMs)) {
        r = std::move(*refused);
    } else {
        r = page(request);
    }
    // The pages need nothing from elsewhere: a page that did (an injected
    // script, a picture from outside) would be refused by the browser.
    r.headers.emplace_back(
        QByteArrayLiteral("Content-Security-Policy"),
        QByteArrayLiteral("default-src 'none'; img-src 'self'; style-src 'self'; script-src "
                          "'self'; connect-src 'self'; base-uri 'none'; form-action 'none'; "
                          "frame-ancestors 'none'"));
    r.headers.emplace_back(QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff"));
    r.headers.emplace_back(QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer"));
    if (request.head) {
        r.body.clear();
    }
    return r;
}

// Finds the first line whose name equals the decoded segment exactly, in the current list, and
// returns a copy of it.
std::optional<WebSite::Line> WebSite::lineNamed(const QString& name) const
{
    for (const Line& l : lines_()) {
        if (l.name == name) {
            return l;
        }
    }
    return std::nullopt;
}

// sampleInterval is in milliseconds. For example, lines at 30000 and 2000 ms give 30 and max(5, 2)
// = 5, so the result is 5. With no lines the loop leaves 0 and the final max turns it into 5.
int WebSite::refreshSeconds(const std::vector<Line>& lines) const
{
    // As often as the quickest line samples, never more than every five
    // seconds.
    int seconds = 0;
    for (const Line& l : lines) {
        const int s = std::max(5, l.monitor->settings().graphs.sampleInterval / 1000);
        seconds = seconds == 0 ? s : std::min(seconds, s);
    }
    return std::max(seconds, 5);
}

// Routes on the raw path. "/" becomes {""} for the list of lines, "/style.css" becomes
// {"style.css"}, and "/line/NAME", "/line/NAME/events" and "/line/NAME/chart/FILE" lead to one
// line's resources. Any other shape, including a trailing slash, gives 404.
WebResponse WebSite::page(const WebRequest& request)
{
    QStringList parts = request.encodedPath.split(QLatin1Char('/'));
    // "/line/a" splits to "", "line", "a": the leading empty one goes.
    if (!parts.isEmpty() && parts.first().isEmpty()) {
        parts.removeFirst();
    }
    // Each segment is decoded only after splitting, so a %2F inside a line name stays part of that
    // name.
    for (QString& p : parts) {
        p = QUrl::fromPercentEncoding(p.toLatin1());
    }
    const QString now = formatDateTime(clock_.now());
    if (parts == QStringList{QString()}) {
        const std::vector<Line> lines = lines_();
        std::vector<WebLineSummary> summaries;
        for (const Line& l : lines) {
            summaries.push_back(webSummaryOf(l.name, *l.monitor));
        }
        return respond(200, kHtml, webIndexPage(summaries, now, refreshSeconds(lines)));
    }
    if (parts == QStringList{QStringLiteral("style.css")}) {
        return respond(200, QByteArrayLiteral("text/css; charset=utf-8"), webStyleSheet(), "no-cache");
    }
    if (parts == QStringList{QStringLiteral("refresh.js")}) {
        return respond(200, QByteArrayLiteral("text/javascript; charset=utf-8"), webRefreshScript(),
                       "no-cache");
    }
    if (parts.size() >= 2 && parts[0] == QLatin1String("line")) {
        if (const auto line = lineNamed(parts[1])) {
            if (parts.size() == 2) {
                return linePage(*line, request);
            }
            if (parts.size() == 3 && parts[2] == QLatin1String("events")) {
                QByteArray text;
                // The whole event log is sent as plain text, one line each, with the router
                // addresses hidden as on the page.
                for (const QString& e : line->monitor->eventLog().lines()) {
                    text += withoutRouterAddress(e, *line->monitor).toUtf8() + '\n';
                }
                return respond(200, kText, text);
            }
            if (parts.size() == 4 && parts[2] == QLatin1String("chart")) {
                return chart(*line, parts[3], request);
            }
        }
    }
    return message(404, QStringLiteral("Not found"), QStringLiteral("There is no such page here."));
}

WebResponse WebSite::linePage(const Line& line, const WebRequest& request)
{
    Monitor& m = *line.monitor;
    WebLineDetail d;
    d.summary = webSummaryOf(line.name, m);
    // Without an hours query the default span is used. A value that is not an integer or not one
    // of the spans gets 400.
    d.hours = kWebDefaultSpan;
    if (request.query.hasQueryItem(QStringLiteral("hours"))) {
        bool ok = false;
        d.hours = request.query.queryItemValue(QStringLiteral("hours")).toInt(&ok);
        if (!ok || !isWebSpan(d.hours)) {
            return message(400, QStringLiteral("Not a span"),
                           QStringLiteral("The span is 1, 6, 24 or 168 hours."));
        }
    }
    for (const QString& f : {m.figures().interleave, m.figures().sysUptime}) {
        if (!f.isEmpty()) {
            d.figures << f;
        }
    }
    d.stats = statsPageCells(m.views().statsText);
    const QStringList& events = m.eventLog().lines();
    // Takes only the last kEventsOnPage lines. For example, 100 lines start at index 70, and 10
    // lines start at 0.
    for (qsizetype i = std::max<qsizetype>(0, events.size() - kEventsOnPage); i < events.size(); ++i) {
        d.lastEvents << withoutRouterAddress(events[i], m);
    }
    for (const WebChartInfo& c : webCharts()) {
        if (webChartShown(m, c.kind)) {
            d.charts.push_back(&c);
        }
    }
    // The version goes into each chart address, so every ended sample makes the browser ask for
    // new pictures.
    d.version = samplesEnded(m.metrics());
    // The refresh interval here follows this line's own sample interval only.
    return respond(200, kHtml, webLinePage(d, formatDateTime(clock_.now()), refreshSeconds({line})));
}

WebResponse WebSite::chart(const Line& line, const QString& file, const WebRequest& request)
{
    // The file must end in ".png", and its name without that suffix must be a known chart that
    // this line shows; anything else is 404.
    const WebChartInfo* info =
        file.endsWith(QLatin1String(".png")) ? webChartNamed(file.chopped(4)) : nullptr;
    if (info == nullptr || !webChartShown(*line.monitor, info->kind)) {
        return message(404, QStringLiteral("Not found"), QStringLiteral("This line has no such chart."));
    }
    QString why;
    // readWebChartAsk checks the query for this kind of chart. On failure, its reason is sent back
    // as a plain-text 400.
    const auto ask = readWebChartAsk(info->kind, request.query, &why);
    if (!ask) {
        return respond(400, kText, why.toUtf8() + '\n');
    }
    Monitor& m = *line.monitor;
    const quint64 version = samplesEnded(m.metrics());
    // The key joins the fields with the unit separator \x1f. Charts not drawn over time use 0 for
    // hours, so a stray hours query cannot make a second copy. The version makes each ended sample
    // start a new entry.
    const QString key =
        QStringLiteral("%1\x1f%2\x1f%3\x1f%4x%5@%6\x1f%7")
            .arg(line.name, QLatin1String(info->name), QString::number(info->overTime ? ask->hours : 0),
                 QString::number(ask->size.width()), QString::number(ask->size.height()),
                 QString::number(ask->ratio), QString::number(version));
    const DateTime now = clock_.now();
    // HEAD answers the same headers without drawing.
    QByteArray png =
        request.head ? QByteArray() : cache_.get(key, [&] { return renderWebChart(m, *ask, now); });
    // The pictures can be cached privately for ten minutes because a new sample changes their
    // address through v=.
    return respond(200, QByteArrayLiteral("image/png"), std::move(png), "private, max-age=600");
}

} // namespace lumaret
