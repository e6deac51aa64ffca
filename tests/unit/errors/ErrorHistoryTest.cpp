// SPDX-License-Identifier: GPL-3.0-or-later
// The day checkpoints: when a sample becomes one, when the history ends, and
// the averages worked out from them.

#include "errors/ErrorTable.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace lumaret;

namespace {

const QLocale kC = QLocale::c();

DateTime at(int day, int hour, int minute = 0)
{
    return toDateTime(QDateTime(QDate(2013, 3, day), QTime(hour, minute)));
}

ErrorCounters counters(DateTime t, std::uint32_t crcDown, std::uint32_t fecDown = 0,
                       std::uint32_t hecDown = 0, std::uint32_t esDown = 0)
{
    ErrorCounters c;
    c.time = t;
    c.crcDown = crcDown;
    c.fec = CounterPair{fecDown, 0};
    c.hec = CounterPair{hecDown, 0};
    c.es = CounterPair{esDown, 0};
    return c;
}

// The table's cells of one line: label parts, then the four figures.
QStringList cells(const QString& line)
{
    QStringList out;
    for (const QString& part : line.split(QLatin1Char('\t'))) {
        if (!part.isEmpty()) {
            out << part;
        }
    }
    return out;
}

TEST(ErrorHistory, TwoDaysGiveTheFirstDaysAverage)
{
    ErrorHistory h;
    EXPECT_EQ(h.checkpointUpdate(counters(at(1, 10), 100)), ErrorHistory::Update::Recorded);
    EXPECT_EQ(h.errorDays(), 1);
    EXPECT_TRUE(h.record(0).checkpoint);
    // 24.5 hours later: the second checkpoint.
    h.checkpointUpdate(counters(at(2, 10, 30), 148));
    ASSERT_EQ(h.errorDays(), 2);
    EXPECT_TRUE(h.record(1).checkpoint);

    const AveragesView view = displayErrors(h, 2, kC);
    EXPECT_FALSE(view.empty);
    EXPECT_EQ(view.startingLabel, QStringLiteral("24 hours starting ") + formatDateTime(at(1, 10)));
    ASSERT_TRUE(view.table);
    ASSERT_EQ(view.table->size(), 13);
    EXPECT_EQ(view.table->at(0), QStringLiteral("\t\tPer second\tPer minute\tPer hour  \tPer day"));
    // 48 errors in 88,200 s: each figure sits between two tabs.
    // Downstream first, as in the rest of the window.
    EXPECT_EQ(view.table->at(2), QStringLiteral("CRC\tDown\t0\t\t0.03\t\t1.96\t\t47.0\t"));
    EXPECT_EQ(view.table->at(3), QStringLiteral("\tUp\t0\t\t0\t\t0\t\t0\t"));
}

TEST(ErrorHistory, TenCheckpointsAtMostTheOldestIsDropped)
{
    ErrorHistory h;
    for (int day = 1; day <= 10; ++day) {
        h.checkpointUpdate(counters(at(day, 9), 10 * static_cast<std::uint32_t>(day)));
    }
    ASSERT_EQ(h.errorDays(), 10);
    h.checkpointUpdate(counters(at(11, 9), 110));
    EXPECT_EQ(h.errorDays(), 10);
    EXPECT_EQ(h.record(0).time, at(2, 9));
    EXPECT_EQ(h.record(9).time, at(11, 9));
    // The latest record starts as a copy of the newest checkpoint, unmarked.
    EXPECT_EQ(h.record(10).time, at(11, 9));
    EXPECT_EQ(h.record(10).crcDown, 110U);
    EXPECT_FALSE(h.record(10).checkpoint);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(h.record(i).checkpoint) << i;
    }

