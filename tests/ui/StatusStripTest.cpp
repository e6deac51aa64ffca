// SPDX-License-Identifier: GPL-3.0-or-later
// The status strip along the bottom of the window: figures that stay put as
// they grow, and figures that say when they stopped being current.

#include "WindowFixture.h"

#include "support/RouterSim.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace lumaret;
using lumaret::test::RouterSim;
using lumaret::test::SettingsWindow;

namespace {

// While samples fail, the figures are those of the last good sample: greyed,
// with that sample's time beside them, until a sample succeeds again. The
// failure here is a port changed on the Login page while recording.
TEST(StatusStrip, FiguresOfFailingSamplesAreGreyedWithTheirTime)
{
    RouterSim sim({QStringLiteral("--line"), QStringLiteral("adsl2plus")});
    ASSERT_TRUE(sim.ok());
    SettingsWindow win(QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\n"
                                      "TelnetPort=%1\n[stats]\nCommandindex=6\n")
                           .arg(sim.port()));
    const char* figures[] = {"SysUptime", "Uptime", "Downspeed", "Upspeed", "DownSNRMargin", "UpSNRMargin",
                             "Interleave", "ES"};
    auto* asOf = win.find<QLabel>("FiguresAsOf");
    const QString goodTime = toQDateTime(win.clock.now()).toString(QStringLiteral("HH:mm:ss"));

    win.w->startButtonClick();
    ASSERT_TRUE(win.w->cycle().recording());
    const QString speed = win.find<QLabel>("Downspeed")->text();
    EXPECT_TRUE(speed.startsWith(QStringLiteral("Down speed: "))) << speed.toStdString();
    EXPECT_TRUE(asOf->text().isEmpty());

    auto* port = win.find<QLineEdit>("Portedit");
    port->setText(QStringLiteral("1"));
    win.clock.advanceSeconds(30.5);
    win.w->cycle().timer1Timer();
    EXPECT_EQ(win.find<QLabel>("FailedLabel")->text(), QStringLiteral("Connection refused"));
    for (const char* name : figures) {
        EXPECT_FALSE(win.find<QLabel>(name)->isEnabled()) << name;
    }
    EXPECT_EQ(win.find<QLabel>("Downspeed")->text(), speed);
    EXPECT_EQ(asOf->text(), QStringLiteral("as of ") + goodTime);
    EXPECT_FALSE(asOf->isEnabled());

    port->setText(sim.port());
    win.clock.advanceSeconds(30.5);
    win.w->cycle().timer1Timer();
    for (const char* name : figures) {
        EXPECT_TRUE(win.find<QLabel>(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(asOf->text().isEmpty());
}

// Each field keeps the width of its longest form, so a value growing
// ("55 sec" to "1 min 25 sec") neither widens it nor moves the fields after
// it to another row, which would resize every chart above.
TEST(StatusStrip, FieldsKeepTheirWidthAsValuesGrow)
{
    SettingsWindow win;
    win.w->resize(776, 538);
    win.w->show();
    struct Field {
        const char* name;
        const char* shortText;
        const char* longText;
    };
    const Field fields[] = {
        {"SysUptime", "System uptime:  0 hour 0 min 5 sec", "System uptime: 364 days 23 hours 59 min 59 sec"},
        {"Uptime", "DSL uptime: 55 sec", "DSL uptime: 12 days 23 hours 59 min 59 sec"},
        {"Downspeed", "Down speed: 512 kbps", "Down speed: 105000 kbps"},
        {"Upspeed", "Up speed: 64 kbps", "Up speed: 40000 kbps"},
        {"DownSNRMargin", "Down SNRM: 6 dB", "Down SNRM: -12.5 dB"},
        {"UpSNRMargin", "Up SNRM: 6 dB", "Up SNRM: -12.5 dB"},
        {"Interleave", "Interleave: ON", "Interleave: OFF"},
        {"ES", "ES/hour: 0", "ES/hour: 1234.56"},
        {"FiguresAsOf", "", "as of 14:02:15"},
    };
    auto* strip = win.find<QWidget>("StatusStrip");
    auto layOut = [&] {
        QApplication::processEvents();
        strip->layout()->activate();
        win.w->layout()->activate();
    };
    std::vector<int> widths;
    for (const Field& f : fields) {
        win.find<QLabel>(f.name)->setText(QString::fromLatin1(f.shortText));
    }
    layOut();
    const int height = strip->height();
    for (const Field& f : fields) {
        widths.push_back(win.find<QLabel>(f.name)->width());
    }
    for (const Field& f : fields) {
        win.find<QLabel>(f.name)->setText(QString::fromLatin1(f.longText));
    }
    layOut();
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        EXPECT_EQ(win.find<QLabel>(fields[i].name)->width(), widths[i]) << fields[i].name;
    }
    EXPECT_EQ(strip->height(), height);
}

} // namespace
