// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/WebPages.h"

#include "monitor/WebCharts.h"

#include <QUrl>

namespace lumaret {

namespace {

// Builds everything up to the opening body tag. The title is escaped, and the body carries the
// refresh interval in data-refresh for refresh.js to read. A value of 0, as webMessagePage passes,
// makes the script do nothing because it stops below 5 seconds. The style sheet and the script
// come from this same site, which the Content-Security-Policy that WebSite adds allows as 'self'.
QString head(const QString& title, int refreshSeconds)
{
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<meta name=\"color-scheme\" content=\"light dark\">"
                          "<title>%1</title><link rel=\"stylesheet\" href=\"/style.css\">"
                          "<script src=\"/refresh.js\" defer></script></head>\n<body data-refresh=\"%2\">\n")
        .arg(htmlEscaped(title), QString::number(refreshSeconds));
}

// Closes the body and html that head() opened; each page builder appends it last.
const QString kFoot = QStringLiteral("</body></html>\n");

// Maps a tone to one of the class names the style sheet colours (.good, .bad, .idle). Idle breaks
// out of the switch, so it and any other value not matched get "idle".
QString toneClass(WebTone tone)
{
    switch (tone) {
    case WebTone::Good:
        return QStringLiteral("good");
    case WebTone::Bad:
        return QStringLiteral("bad");
    case WebTone::Idle:
        break;
    }
    return QStringLiteral("idle");
}

// "Down speed: 16000 kbps" as a term and its value; a caption without a
// colon is all value.
QString figure(const QString& caption, const QString& cls = {})
{
    // A blank or whitespace-only caption gives nothing, so a figure the router did not report
    // leaves no empty row in the list.
    if (caption.trimmed().isEmpty()) {
        return {};
    }
    // Only the first colon splits, and only when it is past position 0. For example, "Uptime:
    // 1:02:03" gives the term "Uptime" and the value "1:02:03". For ":x" the colon is at position
    // 0, so the term is empty and the whole caption is the value.
    const qsizetype colon = caption.indexOf(QLatin1Char(':'));
    const QString term = colon > 0 ? caption.left(colon).trimmed() : QString();
    const QString value = colon > 0 ? caption.mid(colon + 1).trimmed() : caption.trimmed();
    // The optional class (down or up) colours the value through dd.down and dd.up in the style
    // sheet. It is put in unescaped, and the callers here pass only fixed words.
    return QStringLiteral("<dt>%1</dt><dd%2>%3</dd>")
        .arg(htmlEscaped(term), cls.isEmpty() ? QString() : QStringLiteral(" class=\"%1\"").arg(cls),
             htmlEscaped(value));
}

// The five strip figures come first and vanish when empty. The last-sample and failure rows are
// always present because their captions are never blank.
QString summaryFigures(const WebLineSummary& s)
{
    QString out = figure(s.downspeed, QStringLiteral("down")) + figure(s.upspeed, QStringLiteral("up")) +
                  figure(s.downMargin, QStringLiteral("down")) + figure(s.upMargin, QStringLiteral("up")) +
                  figure(s.uptime);
    out += figure(QStringLiteral("Last sample: ") +
                  (s.lastSample.isEmpty() ? QStringLiteral("none yet") : s.lastSample));
    out += figure(QStringLiteral("Failed samples: %1").arg(s.failures));
    return out;
}

// The status text is escaped, and the tone picks the badge's colour class.
QString statusBadge(const WebLineSummary& s)
{
    return QStringLiteral("<span class=\"status %1\">%2</span>")
        .arg(toneClass(s.tone), htmlEscaped(s.status));
}

// Builds a chart picture's address. The line name is percent-encoded into one path segment, and
// "&amp;" is used because the address ends up inside an HTML attribute. For example, line "a b",
// chart "x" over time, 24 hours, 640x300, ratio 2, version 7 gives
// "/line/a%20b/chart/x.png?hours=24&amp;w=640&amp;h=300&amp;dpr=2&amp;v=7". Because v changes with
// each ended sample, a browser cannot reuse an old picture.
QString chartAddress(const QString& line, const WebChartInfo& chart, int hours, QSize size, int ratio,
                     quint64 version)
{
    QString a = QStringLiteral("/line/%1/chart/%2.png?").arg(webLinePath(line), QLatin1String(chart.name));
    if (chart.overTime) {
        a += QStringLiteral("hours=%1&amp;").arg(hours);
    }
    return a + QStringLiteral("w=%1&amp;h=%2&amp;dpr=%3&amp;v=%4")
                   .arg(size.width())
                   .arg(size.height())
                   .arg(ratio)
                   .arg(version);
}

// Lists the same size at pixel ratios 1, 2 and 3 as "ADDRESS 1x, ADDRESS 2x, ADDRESS 3x". The
// browser picks the one that fits its screen.
QString srcset(const QString& line, const WebChartInfo& chart, int hours, QSize size, quint64 version)
{
    QStringList each;
    for (int ratio = 1; ratio <= 3; ++ratio) {
        each << chartAddress(line, chart, hours, size, ratio, version) + QStringLiteral(" %1x").arg(ratio);
    }
    return each.join(QStringLiteral(", "));
}

// A phone gets a picture drawn for its width, so that the chart's text is
// as large as on the desktop rather than shrunk.
constexpr QSize kWide{640, 300};
// The narrow size is used only by the <source> whose media query matches screens up to 600px wide.
constexpr QSize kNarrow{360, 240};

// The img always declares the wide size, so the page reserves the right aspect ratio before the
// picture loads, while the CSS scales it to the column width. The alt text is the chart's escaped
// title. refresh.js matches pictures by their order on the page.
QString chartFigure(const QString& line, const WebChartInfo& chart, int hours, quint64 version)
{
    return QStringLiteral(
               "<figure><picture><source media=\"(max-width: 600px)\" srcset=\"%1\">"
               "<img src=\"%2\" srcset=\"%3\" width=\"%4\" height=\"%5\" alt=\"%6\"></picture></figure>\n")
        .arg(srcset(line, chart, hours, kNarrow, version),
             chartAddress(line, chart, hours, kWide, 1, version), srcset(line, chart, hours, kWide, version),
             QString::number(kWide.width()), QString::number(kWide.height()),
             htmlEscaped(QString::fromLatin1(chart.title)));
}

// 168 hours reads as "7 days", and any other span as hours; for example, 6 gives "6 h".
QString spanName(int hours)
{
    return hours == 168 ? QStringLiteral("7 days") : QStringLiteral("%1 h").arg(hours);
}

} // namespace