    // The current period has no second yet: the page keeps what it shows.
    const AveragesView current = displayErrors(h, 1, kC);
    EXPECT_FALSE(current.table);
    EXPECT_FALSE(current.esLabel);
    EXPECT_EQ(current.startingLabel, QStringLiteral("24 hours starting ") + formatDateTime(at(11, 9)));
    // The oldest day kept begins at the first checkpoint left.
    EXPECT_EQ(displayErrors(h, 10, kC).startingLabel,
              QStringLiteral("24 hours starting ") + formatDateTime(at(2, 9)));
}

TEST(ErrorHistory, ANewCheckpointNeedsAWholeDay)
{
    ErrorHistory h;
    h.checkpointUpdate(counters(at(1, 10), 1));
    h.checkpointUpdate(counters(at(2, 9, 59), 2));
    EXPECT_EQ(h.errorDays(), 1);
    // Exactly 24 hours counts, although day fractions are not exact.
    h.checkpointUpdate(counters(at(1, 10) + 1.0, 3));
    EXPECT_EQ(h.errorDays(), 2);
}

struct FallCase {
    const char* counter;
    std::uint32_t ErrorRecord::*field;
    bool resets;
};

class ErrorHistoryFall : public ::testing::TestWithParam<FallCase> {};

TEST_P(ErrorHistoryFall, OnlyFourCountersEndTheHistory)
{
    const FallCase& c = GetParam();
    ErrorCounters high;
    high.time = at(1, 10);
    high.crcDown = high.crcUp = 1000;
    high.fec = high.hec = high.es = CounterPair{1000, 1000};
    ErrorHistory h;
    h.checkpointUpdate(high);

    // One counter falls by a little (a wrap would be a fall of more than
    // 2^31), the others stay level.
    ErrorCounters next = high;
    next.time = at(1, 11);
    ErrorRecord r;
    r.crcUp = r.crcDown = r.fecUp = r.fecDown = r.hecUp = r.hecDown = r.esUp = r.esDown = 1000;
    r.*c.field = 10;
    next.crcDown = r.crcDown;
    next.crcUp = r.crcUp;
    next.fec = CounterPair{r.fecDown, r.fecUp};
    next.hec = CounterPair{r.hecDown, r.hecUp};
    next.es = CounterPair{r.esDown, r.esUp};
    const auto expected = c.resets ? ErrorHistory::Update::CountersFell : ErrorHistory::Update::Recorded;
    EXPECT_EQ(h.checkpointUpdate(next), expected);
}

INSTANTIATE_TEST_SUITE_P(Counters, ErrorHistoryFall,
                         ::testing::Values(FallCase{"CRCDown", &ErrorRecord::crcDown, true},
                                           FallCase{"CRCUp", &ErrorRecord::crcUp, true},
                                           FallCase{"FECDown", &ErrorRecord::fecDown, true},
                                           FallCase{"HECDown", &ErrorRecord::hecDown, true},
                                           FallCase{"FECUp", &ErrorRecord::fecUp, false},
                                           FallCase{"HECUp", &ErrorRecord::hecUp, false},
                                           FallCase{"ESDown", &ErrorRecord::esDown, false},
                                           FallCase{"ESUp", &ErrorRecord::esUp, false}),
                         [](const auto& info) { return std::string(info.param.counter); });

