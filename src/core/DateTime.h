// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Time as the program stores it everywhere: days since 30 Dec 1899 (local
// time), the fraction being the time of day. Sample times, page starts and
// checkpoints all use this, so arithmetic on them is plain addition of days.

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

namespace lumaret {

using DateTime = double;

inline constexpr double kSecondsPerDay = 86400.0;
inline constexpr double kOneMinute = 1.0 / 1440.0;
inline constexpr double kOneHour = 1.0 / 24.0;

DateTime toDateTime(const QDateTime& dt);
QDateTime toQDateTime(DateTime t);

// "dd mmm yyyy hh:mm:ss" with the locale's abbreviated month name.
QString formatDateTime(DateTime t);
// "dd mmm yyyy".
QString formatDate(DateTime t);

// Where "now" comes from. The program uses the system clock; tests move a
// manual one by hours or days without sleeping.
//
// Two readings: the wall time stamps points and events, and the monotonic
// seconds time every interval. The wall clock may be stepped (daylight saving,
// an NTP correction) and must never stall or hurry the sampling.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
    // Seconds from an arbitrary origin; never goes back.
    virtual double monotonicSeconds() const = 0;
};

class SystemClock final : public Clock {
public:
    SystemClock();
    DateTime now() const override;
    double monotonicSeconds() const override;

private:
    QElapsedTimer elapsed_;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(DateTime start = 45000.5) : t_(start) {}
    DateTime now() const override { return t_; }
    double monotonicSeconds() const override { return seconds_; }
    // Steps the wall clock alone, as a clock change does.
    void set(DateTime t) { t_ = t; }
    // Time passes: both readings move.
    void advanceSeconds(double s)
    {
        t_ += s / kSecondsPerDay;
        seconds_ += s;
    }

private:
    DateTime t_;
    double seconds_ = 0;
};

} // namespace lumaret
