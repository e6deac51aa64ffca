// SPDX-License-Identifier: GPL-3.0-or-later
#include "sampling/EventLog.h"

#include <gtest/gtest.h>
#include <tuple>
#include <vector>

using namespace lumaret;

// Codes 0, 39 and -1 lie outside the fixed messages, and each reads "Unknown Event".
TEST(EventLog, MessagesByCode)
{
    ManualClock clock;
    EventLog log(clock);
    struct Case {
        int code;
        const char* message;
    };
    for (const Case c : {Case{0, "Unknown Event"}, {39, "Unknown Event"}, {-1, "Unknown Event"},
                         {1, "Previous sample still being processed"}, {25, "Incorrect login name or password"},
                         {37, "Average errors saved as 'errors.txt' in snapshot directory"},
                         {38, "Average error data reset"}}) {
        EXPECT_EQ(log.message(c.code), QString::fromLatin1(c.message)) << c.code;
    }
    // The snapshot name is put into code 35's message.
    log.setSnapshotName(QStringLiteral("Bitloading"));
    EXPECT_EQ(log.message(35), QStringLiteral("Bitloading snapshot failed"));
}

TEST(EventLog, LineIsTimeTabMessage)
{
    // A fixed clock makes the stamp predictable. The line must open with the day of the month, 02.
    ManualClock clock(toDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))));
    EventLog log(clock);
    log.logEvent(21);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_EQ(log.lines().first(), formatDateTime(clock.now()) + QStringLiteral("\tRecording started"));
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("02 ")));
}

TEST(EventLog, KeepsTheLatestFiveHundredLinesCountingPlainOnes)
{
    ManualClock clock;
    EventLog log(clock);
    // 501 events at one-second steps, with codes cycling through 1..38. The first, i = 1, is
    // dropped, so the oldest line kept is from i = 2, code 3.
    for (int i = 1; i <= 501; ++i) {
        clock.advanceSeconds(1);
        log.logEvent(i % 38 + 1);
    }
    ASSERT_EQ(log.lines().size(), 500);
    EXPECT_TRUE(log.lines().first().endsWith(log.message(2 % 38 + 1)));

    // Plain lines may exceed the limit until the next event trims them.
    log.addPlainLine(QStringLiteral("plain 1"));
    log.addPlainLine(QStringLiteral("plain 2"));
    // Plain lines are appended without trimming, giving 502 lines.
    EXPECT_EQ(log.lines().size(), 502);
    log.logEvent(24);
    // The event trims back to 500 by dropping the two oldest lines. The plain lines move to 497
    // and 498, and they carry the clock's time.
    EXPECT_EQ(log.lines().size(), 500);
    EXPECT_EQ(log.lines().at(497), formatDateTime(clock.now()) + QStringLiteral("\tplain 1"));
}

// A diagnostic text (a router's reply) reads like the events around it: each
// line stamped, the blank ones gone, a blank text adding nothing.
TEST(EventLog, PlainTextIsStampedLineByLineWithoutBlanks)
{
    ManualClock clock(toDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))));
    EventLog log(clock);
    const QString stamp = formatDateTime(clock.now()) + QLatin1Char('\t');
    // Both CRLF and LF split lines. Empty and space-only lines vanish, and trailing spaces are
    // cut, so "login: " becomes "login:".
    log.addPlainLine(QStringLiteral("\r\nLogin incorrect\r\n\r\n  \r\nlogin: \n"));
    // Only blanks, so no line is added.
    log.addPlainLine(QStringLiteral(" \n\n"));
    log.logEvent(25);
    EXPECT_EQ(log.lines(), (QStringList{stamp + QStringLiteral("Login incorrect"), stamp + QStringLiteral("login:"),
                                        stamp + QStringLiteral("Incorrect login name or password")}));
}

TEST(EventLog, EventsBeyondTheFixedCodesCarryTheirOwnText)
{
    ManualClock clock(toDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))));
    EventLog log(clock);
    std::vector<std::tuple<int, DateTime, QString>> events;
    // Every logged event and every plain line is also emitted as a code, a time and a text.
    QObject::connect(&log, &EventLog::eventLogged, [&events](int code, DateTime t, const QString& text) {
        events.emplace_back(code, t, text);
    });
    log.logEvent(24);
    // Code 102 has no fixed message, so the given text serves as both its line and its emitted
    // text.
    log.logEvent(102, QStringLiteral("Recording store set aside"));
    log.addPlainLine(QStringLiteral("diagnostic"));
    EXPECT_EQ(log.lines().at(1), formatDateTime(clock.now()) + QStringLiteral("\tRecording store set aside"));
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[0], std::make_tuple(24, clock.now(), QStringLiteral("Recording stopped")));
    EXPECT_EQ(events[1], std::make_tuple(102, clock.now(), QStringLiteral("Recording store set aside")));
    // A plain line is code 0, its text whole.
    EXPECT_EQ(events[2], std::make_tuple(0, clock.now(), QStringLiteral("diagnostic")));
}
