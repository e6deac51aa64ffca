// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DateTime.h"
#include "core/Numeric.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace lumaret;

// The whole part is a day count and the fraction is the time of day over 86,400 seconds: 10:14:31
// is 36,871 s, about 0.42675 of a day.
TEST(DateTime, RoundTripsThroughQDateTime)
{
    const QDateTime dt(QDate(2024, 3, 5), QTime(10, 14, 31));
    const DateTime t = toDateTime(dt);
    EXPECT_NEAR(t, 45356.0 + (10 * 3600 + 14 * 60 + 31) / 86400.0, 1e-9);
    EXPECT_EQ(toQDateTime(t), dt);
}

TEST(DateTime, FormatsWithAbbreviatedMonth)
{
    QLocale::setDefault(QLocale::c());
    const DateTime t = toDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 5, 7)));
    // The month name is read from the system locale, not from the C default set above, so the text
    // is expected in the system's short month name.
    const QString month = QLocale::system().monthName(3, QLocale::ShortFormat);
    EXPECT_EQ(formatDateTime(t), QStringLiteral("05 ") + month + QStringLiteral(" 2024 09:05:07"));
    EXPECT_EQ(formatDate(t), QStringLiteral("05 ") + month + QStringLiteral(" 2024"));
}

TEST(Numeric, NearestTiesToEven)
{
    struct Case { double in; int out; };
    // Ties go to the even neighbour (10.5 to 10, 11.5 to 12, -2.5 to -2); other values round to
    // the nearest.
    for (const Case c : {Case{10.5, 10}, {11.5, 12}, {-2.5, -2}, {0.49, 0}, {137.4, 137}}) {
        EXPECT_EQ(nearest(c.in), c.out) << c.in;
    }
    EXPECT_EQ(nearest(std::nan("")), 0);
}
