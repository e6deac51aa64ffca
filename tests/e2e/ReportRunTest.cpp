// SPDX-License-Identifier: GPL-3.0-or-later
// The line report of a real recording: lumaret records routersim headless
// while the test retrains the line (a configure command, as the SNR tweak
// sends), then `lumaret --report` writes the PDF, read back with pdftotext
// and pdftoppm; `--report-dir` writes the files; a span without samples
// writes nothing and says why.

#include "core/DateTime.h"
#include "recording/RecordingStore.h"
#include "routersim/SimClient.h"
#include "support/RouterSim.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace lumaret;
using lumaret::test::RouterSim;
using lumaret::test::SimClient;

namespace {

// lumaret is expected in the same folder as routersim.
QString lumaretPath()
{
    return QFileInfo(lumaret::test::routersimPath()).absolutePath() + QStringLiteral("/lumaret");
}

// Exit code -1 when the program did not start or finish in time, -2 after a crash; both streams
// are decoded as UTF-8.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Also used for pdftotext and pdftoppm, so the program is a parameter. A timeout kills the process
// and returns the defaults.
ProgramRun run(const QString& program, const QStringList& args, int timeoutMs = 60000)
{
    QProcess p;
    p.start(program, args);
    ProgramRun r;
    if (!p.waitForStarted(5000) || !p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// One decimal place, as the test expects the report's margin figures to appear; 12 becomes "12.0".
QString number(double v)
{
    return QString::number(v, 'f', 1);
}

// A recording of a few samples with one retrain in the middle, made once
// for every test here.
struct RecordedLine {
    // Started first among the members, so its port is known when the constructor writes the ini.
    RouterSim sim{{QStringLiteral("--line"), QStringLiteral("vdsl2"), QStringLiteral("--retrain-seconds"),
                   QStringLiteral("2")}};
    QTemporaryDir dir;
    // Empty when the recording was made. Each failing step sets or appends a reason, and every
    // test asserts it is empty before going on.
    QString error;
    // Writes the ini, then records 8 samples at 2 s intervals. After the third sample the test
    // sends the router a configure command over its own login, then waits for the run to end.
    RecordedLine()
    {
        if (!sim.ok()) {
            error = QStringLiteral("routersim did not start");
            return;
        }
        QFile ini(dir.filePath(QStringLiteral("lumaret.ini")));
        // The open is not checked; a failure shows up only when the recording run cannot connect.
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[Login]\nIPaddress=127.0.0.1\nTelnetname=admin\nTelnetpassword=admin\n"
                                 "TelnetPort=%1\n[STATS]\ncommandindex=6\n")
                      .arg(sim.port())
                      .toUtf8());
        ini.close();
        QProcess p;
        p.start(lumaretPath(),
                {QStringLiteral("--headless"), QStringLiteral("--json"), QStringLiteral("--config-dir"),
                 dir.path(), QStringLiteral("--test-silence-ms"), QStringLiteral("100"),
                 QStringLiteral("--test-interval-seconds"), QStringLiteral("2"), QStringLiteral("--samples"),
                 QStringLiteral("8")});
        if (!p.waitForStarted(5000)) {
            error = QStringLiteral("lumaret did not start");
            return;
        }
        // Three samples of the line as it was, then it trains again: the
        // samples during the retrain find no DSL connection, the next ones
        // a line up for seconds only.
        QByteArray out;
        QElapsedTimer waited;
        waited.start();
        // Each printed sample line holds "stats"; the loop stops at three samples or after 30 s.
        while (out.count("\"stats\"") < 3 && waited.elapsed() < 30000) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
        }
        SimClient client;
        if (!client.connectTo(static_cast<quint16>(sim.port().toUInt()))) {
            error = QStringLiteral("the test could not log in to routersim");
        } else {
            // Waits for the login prompt, sends the name and then the password, waits for the "# "
            // prompt, and only then sends the configure command.
            client.readUntil("Login: ");
            client.command("admin", "Password: ");
            client.command("admin", "# ");
            client.command("xdslctl configure --snr 350", "# ");
        }
        // exitCode is read only after a normal finish. On a timeout or a non-zero exit, the
        // process's stderr is appended; the leading space separates it from any earlier message.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            p.kill();
            p.waitForFinished();
            error += QStringLiteral(" the recording did not end well: ") +
                     QString::fromUtf8(p.readAllStandardError());
        }
    }
    QString store() const { return dir.filePath(RecordingStore::fileName()); }
    QString file(const QString& name) const { return dir.filePath(name); }
    // Runs lumaret on this recording's config directory with the given report arguments.
    ProgramRun report(QStringList args) const
    {
        return run(lumaretPath(), QStringList{QStringLiteral("--config-dir"), dir.path()} + args);
    }
};

