// SPDX-License-Identifier: GPL-3.0-or-later
// Every caption of every page can be read whole at the smallest window the
// program allows: nothing is cut, wherever the user goes.

#include "WindowFixture.h"
#include "app/pages/ConfigPages.h"
#include "app/widgets/ElidedLabel.h"
#include "parsing/SampleParser.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::SettingsWindow;

namespace {

// A widget inside a scroll area may lie outside the viewport: the user
// scrolls to it, so only its own size counts.
bool insideScrollArea(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(p)) {
            return true;
        }
    }
    return false;
}

QString describe(const QWidget* w, const QString& text)
{
    QString path;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (!p->objectName().isEmpty()) {
            path = p->objectName() + (path.isEmpty() ? QString() : QStringLiteral("/") + path);
        }
    }
    return QStringLiteral("\"%1\" (%2, %3x%4)").arg(text, path).arg(w->width()).arg(w->height());
}

// What of the widget's text the user cannot read, or nothing.
QStringList cutCaptions(QWidget* root)
{
    QStringList cut;
    auto check = [&](QWidget* w, const QString& text) {
        if (!w->isVisible() || text.isEmpty()) {
            return;
        }
        QSize need = w->minimumSizeHint().expandedTo(QSize(0, 0));
        // A push button's own minimum is the style's width for any caption;
        // what counts is its caption.
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
            const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
            need.setWidth(std::min(b->sizeHint().width(),
                                   b->fontMetrics().horizontalAdvance(b->text()) + 2 * margin + icon));
        }
        bool fits = w->width() >= need.width() && w->height() >= need.height();
        if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap() && l->hasHeightForWidth()) {
            fits = l->heightForWidth(l->width()) <= l->height();
        }
        if (fits && !insideScrollArea(w) && w->parentWidget()) {
            fits = w->parentWidget()->rect().contains(w->geometry());
        }
        if (!fits) {
            cut << describe(w, text);
        }
    };
    for (auto* l : root->findChildren<QLabel*>()) {
        if (l->pixmap().isNull() && !l->text().isEmpty()) {
            check(l, l->text());
        }
    }
    for (auto* b : root->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QPushButton*>(b) || qobject_cast<QRadioButton*>(b)) {
            check(b, b->text());
        }
    }
    for (auto* g : root->findChildren<QGroupBox*>()) {
        if (g->isVisible() && !g->title().isEmpty()) {
            const int need = g->fontMetrics().horizontalAdvance(g->title()) +
                             g->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, g);
            if (g->width() < need) {
                cut << describe(g, g->title());
            }
        }
    }
    for (auto* bar : root->findChildren<QTabBar*>()) {
        if (!bar->isVisible()) {
            continue;
        }
        for (int i = 0; i < bar->count(); ++i) {
            const int need = bar->fontMetrics().horizontalAdvance(bar->tabText(i));
            if (bar->isTabVisible(i) && bar->tabRect(i).width() < need) {
                cut << describe(bar, bar->tabText(i));
            }
        }
    }
    return cut;
}

QTabWidget* enclosingTabs(const QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
            return tabs;
        }
    }
    return nullptr;
}

// Shows every page of a tab widget in turn, and the pages of the tab
// widgets on each, gathering what does not fit anywhere in the window.
void walkPages(QWidget* window, QTabWidget* tabs, QStringList& cut)
{
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i)) {
            continue;
        }
        tabs->setCurrentIndex(i);
        QApplication::processEvents();
        for (const QString& c : cutCaptions(window)) {
            if (!cut.contains(c)) {
                cut << c;
            }
        }
        for (auto* inner : tabs->widget(i)->findChildren<QTabWidget*>()) {
            if (enclosingTabs(inner) == tabs) {
                walkPages(window, inner, cut);
            }
        }
    }
}

struct FitCase {
    const char* name;
    QSize size;
};

class CaptionsFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(CaptionsFit, OnEveryPage)
{
    SettingsWindow win;
    win.w->show();
    win.w->resize(GetParam().size);
    QApplication::processEvents();
    ASSERT_EQ(win.w->size(), win.w->size().expandedTo(win.w->minimumSize()));
    QStringList cut;
    for (auto* tabs : win.w->findChildren<QTabWidget*>()) {
        if (!enclosingTabs(tabs)) {
            walkPages(win.w.get(), tabs, cut);
        }
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

// The Login page's SSH rows, shown once SSH is chosen, fit the smallest
// window too.
TEST(CaptionsFitWithSsh, AtTheSmallestWindow)
{
    SettingsWindow win;
    win.w->show();
    win.w->resize(500, 400);
    win.w->config().connectionBox->setCurrentIndex(1);
    QApplication::processEvents();
    QStringList cut;
    for (auto* tabs : win.w->findChildren<QTabWidget*>()) {
        if (!enclosingTabs(tabs)) {
            walkPages(win.w.get(), tabs, cut);
        }
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(TextFit, CaptionsFit,
                         ::testing::Values(FitCase{"Smallest", {500, 400}}, FitCase{"Small", {600, 450}},
                                           FitCase{"Default", {776, 538}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The Stats page shows its figures in columns: each head starts where the
// values below it start, however long the values, and the clipboard still
// takes the text as it was.
TEST(StatsPage, HeadsStandOverTheirValues)
{
    SettingsWindow win;
    win.w->show();
    StatsTable t = initialStatsTable();
    t[0][1] = QStringLiteral("VDSL2");
    t[1][1] = QStringLiteral("Showtime");
    t[4][1] = QStringLiteral("13.4");
    t[4][2] = QStringLiteral("0.0");
    t[5][1] = QStringLiteral("104999");
    t[5][2] = QStringLiteral("39999");
    t[6][1] = QStringLiteral("6.1");
    t[6][2] = QStringLiteral("11.5");
    t[8][1] = QStringLiteral("1");
    t[8][2] = QStringLiteral("1");
    const QString text = statsPageText(t, QStringLiteral("BDCM")).join(QLatin1Char('\n'));
    win.find<QPlainTextEdit>("StatsText")->setPlainText(text);
    auto* tabs = win.find<QTabWidget>("PageControl1");
    tabs->setCurrentWidget(win.find<QWidget>("StatsTab"));
    QApplication::processEvents();

    auto x = [&](const QString& shown) {
        for (auto* l : win.find<QWidget>("StatsGrid")->findChildren<QLabel*>()) {
            if (l->isVisible() && l->text() == shown) {
                return l->mapTo(win.w.get(), QPoint(0, 0)).x();
            }
        }
        ADD_FAILURE() << "not shown: " << shown.toStdString();
        return -1;
    };
    const int down = x(QStringLiteral("Downstream"));
    const int up = x(QStringLiteral("Upstream"));
    EXPECT_LT(down, up);
    for (const char* value : {"13.4", "104999", "6.1"}) {
        EXPECT_EQ(x(QString::fromLatin1(value)), down) << value;
    }
    for (const char* value : {"0.0", "39999", "11.5"}) {
        EXPECT_EQ(x(QString::fromLatin1(value)), up) << value;
    }
    // The first rows' values start in the downstream column too.
    for (const char* value : {"BDCM", "VDSL2", "Showtime"}) {
        EXPECT_EQ(x(QString::fromLatin1(value)), down) << value;
    }
    EXPECT_EQ(x(QStringLiteral("Connection speed (kbps):")), x(QStringLiteral("DSL mode:")));

    win.find<QPushButton>("ClipButton2")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), text);
}

} // namespace

namespace {

// A status text longer than the room left for it ends in an ellipsis and
// offers the whole text as its tooltip; a short one shows no tooltip.
TEST(ElidedStatusText, EndsVisiblyAndTellsTheRestOnHover)
{
    const QString longText = QStringLiteral("Recording started 13 Dec 2026 15:32:54");
    ElidedLabel label(longText);
    label.show();
    label.resize(label.fontMetrics().horizontalAdvance(longText) / 2, label.sizeHint().height());
    EXPECT_LT(label.minimumSizeHint().width(), label.width());
    EXPECT_EQ(label.text(), longText);

    const auto hover = [&label] {
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label.mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(&label, &help);
    };
    hover();
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), longText);
    label.resize(label.sizeHint());
    hover();
    // The tip fades out rather than vanishing at once.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
}

} // namespace
