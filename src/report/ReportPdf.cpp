// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportPdf.h"

#include "core/SaveFile.h"
#include "report/ReportText.h"
#include "update/Version.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace lumaret {

namespace {

// A device unit is a pixel of a 96 dpi screen: the charts' fonts and pens,
// made for the screen, then come out on paper at the size they have there.
constexpr int kResolution = 96;
// The margin applies to all four sides of an A4 portrait page, so writer.width() is 210 - 24 = 186
// mm, about 703 units at 96 dpi.
constexpr double kMarginMm = 12.0;
// This is the header band at the top of each page's printable area; the body starts 8 units below
// it.
constexpr double kHeaderHeight = 22.0;
// This is the footer band at the bottom; the body ends 4 units above it.
constexpr double kFooterHeight = 20.0;
// The colour of the summary's plain-words lines and of the bullets that repeat them.
const QColor kWordsColour(150, 20, 20);

// Uses the default family; the size is in points, so it scales with the writer's resolution.
QFont font(double points, bool bold = false, bool italic = false)
{
    QFont f;
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Lays out and draws the pages. The document is run twice: first without a
// painter, to count the pages every footer names, then drawing.
class Pages {
public:
    // pageTotal is the count from the counting pass, and 0 during that pass since nothing is drawn
    // then; the first page is decorated at once.
    Pages(QPdfWriter& writer, QPainter* painter, const ReportData& data, int pageTotal)
        : writer_(writer), p_(painter), data_(data), total_(pageTotal)
    {
        // Width and height are in device units inside the margins, read once so both passes lay
        // out against the same page.
        width_ = writer.width();
        height_ = writer.height();
        // With the constants, top_ is 30 and bottom_ is height minus 24.
        top_ = kHeaderHeight + 8.0;
        bottom_ = height_ - kFooterHeight - 4.0;
        y_ = top_;
        page_ = 1;
        decorate();
    }

    // After a whole run this is the number of pages opened, which the counting pass hands on as
    // the total for the drawing pass.
    int pages() const { return page_; }
    double width() const { return width_; }
    double y() const { return y_; }
    double room() const { return bottom_ - y_; }
    bool drawing() const { return p_ != nullptr; }
    QPainter* painter() const { return p_; }

    // Only the drawing pass asks the writer for a page; the counting pass just advances the
    // number, so both passes break at the same places.
    void newPage()
    {
        if (p_ != nullptr) {
            writer_.newPage();
        }
        ++page_;
        y_ = top_;
        decorate();
    }
    // A new page unless this one still has `height` free (or is empty).
    void need(double height)
    {
        // The y_ > top_ test keeps a block taller than a whole page from opening page after page:
        // on an empty page it is drawn anyway and runs past bottom_.
        if (y_ + height > bottom_ && y_ > top_) {
            newPage();
        }
    }
    // Moves down without checking room; the next need() or paragraph() decides on a page break.
    void skip(double height) { y_ += height; }

    double heightOf(const QFont& f, double w, const QString& text) const
    {
        // Measuring on the writer itself gives the same 96 dpi metrics in both passes, so page
        // breaks match.
        const QFontMetricsF fm(f, &writer_);
        // The 1e6-tall rectangle leaves the height unbounded; only the width w makes the text
        // wrap.
        return fm.boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, text).height();
    }
    // Wrapped text at x, w wide, at the current line; returns its height.
    double textAt(double x, double w, const QFont& f, const QString& text, const QColor& colour = Qt::black)
    {
        const double h = heightOf(f, w, text);
        // In the counting pass the text is only measured.
        if (p_ != nullptr) {
            p_->setFont(f);
            p_->setPen(colour);
            p_->drawText(QRectF(x, y_, w, h), Qt::TextWordWrap, text);
        }
        return h;
    }
    // A paragraph over the whole width, moved to a new page when it does
    // not fit.
    void paragraph(const QFont& f, const QString& text, double after = 4.0, double indent = 0.0,
                   const QColor& colour = Qt::black)
    {
        // The text is measured at the width it is drawn at, after the indent, so the page check
        // and the drawn height agree.
        need(heightOf(f, width_ - indent, text));
        y_ += textAt(indent, width_ - indent, f, text, colour) + after;
    }

private:
    // Header and footer sit in the bands outside top_ to bottom_; "Page n of total" needs the
    // total from the counting pass, so nothing is drawn when there is no painter.
    void decorate()
    {
        if (p_ == nullptr) {
            return;
        }
        const ReportHeader& h = data_.header;
        // save and restore keep the grey pen and small font from leaking into the body text.
        p_->save();
        p_->setPen(QColor(90, 90, 90));
        p_->setFont(font(8));
        const QString left =
            QStringLiteral("DSL line report: ") +
            (h.routerAddress.isEmpty() ? QStringLiteral("router not known") : h.routerAddress);
        const QString right =
            formatDateTime(h.span.from) + QStringLiteral(" to ") + formatDateTime(h.span.to);
        p_->drawText(QRectF(0, 0, width_, kHeaderHeight - 6), Qt::AlignLeft | Qt::AlignBottom, left);
        p_->drawText(QRectF(0, 0, width_, kHeaderHeight - 6), Qt::AlignRight | Qt::AlignBottom, right);
        p_->drawLine(QPointF(0, kHeaderHeight - 2), QPointF(width_, kHeaderHeight - 2));
        // The footer rule sits 2 units into the footer band, with its two texts below it.
        const double footer = height_ - kFooterHeight + 2;
        p_->drawLine(QPointF(0, footer), QPointF(width_, footer));
        p_->drawText(QRectF(0, footer + 2, width_, kFooterHeight - 4), Qt::AlignLeft | Qt::AlignVCenter,
                     h.program + QStringLiteral(", recording %1").arg(h.recordingId));
        p_->drawText(QRectF(0, footer + 2, width_, kFooterHeight - 4), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Page %1 of %2").arg(page_).arg(total_));
        p_->restore();
    }

    QPdfWriter& writer_;
    QPainter* p_;
    const ReportData& data_;
    int total_;
    double width_ = 0.0;
    double height_ = 0.0;
    double top_ = 0.0;
    double bottom_ = 0.0;
    double y_ = 0.0;
    int page_ = 1;
};

// Lays out the title, the header's label and value rows, any span notes, the summary table, and
// the plain-words section with the sources of its rules of thumb.
void summaryPages(Pages& pg, const ReportData& data)
{
    const double w = pg.width();
    pg.paragraph(font(17, true), QStringLiteral("DSL line report"), 8.0);
    const QFont label = font(9, true);
    const QFont value = font(9);
    constexpr double kLabelWidth = 130.0;
    for (const auto& [name, text] : reportHeaderLines(data.header)) {
        // A label and value row is as tall as its taller cell, so a wrapped value pushes the next
        // row down.
        const double h =
            std::max(pg.heightOf(label, kLabelWidth, name), pg.heightOf(value, w - kLabelWidth, text));
        pg.need(h);
        pg.textAt(0, kLabelWidth, label, name);
        pg.textAt(kLabelWidth, w - kLabelWidth, value, text);
        pg.skip(h + 2.0);
    }
    for (const QString& note : data.header.span.notes) {
        pg.paragraph(font(9, false, true), QStringLiteral("Note: ") + note, 2.0);
    }
    pg.skip(8.0);

    pg.paragraph(font(12, true), QStringLiteral("Summary"), 4.0);
    const std::vector<SummaryLine> lines = summaryLines(data.summary, data.header.span);
    // The label column takes 42% and the rest is split between down and up: at width 703, c1 is
    // about 295 and c2 about 204, each cell ending 6 units before the next column.
    const double c1 = w * 0.42;
    const double c2 = (w - c1) / 2.0;
    // When both is false the single value spans the two value columns (2 * c2 - 6) and c is
    // ignored; a light rule is drawn 1.5 units below the row before moving on by h + 3.
    auto row = [&](const QString& a, const QString& b, const QString& c, bool both, const QFont& f) {
        const double h = std::max({pg.heightOf(f, c1 - 6, a), pg.heightOf(f, both ? c2 - 6 : 2 * c2 - 6, b),
                                   both ? pg.heightOf(f, c2 - 6, c) : 0.0});
        // The page check comes before the rule is drawn, so the rule and its row land on the same
        // page.
        pg.need(h + 3);
        if (QPainter* p = pg.painter()) {
            p->setPen(QColor(200, 200, 200));
            p->drawLine(QPointF(0, pg.y() + h + 1.5), QPointF(w, pg.y() + h + 1.5));
        }
        pg.textAt(0, c1 - 6, f, a);
        pg.textAt(c1, both ? c2 - 6 : 2 * c2 - 6, f, b);
        if (both) {
            pg.textAt(c1 + c2, c2 - 6, f, c);
        }
        pg.skip(h + 3);
    };
    row(QStringLiteral("Figure"), QStringLiteral("Downstream"), QStringLiteral("Upstream"), true,
        font(9, true));
    for (const SummaryLine& l : lines) {
        row(l.label, l.down, l.up, l.both(), font(9));
        // A line's words follow its row, indented 14 units in italic.
        if (!l.words.isEmpty()) {
            pg.paragraph(font(9, false, true), l.words, 3.0, 14.0, kWordsColour);
        }
    }

    // The section appears only when rulesOfThumbUsed finds any rules in the lines; the words are
    // then repeated as bullets, followed by the rules' sources.
    const QStringList rules = rulesOfThumbUsed(lines);
    if (!rules.isEmpty()) {
        pg.skip(8.0);
        pg.paragraph(font(12, true), QStringLiteral("What the figures say"), 4.0);
        for (const SummaryLine& l : lines) {
            if (!l.words.isEmpty()) {
                pg.paragraph(font(10), QStringLiteral("\u2022 ") + l.words, 3.0, 6.0, kWordsColour);
            }
        }
        pg.skip(4.0);
        pg.paragraph(font(8, false, true),
                     QLatin1String(kRulesOfThumbNote) + QStringLiteral(" Where they come from:"), 2.0);
        for (const QString& r : rules) {
            pg.paragraph(font(8, false, true), QStringLiteral("\u2013 ") + r, 1.0, 6.0);
        }
    }
}

// Each picture with its title above and a caption under it.
void picturePage(Pages& pg, const std::vector<const ReportPicture*>& pictures, const PageProgress& progress,
                 int& done, int total, bool& cancelled)
{
    // Each call starts its own page; pictures are scaled down to the page width but never
    // enlarged: a 1000-wide picture on a 703 page is drawn at 0.703.
    pg.newPage();
    for (const ReportPicture* pic : pictures) {
        pg.paragraph(font(12, true), pic->title, 4.0);
        const double scale = std::min(1.0, pg.width() / pic->size.width());
        if (QPainter* p = pg.painter()) {
            p->save();
            // With the translation and then the scale, the picture paints in its own pixel units,
            // and the clip keeps it within its size.
            p->translate(0, pg.y());
            p->scale(scale, scale);
            p->setClipRect(QRect(QPoint(0, 0), pic->size));
            // Resets the font so the picture does not inherit the title's bold 12-point font.
            p->setFont(QFont());
            {
                // Every line handed to the painter: the PDF keeps it a line.
                PainterCanvas canvas(*p, PainterCanvas::Drawing::OneByOne);
                pic->paint(canvas, pic->size);
            }
            p->restore();
        }
        // The line advances by the scaled height, so the caption sits just under the shrunk
        // picture.
        pg.skip(pic->size.height() * scale + 6.0);
        if (!pic->caption.isEmpty()) {
            pg.paragraph(font(9, false, true), pic->caption, 6.0);
        }
        pg.skip(10.0);
    }
    // Progress is reported once per picture page and only while drawing, so the counting pass
    // reports nothing; the caller checks cancelled before the next page.
    if (pg.drawing() && progress && !progress(++done, total)) {
        cancelled = true;
    }
}

void eventPages(Pages& pg, const ReportData& data)
{
    // The event log always starts a page of its own.
    pg.newPage();
    pg.paragraph(font(12, true), QStringLiteral("Event log of the span"), 6.0);
    if (data.events.empty()) {
        pg.paragraph(font(9), QStringLiteral("No events were logged in the span."));
        return;
    }
    const QFont f = font(8);
    constexpr double kTimeWidth = 135.0;
    for (const RecordingStore::EventRow& e : data.events) {
        // An event without text is shown by its code.
        const QString text = e.text.isEmpty() ? QStringLiteral("(event %1)").arg(e.code) : e.text;
        // The row height comes from the text column alone; the time column is 135 units wide.
        const double h = pg.heightOf(f, pg.width() - kTimeWidth, text);
        pg.need(h);
        pg.textAt(0, kTimeWidth, f, formatDateTime(e.time));
        pg.textAt(kTimeWidth, pg.width() - kTimeWidth, f, text);
        pg.skip(h + 1.0);
    }
}

} // namespace

std::vector<ReportPicture> reportTimePictures(const ReportData& data, ReportTimeCharts& charts,
                                              QSize chartSize)
{
    // The resync times are gathered once and handed to every chart, so each chart marks the same
    // resyncs.
    std::vector<DateTime> resyncs;
    for (const ResyncEntry& e : data.summary.resyncs) {
        resyncs.push_back(e.time);
    }
    std::vector<ReportPicture> list;
    for (int series = 0; series < kSeriesChartCount; ++series) {
        // A series with fewer than two points is skipped, so the list can be shorter than
        // kSeriesChartCount.
        if (!charts.hasData(series)) {
            continue;
        }
        const QString caption =
            resyncs.empty() ? QString()
                            : QStringLiteral("Orange lines mark the resyncs, numbered as in the summary.");
        // pictureSize gets the same resyncs flag the painter uses to decide on its captions band,
        // so the reserved size matches what is drawn.
        list.push_back({reportChartTitle(series), reportChartFileName(series), caption,
                        charts.pictureSize(chartSize, !resyncs.empty()),
                        charts.painter(series, chartSize, resyncs)});
    }
    return list;
}

// Gives up to four pictures in a fixed order; the drop pair appears only when the summary found a
// largest drop and that snapshot exists.
std::vector<ReportPicture> reportTonePictures(const ReportData& data, QSize size)
{
    const QString caption = windowCaption();
    // Recordings keep each tone's value, not the line's band plan: the bars
    // cannot be told up from down.
    const QString noBands =
        QStringLiteral("The band plan is not recorded: all tones are drawn in one colour.");
    std::vector<ReportPicture> list;
    auto at = [](const ToneSnapshot& t) { return QStringLiteral(" at ") + formatDateTime(t.time); };
    if (data.latestBits) {
        list.push_back({QStringLiteral("Bitloading, latest") + at(*data.latestBits),
                        QStringLiteral("bitloading-latest.png"), noBands, size,
                        bitsPicturePainter(*data.latestBits, caption)});
    }
    if (data.latestSnr) {
        // The curve chart gives a tone a fifth of a pixel at most: a line of
        // 4096 tones needs more than a page's width, and is shrunk to fit.
        const QSize wide(std::max(size.width(), snrPictureWidth(*data.latestSnr)), size.height());
        list.push_back({QStringLiteral("SNR per tone, latest") + at(*data.latestSnr),
                        QStringLiteral("snr-latest.png"), QString(), wide,
                        snrPicturePainter(*data.latestSnr, caption)});
    }
    if (data.summary.largestDrop && data.bitsBeforeDrop) {
        list.push_back(
            {QStringLiteral("Bitloading before the largest downstream rate drop") + at(*data.bitsBeforeDrop),
             QStringLiteral("bitloading-before-drop.png"), QString(), size,
             bitsPicturePainter(*data.bitsBeforeDrop, caption)});
    }
    if (data.summary.largestDrop && data.bitsAfterDrop) {
        const RateDrop& d = *data.summary.largestDrop;
        list.push_back({QStringLiteral("Bitloading after the drop") + at(*data.bitsAfterDrop),
                        QStringLiteral("bitloading-after-drop.png"),
                        QStringLiteral("Downstream %1 \u2192 %2 kbps at %3.")
                            .arg(std::lround(d.before.down))
                            .arg(std::lround(d.after.down))
                            .arg(formatDateTime(d.time)),
                        size, bitsPicturePainter(*data.bitsAfterDrop, caption)});
    }
    return list;
}

QString writeReportPdf(const ReportData& data, ReportTimeCharts& charts, const QString& path,
                       const PageProgress& progress)
{
    // QSaveFile creates or replaces path only on commit, so a cancelled or failed PDF leaves
    // whatever was there before.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
    }
    QPdfWriter writer(&file);
    // At 96 dpi a device unit is a screen pixel, matching the charts' own units.
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
    writer.setTitle(QStringLiteral("DSL line report"));
    writer.setCreator(data.header.program);