TEST(ErrorHistory, CountersPast2To31KeepCounting)
{
    // A signed field would see 2,300,000,000 as negative: a fall, and the
    // history lost every day.
    ErrorHistory h;
    h.checkpointUpdate(counters(at(1, 10), 0, 2'100'000'000U));
    EXPECT_EQ(h.checkpointUpdate(counters(at(2, 10), 0, 2'300'000'000U)), ErrorHistory::Update::Recorded);
    ASSERT_EQ(h.errorDays(), 2);
    const AveragesView view = displayErrors(h, 2, kC);
    ASSERT_TRUE(view.table);
    EXPECT_EQ(cells(view.table->at(5)).last(), QStringLiteral("200000000"));

    // Past 2^32 the counter wraps and still rises.
    h.checkpointUpdate(counters(at(3, 10), 0, 4'294'967'000U));
    EXPECT_EQ(h.checkpointUpdate(counters(at(4, 10), 0, 704U)), ErrorHistory::Update::Recorded);
    EXPECT_EQ(cells(displayErrors(h, 2, kC).table->at(5)).last(), QStringLiteral("1000"));
}

TEST(ErrorHistory, MissingLinesKeepTheRecordsCountersAndResetKeepsTimes)
{
    ErrorHistory h;
    h.checkpointUpdate(counters(at(1, 10), 5));
    h.checkpointUpdate(counters(at(1, 11), 6, 7, 8, 9));
    ErrorCounters crcOnly;
    crcOnly.time = at(1, 12);
    crcOnly.crcDown = 10;
    EXPECT_EQ(h.checkpointUpdate(crcOnly), ErrorHistory::Update::Recorded);
    const ErrorRecord& latest = h.record(1);
    EXPECT_EQ(latest.crcDown, 10U);
    EXPECT_EQ(latest.fecDown, 7U);
    EXPECT_EQ(latest.hecDown, 8U);
    EXPECT_EQ(latest.esDown, 9U);
    EXPECT_EQ(latest.time, at(1, 12));

    h.reset();
    EXPECT_EQ(h.errorDays(), 0);
    EXPECT_EQ(h.record(1).crcDown, 0U);
    EXPECT_FALSE(h.record(0).checkpoint);
    EXPECT_EQ(h.record(1).time, at(1, 12));
}

TEST(ErrorHistory, ErroredSecondsPerHourOfTheCurrentDay)
{
    ErrorHistory h;
    EXPECT_EQ(displayErrors(h, 1, kC).esLabel, QStringLiteral("ES/hour: 0"));
    EXPECT_TRUE(displayErrors(h, 1, kC).empty);
    h.checkpointUpdate(counters(at(1, 10), 0, 0, 0, 100));
    h.checkpointUpdate(counters(at(1, 12), 0, 0, 0, 172));
    EXPECT_EQ(displayErrors(h, 1, kC).esLabel, QStringLiteral("ES/hour: 36.0"));
    // A counter below the checkpoint (a record not yet written) shows 0.
    h.checkpointUpdate(counters(at(1, 13), 0, 0, 0, 90));
    EXPECT_EQ(displayErrors(h, 1, kC).esLabel, QStringLiteral("ES/hour: 0"));
}

TEST(ErrorsText, TitleThenEveryDayThePageCanShowNewestFirst)
{
    ErrorHistory h;
    h.checkpointUpdate(counters(at(1, 10), 1));
    h.checkpointUpdate(counters(at(2, 10), 2));
    h.checkpointUpdate(counters(at(3, 10), 3));
    h.checkpointUpdate(counters(at(3, 22), 4));
    const QStringList text = errorsText(h, {}, kC);
    // Title, then per period: caption, blank, 13 table lines, blank; the
    // oldest day too, which the page shows at "3 days ago".
    ASSERT_EQ(text.size(), 2 + 3 * 16);
    EXPECT_EQ(text[2], QStringLiteral("24 hours starting ") + formatDateTime(at(3, 10)));
    EXPECT_EQ(text[18], QStringLiteral("24 hours starting ") + formatDateTime(at(2, 10)));
    EXPECT_EQ(text[34], QStringLiteral("24 hours starting ") + formatDateTime(at(1, 10)));
    EXPECT_EQ(text.mid(4, 13), *displayErrors(h, 1, kC).table);
    EXPECT_EQ(text.mid(36, 13), *displayErrors(h, 3, kC).table);
}

struct ExportCase {
    const char* name;
    std::vector<std::pair<DateTime, std::uint32_t>> samples; // time, CRC down
    // Period captions written, newest first; none: nothing to export.
    std::vector<DateTime> captions;
    int tables;
};

TEST(ErrorsText, ExactlyWhatThePageShowsAndNothingWithoutFigures)
{
    const ExportCase cases[] = {
        {"no history", {}, {}, 0},
        // One sample: the current period lasts no second and has no figure.
        {"one sample", {{at(1, 10), 1}}, {}, 0},
        // The page shows the current day's table: so does the file.
        {"within the first day", {{at(1, 10), 1}, {at(1, 14), 9}}, {at(1, 10)}, 1},
        // The newest checkpoint has no later sample yet: its caption alone,
        // then the day before with its table, and no blank line doubled.
        {"right after a checkpoint", {{at(1, 10), 1}, {at(2, 10), 5}}, {at(2, 10), at(1, 10)}, 1},
    };
    for (const ExportCase& c : cases) {
        ErrorHistory h;
        for (const auto& [t, crc] : c.samples) {
            h.checkpointUpdate(counters(t, crc));
        }
        const QStringList text = errorsText(h, {}, kC);
        if (c.captions.empty()) {
            EXPECT_TRUE(text.isEmpty()) << c.name;
            continue;
        }
        ASSERT_GE(text.size(), 2) << c.name;
        EXPECT_EQ(text[0], QString::fromLatin1(kAveragesTitle)) << c.name;
        QStringList captions;
        for (const DateTime t : c.captions) {
            captions << QStringLiteral("24 hours starting ") + formatDateTime(t);
        }
        EXPECT_EQ(text.filter(QStringLiteral("24 hours starting")), captions) << c.name;
        EXPECT_EQ(text.filter(QStringLiteral("Per second")).size(), c.tables) << c.name;
        for (qsizetype i = 1; i < text.size(); ++i) {
            EXPECT_FALSE(text[i].isEmpty() && text[i - 1].isEmpty()) << c.name << " line " << i;
        }
        EXPECT_TRUE(text.last().isEmpty()) << c.name;
    }
}

TEST(ErrorHistory, AFallLeavesTheHistoryAsItStoodForTheExport)
{
    ErrorHistory h;
    h.checkpointUpdate(counters(at(1, 10), 100));
    h.checkpointUpdate(counters(at(1, 12), 148));
    const QStringList before = errorsText(h, {}, kC);
    // The router restarted: its counters start again from nothing.
    EXPECT_EQ(h.checkpointUpdate(counters(at(1, 13), 5)), ErrorHistory::Update::CountersFell);
    EXPECT_EQ(h.record(1).crcDown, 148U);
    EXPECT_EQ(h.record(1).time, at(1, 12));
    EXPECT_EQ(errorsText(h, {}, kC), before);
}

TEST(ErrorsText, APeriodOfNoSecondRepeatsTheTableShown)
{
    ErrorHistory h;
    for (int day = 1; day <= 11; ++day) {
        h.checkpointUpdate(counters(at(day, 9), static_cast<std::uint32_t>(day)));
    }
    const QStringList shown = {QStringLiteral("shown before")};
    const QStringList text = errorsText(h, shown, kC);
    EXPECT_EQ(text[4], QStringLiteral("shown before"));
    EXPECT_EQ(text[5], QString());
}

struct RateCase {
    double value;
    const char* text;
};

TEST(FormatRate, DecimalsFollowTheSize)
{
    const RateCase cases[] = {
        {-3.0, "0"},         {0.0, "0"},      {0.004, "0"},    {0.006, "0.01"}, {0.5, "0.50"},
        {9.994, "9.99"},     {12.34, "12.3"}, {99.94, "99.9"}, {150.6, "151"},  {1234567.0, "1234567"},
        {std::nan(""), "0"}, {HUGE_VAL, "0"}};
    for (const RateCase& c : cases) {
        EXPECT_EQ(formatRate(c.value, kC), QString::fromLatin1(c.text)) << c.value;
    }
    EXPECT_EQ(formatRate(0.5, QLocale(QLocale::German)), QStringLiteral("0,50"));
}

} // namespace