// toHtmlEscaped handles <, > , & and the double quote but leaves the single quote. Turning it into
// &#39; makes the text usable inside attributes quoted either way, as well as in element text.
QString htmlEscaped(const QString& text)
{
    QString out = text.toHtmlEscaped();
    return out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

// Percent-encoding turns "/" into %2F, so a name such as "a/b" becomes "a%2Fb" and stays a single
// segment. WebSite::page splits on "/" before it decodes.
QString webLinePath(const QString& lineName)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(lineName));
}

// Each element with both an id and data-live ("when" and "cards" here) is what refresh.js swaps
// from a freshly fetched copy of the page.
QByteArray webIndexPage(const std::vector<WebLineSummary>& lines, const QString& now, int refreshSeconds)
{
    QString html = head(QStringLiteral("DSL lines"), refreshSeconds);
    html += QStringLiteral(
                "<header><h1>DSL lines</h1><p class=\"when\" id=\"when\" data-live>At %1</p></header>\n")
                .arg(htmlEscaped(now));
    html += QStringLiteral("<main><div class=\"lines\" id=\"cards\" data-live>\n");
    for (const WebLineSummary& s : lines) {
        html +=
            QStringLiteral(
                "<section class=\"card\"><h2><a href=\"/line/%1\">%2</a> %3</h2><dl class=\"figs\">%4</dl>"
                "</section>\n")
                .arg(webLinePath(s.name), htmlEscaped(s.name), statusBadge(s), summaryFigures(s));
    }
    // This note sits inside #cards, so a live refresh replaces it once a line appears.
    if (lines.empty()) {
        html += QStringLiteral("<p>No line is being recorded.</p>\n");
    }
    html += QStringLiteral("</div></main>\n") + kFoot;
    return html.toUtf8();
}