    // The width is read after the page layout is set, so it is the printable width inside the
    // margins.
    const int width = writer.width();
    // Time charts are made at the page width, so they are drawn unscaled; the tone pictures are
    // 400 units tall.
    const std::vector<ReportPicture> time = reportTimePictures(data, charts, QSize(width, 600));
    const std::vector<ReportPicture> tones = reportTonePictures(data, QSize(width, 400));
    // Each time chart gets a page of its own, and tone pictures go two to a page: three tone
    // pictures give two pages, the last holding one.
    std::vector<std::vector<const ReportPicture*>> picturePages;
    for (const ReportPicture& p : time) {
        picturePages.push_back({&p});
    }
    for (std::size_t i = 0; i < tones.size(); i += 2) {
        picturePages.push_back({&tones[i]});
        if (i + 1 < tones.size()) {
            picturePages.back().push_back(&tones[i + 1]);
        }
    }

    // The lambda runs twice over the same steps, so the counting pass and the drawing pass break
    // pages alike; cancelled stays false in the counting pass because progress is called only
    // while drawing.
    auto document = [&](QPainter* painter, int total, bool& cancelled) {
        Pages pg(writer, painter, data, total);
        summaryPages(pg, data);
        int done = 0;
        for (const auto& pictures : picturePages) {
            if (cancelled) {
                break;
            }
            picturePage(pg, pictures, progress, done, static_cast<int>(picturePages.size()), cancelled);
        }
        eventPages(pg, data);
        return pg.pages();
    };
    bool cancelled = false;
    // The counting pass needs no painter; its page count becomes every footer's total.
    const int total = document(nullptr, 0, cancelled);
    QPainter painter;
    // Beginning the painter on the writer opens the first page; on failure the temporary file is
    // dropped.
    if (!painter.begin(&writer)) {
        file.cancelWriting();
        return QStringLiteral("%1 cannot be written: the PDF could not be begun").arg(path);
    }
    document(&painter, total, cancelled);
    // Ending the painter finishes the PDF into the save file before it is either discarded or
    // committed.
    painter.end();
    if (cancelled) {
        file.cancelWriting();
        return QStringLiteral("the report was cancelled");
    }
    // Only this commit puts the PDF at path.
    if (!commitWhole(file)) {
        return QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
    }
    return QString();
}

} // namespace lumaret
