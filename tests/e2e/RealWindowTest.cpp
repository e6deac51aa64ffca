// SPDX-License-Identifier: GPL-3.0-or-later
// The program in a real X window (Xvfb), as a user first sees it: one sample
// against routersim, then its own picture and layout report.

#include "support/RouterSim.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lumaret::test::RouterSim;

namespace {

TEST(RealWindow, FirstSampleShowsEveryCaptionAndValueInFull)
{
    // The test is skipped when xvfb-run cannot be found, because it needs a real X display.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty()) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    RouterSim sim({});
    ASSERT_TRUE(sim.ok());
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("lumaret.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Every top page monitored: the most captions the header must show.
    ini.write(
        QStringLiteral("[login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\nTelnetPort=%1\n"
                       "[stats]\nCommandindex=6\n[graphs]\nShowCRC=1\nShowQLN=1\nShowHlog=1\n[misc]\n"
                       "ShowEventlog=1\nConfirm close=0\n")
            .arg(sim.port())
            .toUtf8());
    ini.close();

    const QString png = dir.filePath(QStringLiteral("window.png"));
    const QString lumaret =
        QFileInfo(lumaret::test::routersimPath()).absolutePath() + QStringLiteral("/lumaret");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM is removed, so the child does not inherit an offscreen platform from the
    // test environment and opens on the Xvfb display.
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // a real X window
    // Sanitizer builds: the D-Bus library's own buffer is not ours to free.
    env.insert(QStringLiteral("LSAN_OPTIONS"),
               QStringLiteral("suppressions=") + QStringLiteral(LUMARET_FIXTURES_DIR "/../support/lsan.supp"));
    p.setProcessEnvironment(env);
    // xvfb-run -a picks a free display number. The program writes its picture to png, and its
    // layout report to the same path with .json added.
    p.start(xvfb, {QStringLiteral("-a"), lumaret, QStringLiteral("--config-dir"), dir.path(),
                   QStringLiteral("--test-snapshot"), png, QStringLiteral("--test-silence-ms"),
                   QStringLiteral("200"), QStringLiteral("startrecording")});
    ASSERT_TRUE(p.waitForFinished(90000)) << "the program did not end";
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    QFile reportFile(png + QStringLiteral(".json"));
    ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly));
    const QJsonObject report = QJsonDocument::fromJson(reportFile.readAll()).object();
    // The report must show one sample taken and a window title that begins with the program name
    // and a version.
    EXPECT_EQ(report.value(QStringLiteral("samples")).toInt(), 1);
    EXPECT_TRUE(report.value(QStringLiteral("title")).toString().startsWith(QStringLiteral("lumaret v")));

    // The window itself, not a blank frame: its size and a picture with text
    // and charts in it.
    const QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), report.value(QStringLiteral("width")).toInt());
    EXPECT_EQ(picture.height(), report.value(QStringLiteral("height")).toInt());
    // Every third pixel is sampled in both directions. More than 20 distinct colours tells a drawn
    // window from a blank frame.
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 3) {
        for (int x = 0; x < picture.width(); x += 3) {
            colours.insert(picture.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 20);

    // Every reported field must be visible, and its text width must fit within the field's width,
    // so no caption or value is cut off.
    for (const QJsonValue& v : report.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject f = v.toObject();
        const std::string name = f.value(QStringLiteral("name")).toString().toStdString();
        EXPECT_TRUE(f.value(QStringLiteral("visible")).toBool()) << name;
        EXPECT_LE(f.value(QStringLiteral("textWidth")).toInt(), f.value(QStringLiteral("width")).toInt())
            << name;
    }
    // At least nine tabs must be reported. Each must be visible, lie inside the window and have
    // text that fits its width.
    const QJsonArray tabs = report.value(QStringLiteral("tabs")).toArray();
    EXPECT_GE(tabs.size(), 9);
    for (const QJsonValue& v : tabs) {
        const QJsonObject t = v.toObject();
        const std::string text = t.value(QStringLiteral("text")).toString().toStdString();
        EXPECT_TRUE(t.value(QStringLiteral("visible")).toBool()) << text;
        EXPECT_TRUE(t.value(QStringLiteral("inside")).toBool()) << text;
        EXPECT_LE(t.value(QStringLiteral("textWidth")).toInt(), t.value(QStringLiteral("width")).toInt())
            << text;
    }
}

} // namespace