// A function-local static, so the recording is made once, by whichever test calls first, and
// shared by both; its directory remains until the test program exits.
RecordedLine& line()
{
    static RecordedLine l;
    return l;
}

// Both poppler tools have to be on the PATH.
bool popplerThere()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// -layout keeps columns on their lines; a page above 0 limits the text to that page, and 0 means
// the whole document. "-" sends the text to stdout.
QString pdfText(const QString& pdf, int page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0) {
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    }
    return run(QStringLiteral("pdftotext"), args + QStringList{pdf, QStringLiteral("-")}).out;
}

} // namespace

// The expected values are taken from the store itself: the resync times, and the minimum, median
// and maximum downstream margin of the real samples. The PDF's text and the pictures of its chart
// pages are then checked against them.
TEST(ReportRun, ThePdfOfARecordingWithAResyncTellsItAndDrawsEveryChart)
{
    if (!popplerThere()) {
        GTEST_SKIP() << "pdftotext and pdftoppm (poppler-utils) are needed";
    }
    // A default font must exist that draws 'A', or the report's text could not be drawn and read
    // back.
    ASSERT_TRUE(QFontMetrics(QFont()).inFont(QLatin1Char('A')));
    RecordedLine& l = line();
    ASSERT_TRUE(l.error.isEmpty()) << l.error.toStdString();

    // What the store holds, to hold the report to.
    RecordingStore store;
    ASSERT_TRUE(store.openExisting(l.store()).isEmpty());
    const auto info = store.latest();
    ASSERT_TRUE(info && info->lastSampleTime);
    const std::vector<DateTime> resyncs =
        store.resyncTimes(info->id, info->header.start - 1, *info->lastSampleTime + 1);
    ASSERT_EQ(resyncs.size(), 1U);
    std::vector<float> margins;
    store.forEachSample(info->id, [&margins](const SampleRow& r) {
        // Filler rows are skipped, so the figures rest on measured samples only.
        if (!r.filler && r.charts[kSeriesMargin]) {
            margins.push_back(r.charts[kSeriesMargin]->down);
        }
    });
    ASSERT_GE(margins.size(), 4U);
    std::sort(margins.begin(), margins.end());
    const std::size_t mid = margins.size() / 2;
    // Median of the sorted margins: 5 values give margins[2], and 4 values, e.g. 6.0 6.5 21.0
    // 21.5, give (6.5 + 21.0) / 2 = 13.75.
    const float median = margins.size() % 2 == 1 ? margins[mid] : (margins[mid - 1] + margins[mid]) / 2.0F;
    // Closed before the report run opens the same file.
    store.close();

    const QString pdf = l.file(QStringLiteral("report.pdf"));
    const ProgramRun made = l.report({QStringLiteral("--report"), pdf});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_TRUE(made.err.contains(QStringLiteral("Drawing the pages: "))) << made.err.toStdString();

    const QString text = pdfText(pdf);
    // "Resyncs" followed by 1 as a separate word, in the layout text.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\bResyncs\\s+1\\s"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("resync 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(formatDateTime(resyncs[0]))) << text.toStdString();
    // The +15 dB of the retrain: the margin's lowest and highest are far apart.
    EXPECT_TRUE(text.contains(
        QStringLiteral("%1 / %2 / %3").arg(number(margins.front()), number(median), number(margins.back()))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("VDSL2"))) << text.toStdString();
    // The footer "Page 1 of N" gives the page count used below.
    const auto pages = QRegularExpression(QStringLiteral("Page 1 of (\\d+)")).match(text);
    ASSERT_TRUE(pages.hasMatch()) << text.toStdString();
    const int pageCount = pages.captured(1).toInt();

    // Each chart page, as a picture: its plot filled with the chart's
    // background and lines of both directions drawn on it.
    const QString prefix = l.file(QStringLiteral("page"));
    // At 96 dpi pdftoppm writes one PNG per page, named after the prefix and the page number.
    ASSERT_EQ(run(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), pdf, prefix})
                  .exitCode,
              0);
    const QStringList titles{
        QStringLiteral("SNR margin"), QStringLiteral("Connection speed and max attainable rate"),
        QStringLiteral("CRC errors per minute"), QStringLiteral("FEC corrections per minute"),
        QStringLiteral("Bitswaps per minute")};
    QStringList chartsSeen;
    // Page 1 is skipped. A page is a chart page when one of its lines is nothing but a chart
    // title; other pages are passed over.
    for (int page = 2; page <= pageCount; ++page) {
        const QString pageText = pdfText(pdf, page);
        const auto title = std::find_if(titles.begin(), titles.end(), [&](const QString& t) {
            // Anchored with MultilineOption, so the title has to fill a whole line, and a longer
            // line that starts with "SNR margin" does not count.
            return pageText.contains(QRegularExpression(
                QStringLiteral("^\\s*") + QRegularExpression::escape(t) + QStringLiteral("\\s*$"),
                QRegularExpression::MultilineOption));
        });
        if (title == titles.end()) {
            continue;
        }
        chartsSeen << *title;
        const QString png = QStringLiteral("%1-%2.png")
                                .arg(prefix)
                                .arg(page, QString::number(pageCount).size(), 10, QLatin1Char('0'));
        const QImage image(png);
        ASSERT_FALSE(image.isNull()) << png.toStdString();
        // The chart stands in the page's upper half, under its title: its
        // frame, grid and labels in black, the lines in their colours.
        int ink = 0;
        int coloured = 0;
        // The band checked runs from 1/12 of the height down to the middle.
        const int top = image.height() / 12;
        const int bottom = image.height() / 2;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel whose brightest channel is under 128 counts as ink; one whose channels
                // differ by more than 100 counts as coloured. (40,40,40) is ink, and (200,30,30)
                // is coloured.
                const int high = std::max({c.red(), c.green(), c.blue()});
                const int low = std::min({c.red(), c.green(), c.blue()});
                ink += high < 128 ? 1 : 0;
                coloured += high - low > 100 ? 1 : 0;
            }
        }
        // More than 1% of the band has to be ink.
        EXPECT_GT(ink, image.width() * (bottom - top) / 100) << title->toStdString();
        EXPECT_GT(coloured, 30) << title->toStdString();
    }
    // List equality, so every chart has to appear once, in this order.
    EXPECT_EQ(chartsSeen, titles);
}

