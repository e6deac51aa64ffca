// SPDX-License-Identifier: GPL-3.0-or-later
#include "charts/ToneHistoryModel.h"

#include "charts/ToneChartInstances.h"

#include <algorithm>
#include <cmath>

namespace lumaret {

QString toneHistoryReadOut(const ToneHistoryCell& cell)
{
    // Bits and SNR each fall back to their own "not recorded" text.
    const QString bits =
        cell.bits ? QStringLiteral("%1 bits").arg(*cell.bits) : QStringLiteral("bits not recorded");
    const QString snr = cell.snr ? QStringLiteral("SNR %1 dB").arg(readOutNumber(*cell.snr))
                                 : QStringLiteral("SNR not recorded");
    // Time, bits and SNR go in through one multi-argument arg call, which fills %2 to %4 in a
    // single pass, so a '%' inside an earlier text is not taken as a placeholder.
    return QStringLiteral("Tone %1 at %2: %3, %4")
        .arg(cell.tone)
        .arg(formatDateTime(cell.pictureTime), bits, snr);
}

ToneHistoryModel::ToneHistoryModel() = default;

void ToneHistoryModel::setHistory(std::shared_ptr<const ToneHistory> history)
{
    // first is taken before the assignment, so the page length is chosen only when the model gets
    // its first non-null history; later histories keep the page length.
    const bool first = !history_;
    history_ = std::move(history);
    if (history_ && first) {
        // The whole span at a glance: the shortest page that holds it.
        const double hours = (historyEnd() - historyStart()) * 24.0;
        // Picks the shortest page step at least as long as the span, or the longest step when none
        // is.
        pageHours_ = kPageHours.back();
        for (int h : kPageHours) {
            if (h >= hours) {
                pageHours_ = h;
                break;
            }
        }
        following_ = true;
    }
    // Every new history moves a following view to its newest page; any other view has its old
    // start pulled back inside the new range.
    pageStart_ = following_ ? newestStart(pageHours_) : clampedStart(pageStart_, pageHours_);
    requestRepaint();
}

bool ToneHistoryModel::setBands(const ToneBands& bands)
{
    const bool changed = bands.up != bands_.up || bands.down != bands_.down;
    bands_ = bands;
    return repaintIf(changed);
}

int ToneHistoryModel::toneCount() const
{
    int n = lastTone_ + 1;
    if (history_) {
        n = std::max({n, history_->bits.toneCount(), history_->snr.toneCount()});
    }
    // Never below 1, so grids and count vectors always have at least one tone column.
    return std::max(1, n);
}

const ToneSeries* ToneHistoryModel::shownSeries() const
{
    return history_ ? &history_->series(kind_) : nullptr;
}

DateTime ToneHistoryModel::historyStart() const
{
    if (!history_) {
        return pageStart_;
    }
    DateTime start = history_->from;
    for (const ToneSeries* s : {&history_->bits, &history_->snr}) {
        if (!s->empty()) {
            start = std::min(start, s->time(0));
        }
    }
    return start;
}

DateTime ToneHistoryModel::historyEnd() const
{
    if (!history_) {
        return pageEnd();
    }
    DateTime end = history_->to;
    for (const ToneSeries* s : {&history_->bits, &history_->snr}) {
        if (!s->empty()) {
            end = std::max(end, s->times().back());
        }
    }
    return end;
}

DateTime ToneHistoryModel::newestStart(int hours) const
{
    // The newest moment stays at the top; a page longer than the history
    // shows the time before it empty.
    return historyEnd() - hours * kOneHour;
}

DateTime ToneHistoryModel::clampedStart(DateTime start, int hours) const
{
    const DateTime newest = newestStart(hours);
    if (!std::isfinite(start)) {
        return newest;
    }
    // Taking the lower bound as min(historyStart, newest) keeps std::clamp's low bound no greater
    // than its high one when the page is longer than the history; a NaN or infinite start lands on
    // the newest page.
    return std::clamp(start, std::min(historyStart(), newest), newest);
}

bool ToneHistoryModel::setPage(DateTime start, int hours)
{
    if (!history_) {
        return false;
    }
    // Lengths are held to the first and last entries of kPageHours, which zoom's upper_bound also
    // treats as ascending.
    hours = std::clamp(hours, kPageHours.front(), kPageHours.back());
    const DateTime next = clampedStart(start, hours);
    // Reaching the newest page follows the pictures again.
    following_ = next >= newestStart(hours);
    if (next == pageStart_ && hours == pageHours_) {
        return false;
    }
    pageStart_ = next;
    pageHours_ = hours;
    requestRepaint();
    return true;
}

bool ToneHistoryModel::scrollStep(int direction)
{
    if (direction == 0) {
        return false;
    }
    // One scroll step is a fiftieth of the page; a positive direction moves the page towards older
    // pictures.
    return setPage(pageStart_ - direction * pageDays() / 50.0, pageHours_);
}

bool ToneHistoryModel::pageStep(int direction)
{
    if (direction == 0) {
        return false;
    }
    return setPage(pageStart_ - direction * pageDays(), pageHours_);
}

bool ToneHistoryModel::jump(bool toOldest)
{
    const DateTime newest = newestStart(pageHours_);
    return setPage(toOldest ? std::min(historyStart(), newest) : newest, pageHours_);
}

bool ToneHistoryModel::pan(int dy)
{
    // Pixels become time through the plot height, floored at 1 so an empty plotRect_ gives no
    // division by zero; a positive dy shows later times.
    const int height = std::max(1, plotRect_.height());
    return setPage(pageStart_ + dy * pageDays() / height, pageHours_);
}

bool ToneHistoryModel::zoom(int direction, std::optional<int> y)
{
    int next = pageHours_;
    if (direction > 0) {
        // The longest step shorter than now.
        for (int h : kPageHours) {
            if (h < pageHours_) {
                next = h;
            }
        }
    } else if (direction < 0) {
        const auto longer = std::upper_bound(kPageHours.begin(), kPageHours.end(), pageHours_);
        next = longer != kPageHours.end() ? *longer : pageHours_;
    }
    if (next == pageHours_) {
        return false;
    }
    // The moment at the cursor's height stays put: on a 24-hour page ending at 12:00 with the
    // cursor halfway, the anchor is 00:00, and the new 12-hour page ends at 06:00, leaving 00:00
    // halfway again. With no cursor, a following view stays on the newest page and any other view
    // keeps its centre.
    double fromTop = 0.5;
    if (y) {
        fromTop = std::clamp((*y - plotRect_.top()) / static_cast<double>(std::max(1, plotRect_.height())),
                             0.0, 1.0);
    } else if (following_) {
        return setPage(newestStart(next), next);
    }
    const DateTime anchor = pageEnd() - fromTop * pageDays();
    const DateTime end = anchor + fromTop * next * kOneHour;
    return setPage(end - next * kOneHour, next);
}

ToneViewGrid ToneHistoryModel::grid(QSize size) const
{
    ToneViewGrid g;
    g.bottom = pageStart_;
    g.top = pageEnd();
    g.toneCount = toneCount();
    if (history_) {
        // known is set only when a history exists.
        g.known = historyEnd();
    }
    g.width = std::max(1, size.width());
    g.height = std::max(1, size.height());
    return g;
}

std::optional<ToneHistoryCell> ToneHistoryModel::cellAt(int x, int y) const
{
    const ToneSeries* shown = shownSeries();
    if (!shown || !plotRect_.contains(x, y)) {
        return std::nullopt;
    }
    const auto hit = shownTone(*shown, grid(plotRect_.size()), x - plotRect_.left(), y - plotRect_.top());
    if (!hit) {
        return std::nullopt;
    }
    ToneHistoryCell cell;
    cell.tone = hit->tone;
    cell.pictureTime = shown->time(hit->row);
    // Bits and SNR are each looked up in their own series at the shown picture's time, since each
    // series is indexed by its own pictures.
    const auto bitsValue = history_->bits.value(history_->bits.pictureAt(cell.pictureTime), cell.tone);
    if (bitsValue) {
        cell.bits = static_cast<int>(*bitsValue);
    }
    cell.snr = history_->snr.value(history_->snr.pictureAt(cell.pictureTime), cell.tone);
    return cell;
}

const std::vector<int>& ToneHistoryModel::changeCounts() const
{
    CountsKey key;
    key.tones = toneCount();
    if (const ToneSeries* s = shownSeries()) {
        key.history = history_.get();
        key.kind = kind_;
        // Pictures taken on the page: from its bottom edge to its top.
        key.first = s->pictureBefore(pageStart_) + 1;
        key.last = s->pictureAt(pageEnd());
    }
    // Counts are recomputed only when history, kind, picture range or tone count change; with no
    // shown series the key keeps its defaults and the counts are all zero.
    if (!(key == countsKey_) || counts_.size() != static_cast<std::size_t>(key.tones)) {
        countsKey_ = key;
        const ToneSeries* s = shownSeries();
        counts_ = s ? s->changes(key.first, key.last, key.tones)
                    : std::vector<int>(static_cast<std::size_t>(key.tones), 0);
    }
    return counts_;
}

} // namespace lumaret
