#include "sampling/EventLog.h"

#include <gtest/gtest.h>

using namespace lumaret;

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
    log.setSnapshotName(QStringLiteral("Bitloading"));
    EXPECT_EQ(log.message(35), QStringLiteral("Bitloading snapshot failed"));
}

TEST(EventLog, LineIsTimeTabMessage)
{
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
    for (int i = 1; i <= 501; ++i) {
        clock.advanceSeconds(1);
        log.logEvent(i % 38 + 1);
    }
    ASSERT_EQ(log.lines().size(), 500);
    EXPECT_TRUE(log.lines().first().endsWith(log.message(2 % 38 + 1)));

    // Plain lines may exceed the limit until the next event trims them.
    log.addPlainLine(QStringLiteral("plain 1"));
    log.addPlainLine(QStringLiteral("plain 2"));
    EXPECT_EQ(log.lines().size(), 502);
    log.logEvent(24);
    EXPECT_EQ(log.lines().size(), 500);
    EXPECT_EQ(log.lines().at(497), QStringLiteral("plain 1"));
}