// --report-dir writes the report as separate files; a second run into the same folder is refused.
// A span without samples writes nothing and exits 1, and a reversed span exits 2.
TEST(ReportRun, AFolderOfFilesAndNothingForASpanWithoutSamples)
{
    RecordedLine& l = line();
    ASSERT_TRUE(l.error.isEmpty()) << l.error.toStdString();

    const QString dir = l.file(QStringLiteral("report-files"));
    const ProgramRun made = l.report({QStringLiteral("--report-dir"), dir});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    for (const char* name : {"summary.txt", "events.txt", "samples.csv", "margin.png", "speed.png", "crc.png",
                             "fec.png", "bitswaps.png", "bitloading-latest.png"}) {
        // A missing file has size 0 here, so it fails just as an empty one does.
        EXPECT_GT(QFileInfo(dir + QLatin1Char('/') + QLatin1String(name)).size(), 0) << name;
    }
    QFile summary(dir + QStringLiteral("/summary.txt"));
    ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
    // The summary's resync line, between two line ends.
    EXPECT_TRUE(summary.readAll().contains("\nResyncs: 1\n"));
    // Again into the same folder: refused, and it says why.
    const ProgramRun again = l.report({QStringLiteral("--report-dir"), dir});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("already holds"))) << again.err.toStdString();

    const QString none = l.file(QStringLiteral("none.pdf"));
    const ProgramRun empty = l.report({QStringLiteral("--report"), none, QStringLiteral("--from"),
                                       QStringLiteral("2001-01-01T00:00:00"), QStringLiteral("--to"),
                                       QStringLiteral("2001-01-02T00:00:00")});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(empty.err.contains(QStringLiteral("has no samples from"))) << empty.err.toStdString();
    // The failed run must leave no file behind.
    EXPECT_FALSE(QFileInfo::exists(none));

    // Times in the minutes-only form, so this exit code comes from the order check alone.
    const ProgramRun backwards = l.report({QStringLiteral("--report"), none, QStringLiteral("--from"),
                                           QStringLiteral("2001-01-02T00:00"), QStringLiteral("--to"),
                                           QStringLiteral("2001-01-01T00:00")});
    EXPECT_EQ(backwards.exitCode, 2);
    EXPECT_TRUE(backwards.err.contains(QStringLiteral("--from must come before --to")));
}
