// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/MaxMinDialog.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace lumaret;

namespace {

constexpr DateTime kMoment = 45356.0 + 10.0 * kOneHour + 5.0 * kOneMinute; // 05 Mar 2024 10:05

// The fixture shows a parent window before each test, so later checks of present() and isVisible()
// run against a window that is really on screen.
class MaxMinDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.resize(600, 400);
        parent.show();
        // An ASSERT in SetUp stops the test before its body if the parent is never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    // Looks a child of the dialog up by its object name; it returns null when no child of type T
    // has that name.
    template <typename T> T* find(const char* name)
    {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }

    QWidget parent;
    // The dialog is built as the fixture is constructed, before SetUp shows the parent.
    MaxMinDialog* dialog = new MaxMinDialog(&parent);
};

TEST_F(MaxMinDialogTest, RowsShowTheirValueAndMomentInTheLocale)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Max and Min SNRM values"));
    struct Row {
        MaxMinDialog::Row row;
        const char* value;
        const char* time;
        const char* button;
        double dB;
    };
    // Each row names its value label, time label and button, and gives a margin whose one-decimal
    // form is checked: 9.96 shows as 10.0, -0.5 as -0.5.
    const Row rows[] = {{MaxMinDialog::MaxUp, "Maxup", "Maxuptime", "MaxUpbutton", 12.34},
                        {MaxMinDialog::MinUp, "Minup", "Minuptime", "MinUpbutton", 6.0},
                        {MaxMinDialog::MaxDown, "Maxdown", "Maxdowntime", "MaxDownbutton", 9.96},
                        {MaxMinDialog::MinDown, "Mindown", "Mindowntime", "MinDownbutton", -0.5}};
    for (const Row& r : rows) {
        // Nothing to bring into view before a margin was recorded.
        EXPECT_FALSE(find<QToolButton>(r.button)->isEnabled()) << r.button;
    }
    for (const Row& r : rows) {
        // Each row's moment is kMoment plus the row's enum value in hours, so each row gets its
        // own time.
        dialog->setRow(r.row, r.dB, kMoment + static_cast<int>(r.row) * kOneHour);
    }
    const QLocale locale;
    for (const Row& r : rows) {
        EXPECT_EQ(find<QLabel>(r.value)->text(), locale.toString(r.dB, 'f', 1) + QStringLiteral(" dB"));
        EXPECT_TRUE(find<QToolButton>(r.button)->isEnabled()) << r.button;
    }
    // 12.34 is stored, but only one decimal is shown, so the label reads 12.3 dB.
    EXPECT_EQ(find<QLabel>("Maxup")->text(), locale.toString(12.3, 'f', 1) + QStringLiteral(" dB"));

    // The event log's form of a moment.
    EXPECT_EQ(find<QLabel>("Minuptime")->text(), formatDateTime(kMoment + kOneHour));
}

TEST_F(MaxMinDialogTest, TimesReadDayMonthNameYearAndWholeSeconds)
{
    // The default locale is US English only while timeText runs and is reset before the checks.
    // The expected month name comes from the system locale, so the check does not depend on that
    // default.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Half a millisecond short of 10:06: shown as 10:06:00, not 10:05:59.
    const QString text = MaxMinDialog::timeText(kMoment + kOneMinute - 0.0005 / kSecondsPerDay);
    QLocale::setDefault(QLocale::c());
    const QString month = QLocale::system().monthName(3, QLocale::ShortFormat);
    EXPECT_EQ(text, QStringLiteral("05 ") + month + QStringLiteral(" 2024 10:06:00"));
}

TEST_F(MaxMinDialogTest, ARowButtonAsksForItsMomentAndCloses)
{
    // Only two rows are filled; the MinDown button should hand back that row's moment.
    dialog->setRow(MaxMinDialog::MaxUp, 10, kMoment);
    dialog->setRow(MaxMinDialog::MinDown, 3, kMoment + kOneHour);
    QSignalSpy centre(dialog, &MaxMinDialog::centreRequested);
    dialog->present();
    ASSERT_TRUE(dialog->isVisible());
    QTest::mouseClick(find<QToolButton>("MinDownbutton"), Qt::LeftButton);
    ASSERT_EQ(centre.count(), 1);
    EXPECT_EQ(centre.at(0).at(0).toDouble(), kMoment + kOneHour);
    EXPECT_FALSE(dialog->isVisible());
}

// Neither the Close button nor Escape may emit centreRequested; each only hides the dialog.
TEST_F(MaxMinDialogTest, CloseAndEscapeHideItWithoutMovingAnything)
{
    QSignalSpy centre(dialog, &MaxMinDialog::centreRequested);
    dialog->present();
    QTest::mouseClick(find<QPushButton>("CloseButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    dialog->present();
    ASSERT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(centre.count(), 0);
}

} // namespace