// The page's live parts are #when, #figures, #stats and #events. Their ids must stay unique and
// present in every rendering, because refresh.js copies each one by id.
QByteArray webLinePage(const WebLineDetail& line, const QString& now, int refreshSeconds)
{
    const WebLineSummary& s = line.summary;
    QString html = head(s.name + QStringLiteral(": DSL line"), refreshSeconds);
    html += QStringLiteral("<header><p><a href=\"/\">All lines</a></p><h1>%1</h1>"
                           "<p class=\"when\" id=\"when\" data-live>At %2</p></header>\n<main>\n")
                .arg(htmlEscaped(s.name), htmlEscaped(now));

    // The extra figures (interleave, system uptime) join the same list. On wide screens the CSS
    // lays out #figures in three term-and-value pairs per row.
    QString figures = summaryFigures(s);
    for (const QString& f : line.figures) {
        figures += figure(f);
    }
    html += QStringLiteral(
                "<section class=\"card\" id=\"figures\" data-live><h2>%1</h2><dl class=\"figs\">%2</dl>"
                "</section>\n")
                .arg(statusBadge(s), figures);

    // One link per span in kWebSpans. The current span is marked aria-current, which the style
    // sheet fills with the accent colour.
    html += QStringLiteral("<nav class=\"spans\" aria-label=\"Time span\">");
    for (const int hours : kWebSpans) {
        html += QStringLiteral("<a href=\"/line/%1?hours=%2\"%3>%4</a>")
                    .arg(webLinePath(s.name), QString::number(hours),
                         hours == line.hours ? QStringLiteral(" aria-current=\"page\"") : QString(),
                         spanName(hours));
    }
    html += QStringLiteral("</nav>\n<div class=\"charts\">\n");
    // Each pointer in charts is dereferenced, so none may be null.
    for (const WebChartInfo* chart : line.charts) {
        html += chartFigure(s.name, *chart, line.hours, line.version);
    }
    html += QStringLiteral("</div>\n");

    html +=
        QStringLiteral("<section class=\"card\"><h2>Stats</h2><div class=\"scroll\" id=\"stats\" data-live>");
    if (line.stats.empty()) {
        html += QStringLiteral("<p>No sample yet.</p>");
    } else {
        html += QStringLiteral("<table class=\"stats\">");
        for (const StatsCells& c : line.stats) {
            // A row with all three cells empty is dropped rather than drawn as a blank line.
            if (c.label.isEmpty() && c.down.isEmpty() && c.up.isEmpty()) {
                continue;
            }
            // A row without a label is treated as a heading row: its down and up cells become th.
            // Because the multi-argument arg() fills %1 to %4 in one pass, escaped text that
            // happens to contain "%2" is not expanded again.
            const QString cell = c.label.isEmpty() ? QStringLiteral("th") : QStringLiteral("td");
            html += QStringLiteral("<tr><th scope=\"row\">%1</th><%4>%2</%4><%4>%3</%4></tr>")
                        .arg(htmlEscaped(c.label), htmlEscaped(c.down), htmlEscaped(c.up), cell);
        }
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("</div></section>\n");

    html += QStringLiteral(
        "<section class=\"card\"><h2>Events</h2><pre class=\"events\" id=\"events\" data-live>");
    // Each event is escaped and ends with a newline; the pre element keeps those breaks, with the
    // newest line at the bottom.
    for (const QString& e : line.lastEvents) {
        html += htmlEscaped(e) + QLatin1Char('\n');
    }
    html += QStringLiteral("</pre><p><a href=\"/line/%1/events\">The whole event log</a></p></section>\n")
                .arg(webLinePath(s.name));
    html += QStringLiteral("</main>\n") + kFoot;
    return html.toUtf8();
}

// A refresh of 0 keeps refresh.js idle on a refusal or error page.
QByteArray webMessagePage(const QString& title, const QString& text)
{
    return (head(title, 0) +
            QStringLiteral(
                "<header><h1>%1</h1></header><main><p>%2</p><p><a href=\"/\">All lines</a></p></main>\n")
                .arg(htmlEscaped(title), htmlEscaped(text)) +
            kFoot)
        .toUtf8();
}

// Colours are CSS variables that the prefers-color-scheme:dark block overrides. The figure, span
// and chart grids adapt to the width through auto-fill and a 900px breakpoint.
QByteArray webStyleSheet()
{
    // The chart colours of the program: downstream red, upstream green;
    // lighter ones on a dark page.
    return QByteArrayLiteral(
        ":root{color-scheme:light "
        "dark;--bg:#f3f5f7;--card:#fff;--text:#1b1f23;--muted:#59616a;--line:#d4dae0;"
        "--down:#c00000;--up:#007a00;--good:#17803a;--bad:#c62828;--idle:#8a6500;--accent:#0b5cad}\n"
        "@media (prefers-color-scheme:dark){:root{--bg:#14171a;--card:#1f2327;--text:#e8eaed;--muted:#a3abb3;"
        "--line:#383e45;--down:#ff7a7a;--up:#66d672;--good:#62d67e;--bad:#ff7070;--idle:#e3bb52;--accent:#"
        "80bcff}}\n"
        "*{box-sizing:border-box}\n"
        "body{margin:0;font:16px/1.45 system-ui,-apple-system,\"Segoe UI\",Roboto,\"DejaVu Sans\",sans-serif;"
        "background:var(--bg);color:var(--text)}\n"
        "header,main{max-width:1320px;margin:0 auto;padding:10px 16px}\n"
        "header p{margin:0}h1{font-size:1.45rem;margin:.15em 0}a{color:var(--accent)}\n"
        ".when{color:var(--muted);font-size:.9rem}\n"
        ".lines{display:grid;gap:12px;grid-template-columns:repeat(auto-fill,minmax(min(100%,330px),1fr))}\n"
        ".card{background:var(--card);border:1px solid var(--line);border-radius:10px;padding:12px 14px;"
        "margin:0 0 12px}\n"
        ".card h2{font-size:1.15rem;margin:0 0 8px;display:flex;flex-wrap:wrap;gap:6px "
        "10px;align-items:baseline}\n"
        ".status{font-size:.85rem;font-weight:600;padding:1px 9px;border-radius:999px;border:1px solid "
        "currentColor}\n"
        ".good{color:var(--good)}.bad{color:var(--bad)}.idle{color:var(--idle)}\n"
        "dl.figs{display:grid;grid-template-columns:max-content 1fr;gap:2px 14px;margin:0}\n"
        "dl.figs dt{color:var(--muted)}dl.figs "
        "dd{margin:0;font-variant-numeric:tabular-nums;overflow-wrap:anywhere}\n"
        "dd.down{color:var(--down);font-weight:600}dd.up{color:var(--up);font-weight:600}\n"
        "@media (min-width:900px){#figures dl.figs{grid-template-columns:repeat(3,max-content 1fr)}}\n"
        "nav.spans{display:flex;flex-wrap:wrap;gap:6px;margin:0 0 12px}\n"
        "nav.spans a{padding:4px 14px;border:1px solid var(--line);border-radius:999px;text-decoration:none;"
        "background:var(--card)}\n"
        "nav.spans a[aria-current]{background:var(--accent);border-color:var(--accent);color:var(--card)}\n"
        ".charts{display:grid;gap:12px;grid-template-columns:repeat(auto-fill,minmax(min(100%,560px),1fr));"
        "margin:0 0 12px}\n"
        "figure{margin:0}figure img{display:block;width:100%;height:auto;border:1px solid var(--line);"
        "border-radius:6px}\n"
        ".scroll{overflow-x:auto}\n"
        "table.stats{border-collapse:collapse;font-variant-numeric:tabular-nums}\n"
        "table.stats th,table.stats td{text-align:left;padding:3px 14px 3px 0;border-bottom:1px solid "
        "var(--line);"
        "white-space:nowrap}\n"
        "table.stats th[scope=row]{font-weight:normal;color:var(--muted)}\n"
        "pre.events{white-space:pre-wrap;overflow-wrap:anywhere;font-size:.85rem;margin:0}\n");
}

// Every interval, the script fetches the same address with no-store and the page's own
// credentials, so the basic login goes along. It parses the reply and copies the inner HTML of
// each data-live element by id. If the number of pictures has changed, it reloads the whole page;
// otherwise it copies only the src and srcset values that differ. A non-OK reply or a network
// error is ignored until the next tick.
QByteArray webRefreshScript()
{
    // The pages read the same without this: it brings the figures and the
    // pictures up to date after each sample without reloading the page, so
    // a picture is only swapped once its new version has loaded.
    return QByteArrayLiteral(
        "(function () {\n"
        "  var seconds = Number(document.body.getAttribute('data-refresh')) || 0;\n"
        "  if (seconds < 5 || !window.fetch || !window.DOMParser) return;\n"
        "  function update(next) {\n"
        "    document.querySelectorAll('[data-live]').forEach(function (el) {\n"
        "      var fresh = next.getElementById(el.id);\n"
        "      if (fresh) el.innerHTML = fresh.innerHTML;\n"
        "    });\n"
        "    var shown = document.querySelectorAll('picture'), fresh = next.querySelectorAll('picture');\n"
        "    if (shown.length !== fresh.length) { location.reload(); return; }\n"
        "    shown.forEach(function (p, i) {\n"
        "      var a = p.querySelectorAll('source, img'), b = fresh[i].querySelectorAll('source, img');\n"
        "      a.forEach(function (el, j) {\n"
        "        if (!b[j]) return;\n"
        "        ['srcset', 'src'].forEach(function (k) {\n"
        "          var v = b[j].getAttribute(k);\n"
        "          if (v && v !== el.getAttribute(k)) el.setAttribute(k, v);\n"
        "        });\n"
        "      });\n"
        "    });\n"
        "  }\n"
        "  setInterval(function () {\n"
        "    fetch(location.href, {cache: 'no-store', credentials: 'same-origin'})\n"
        "      .then(function (r) { return r.ok ? r.text() : null; })\n"
        "      .then(function (t) { if (t) update(new DOMParser().parseFromString(t, 'text/html')); })\n"
        "      .catch(function () {});\n"
        "  }, seconds * 1000);\n"
        "})();\n");
}

} // namespace lumaret
