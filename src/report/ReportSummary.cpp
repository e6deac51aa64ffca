// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportSummary.h"

#include "sampling/EventLog.h"
#include "sampling/Exchange.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace lumaret {

namespace {

std::optional<FigureStats> statsOf(std::vector<float> values)
{
    if (values.empty()) {
        return std::nullopt;
    }
    std::sort(values.begin(), values.end());
    FigureStats s;
    s.count = static_cast<int>(values.size());
    s.min = values.front();
    s.max = values.back();
    const std::size_t mid = values.size() / 2;
    s.median = values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0F;
    return s;
}

// The whole seconds the router's counters rose over, as the statistics
// reader took them to make a per-minute figure (60 / seconds, or the rise
// itself under a second).
double counterSeconds(DateTime previous, DateTime now)
{
    const double secs =
        std::floor(std::nearbyint(std::fabs(now - previous) * kSecondsPerDay * 1000.0) / 1000.0);
    return secs >= 1.0 ? secs : 60.0;
}

std::vector<FailureCause> causesOf(const std::map<int, int>& counts)
{
    const SystemClock clock;
    const EventLog log(clock);
    std::vector<FailureCause> list;
    for (const auto& [code, count] : counts) {
        list.push_back({code, log.message(code), count});
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const FailureCause& a, const FailureCause& b) { return a.count > b.count; });
    return list;
}

// What a moment tells about the line: a reading (the line was up), the
// router saying there is no DSL connection, or a sample that failed for
// another reason (nothing known).
enum class Seen { Up, Down, Unknown };
struct Observation {
    DateTime time;
    Seen seen;
};

} // namespace

bool isFailedSampleCode(int code)
{
    switch (code) {
    case rcBusy:
    case rcNoShowtime:
    case rcNoResponse:
    case rcLoginFailed:
    case rcSecondStageFailed:
    case rcNoData:
    case rcNoStats:
    case rcWrongPassword:
    case rcLoginException:
    case rcSpecialLoginFailed:
    case rcConnectionRefused:
    case rcHostKeyChanged:
    case rcHostKeyUnknown:
        return true;
    default:
        return false;
    }
}

bool isPartialSampleCode(int code)
{
    return code != rcOk && statsUsable(code);
}

QString durationText(double seconds)
{
    const auto s = static_cast<long long>(std::llround(std::max(0.0, seconds)));
    // A whole unit and the next one down, the latter left out when nought.
    auto two = [](long long big, const QString& bigUnit, long long small, const QString& smallUnit) {
        QString text = QString::number(big) + bigUnit;
        if (small > 0) {
            text += QLatin1Char(' ') + QString::number(small) + smallUnit;
        }
        return text;
    };
    if (s < 60) {
        return QString::number(s) + QStringLiteral(" s");
    }
    if (s < 3600) {
        return two(s / 60, QStringLiteral(" min"), s % 60, QStringLiteral(" s"));
    }
    if (s < 86400) {
        return two(s / 3600, QStringLiteral(" h"), s / 60 % 60, QStringLiteral(" min"));
    }
    return two(s / 86400, s < 2 * 86400 ? QStringLiteral(" day") : QStringLiteral(" days"), s / 3600 % 24,
               QStringLiteral(" h"));
}

ReportSummary summariseReport(const std::vector<SampleRow>& rows,
                              const std::vector<RecordingStore::EventRow>& events, const ReportSpan& span,
                              double sampleSeconds)
{
    ReportSummary r;
    std::vector<float> marginDown, marginUp, rateDown, rateUp, maxDown, maxUp;
    std::vector<Observation> seen;

    // Fillers are left out of every figure: they repeat the last values (or
    // put zeros) where no reading was made, so they would count a gap or a
    // line that was down as a line seen up.
    std::optional<DateTime> previousReading;
    std::optional<SeriesPair> previousSpeed;
    DateTime previousSpeedTime = 0.0;
    struct Counter {
        ErrorCounts down, up;
        std::map<long long, std::pair<double, double>> hours;
        bool any = false;
    };
    Counter crc;
    Counter fec;
    auto count = [&](Counter& c, const SeriesPair& perMinute, DateTime time, double over) {
        // The charts hold each interval's rise as a rate per minute; the
        // rise is the rate times the minutes it was taken over.
        const double down = perMinute.down * over / 60.0;
        const double up = perMinute.up * over / 60.0;
        c.any = true;
        c.down.total += down;
        c.up.total += up;
        c.down.watchedHours += over / 3600.0;
        c.up.watchedHours += over / 3600.0;
        auto& hour = c.hours[static_cast<long long>(std::floor(time * 24.0))];
        hour.first += down;
        hour.second += up;
    };
    std::optional<std::size_t> resyncPending;
    std::optional<double> seconds;
    for (const SampleRow& row : rows) {
        if (row.filler) {
            continue;
        }
        const bool newReading = !previousReading || row.time != *previousReading;
        if (newReading) {
            ++r.readings;
            seen.push_back({row.time, Seen::Up});
            // The rise of a counter spans back to the sample before; the
            // first reading of the span has that one outside it, one
            // interval back as far as anything tells.
            seconds = previousReading ? std::optional<double>(counterSeconds(*previousReading, row.time))
                      : sampleSeconds > 0.0 ? std::optional<double>(sampleSeconds)
                                            : std::nullopt;
        }
        if (row.resync && (r.resyncs.empty() || r.resyncs.back().time != row.time)) {
            ResyncEntry e;
            e.time = row.time;
            e.before = previousSpeed;
            r.resyncs.push_back(e);
            resyncPending = r.resyncs.size() - 1;
        }
        if (const auto& m = row.charts[kSeriesMargin]) {
            marginDown.push_back(m->down);
            marginUp.push_back(m->up);
        }
        if (row.max) {
            maxDown.push_back(row.max->down);
            maxUp.push_back(row.max->up);
        }
        if (const auto& s = row.charts[kSeriesSpeed]) {
            rateDown.push_back(s->down);
            rateUp.push_back(s->up);
            if (resyncPending) {
                r.resyncs[*resyncPending].after = *s;
                resyncPending.reset();
            }
            if (previousSpeed && s->down < previousSpeed->down &&
                (!r.largestDrop ||
                 previousSpeed->down - s->down > r.largestDrop->before.down - r.largestDrop->after.down)) {
                r.largestDrop = RateDrop{previousSpeedTime, row.time, *previousSpeed, *s};
            }
            previousSpeed = *s;
            previousSpeedTime = row.time;
        }
        if (seconds) {
            if (const auto& c = row.charts[kSeriesCrc]) {
                count(crc, *c, row.time, *seconds);
            }
            if (const auto& f = row.charts[kSeriesFec]) {
                count(fec, *f, row.time, *seconds);
            }
        }
        previousReading = row.time;
    }
    r.marginDown = statsOf(std::move(marginDown));
    r.marginUp = statsOf(std::move(marginUp));
    r.rateDown = statsOf(std::move(rateDown));
    r.rateUp = statsOf(std::move(rateUp));
    r.maxDown = statsOf(std::move(maxDown));
    r.maxUp = statsOf(std::move(maxUp));
    for (auto [counter, down, up] :
         {std::tuple{&crc, &r.crcDown, &r.crcUp}, std::tuple{&fec, &r.fecDown, &r.fecUp}}) {
        if (!counter->any) {
            continue;
        }
        for (const auto& [hour, counts] : counter->hours) {
            if (counts.first > counter->down.worstHour) {
                counter->down.worstHour = counts.first;
                counter->down.worstHourStart = hour / 24.0;
            }
            if (counts.second > counter->up.worstHour) {
                counter->up.worstHour = counts.second;
                counter->up.worstHourStart = hour / 24.0;
            }
        }
        *down = counter->down;
        *up = counter->up;
    }

    std::map<int, int> failures;
    std::map<int, int> partials;
    for (const RecordingStore::EventRow& e : events) {
        if (isFailedSampleCode(e.code)) {
            ++r.failed;
            ++failures[e.code];
            // A tick refused while a sample ran says nothing of the line.
            if (e.code != rcBusy) {
                seen.push_back({e.time, e.code == rcNoShowtime ? Seen::Down : Seen::Unknown});
            }
        } else if (isPartialSampleCode(e.code)) {
            ++r.partial;
            ++partials[e.code];
        }
    }
    r.failures = causesOf(failures);
    r.partials = causesOf(partials);

    // Downtime. The router says "no DSL connection" when asked while the
    // line is down; from such a sample the line counts as down until the
    // next observation, whatever it says. The line came back somewhere in
    // that interval, so the figure is at most one sampling interval long
    // per outage, never short. A resync between two readings (seen only
    // from the line's uptime) took a minute or so that no sample saw, and
    // adds nothing. Time after a sample that failed for another reason
    // (router not answering, login refused), and any longer stretch without
    // samples (the program was not running), is time nobody watched: it is
    // told apart rather than taken as either.
    std::stable_sort(seen.begin(), seen.end(),
                     [](const Observation& a, const Observation& b) { return a.time < b.time; });
    double interval = sampleSeconds;
    if (interval <= 0.0 && seen.size() > 1) {
        std::vector<double> steps;
        for (std::size_t i = 1; i < seen.size(); ++i) {
            steps.push_back((seen[i].time - seen[i - 1].time) * kSecondsPerDay);
        }
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2), steps.end());
        interval = steps[steps.size() / 2];
    }
    // As the sampling cycle fills a gap in the charts: over two intervals
    // without a sample is a gap.
    const double gapLimit = 2.0 * std::max(interval, 1.0) + 1.0;
    // Before the first sample of the span (a span reaching back before the
    // recording, or widened to an hour) nobody watched either.
    if (!seen.empty() && (seen.front().time - span.from) * kSecondsPerDay > gapLimit) {
        r.unwatchedSeconds += (seen.front().time - span.from) * kSecondsPerDay;
    }
    bool down = false;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Observation& o = seen[i];
        const DateTime next = i + 1 < seen.size() ? seen[i + 1].time : std::max(o.time, span.to);
        const double seconds = (next - o.time) * kSecondsPerDay;
        if (o.seen == Seen::Down) {
            r.downPeriods += down ? 0 : 1;
            down = true;
            r.downSeconds += seconds;
            continue;
        }
        down = false;
        if (o.seen == Seen::Unknown || (i + 1 < seen.size() && seconds > gapLimit)) {
            r.unwatchedSeconds += seconds;
        }
    }
    return r;
}

} // namespace lumaret
