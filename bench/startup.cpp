// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: from process start to the first shown main window, with a
// settings file, as a ratio to a bare Qt program that shows an empty window on
// the same machine in the same run (target <= 1.3). Both run on the offscreen
// platform, so the figure is the program's own work, not the X server's. A
// third program shows the same window with one label: the empty window never
// sets up fonts, which any window with a word in it does.

#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lumaret::bench;

namespace {

double runOnce(const QString& program, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--bare-window") {
        QApplication app(argc, argv);
        QWidget w;
        w.resize(776, 538);
        w.show();
        return exitAfterFirstTurn(app);
    }
    if (argc > 1 && QByteArray(argv[1]) == "--text-window") {
        // The same window with one line of text: the font set-up every
        // window that shows a word pays, which the empty one never does.
        QApplication app(argc, argv);
        QWidget w;
        auto* layout = new QVBoxLayout(&w);
        layout->addWidget(new QLabel(QStringLiteral("Downstream SNR margin: 6.1 dB")));
        w.resize(776, 538);
        w.show();
        return exitAfterFirstTurn(app);
    }
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QString lumaret = lumaretProgram();
    QTemporaryDir dir;
    QFile ini(dir.filePath(QStringLiteral("lumaret.ini")));
    if (!ini.open(QIODevice::WriteOnly)) {
        return 1;
    }
    ini.write(
        "[login]\nIPaddress=192.168.1.1\nTelnetname=admin\nTelnetPort=23\n[stats]\nCommandindex=6\n"
        "[graphs]\nShowCRC=1\nShowFEC=1\nShowQLN=1\nShowHlog=1\nShowSNRpertone=1\n[misc]\nShowEventlog=1\n"
        "Check updates=0\n");
    ini.close();
    const QStringList lumaretArgs = {QStringLiteral("--config-dir"), dir.path(),
                                     QStringLiteral("--test-quit-when-shown")};

    constexpr int kRuns = 15;
    std::vector<double> bare;
    std::vector<double> text;
    std::vector<double> ours;
    runOnce(self, {QStringLiteral("--bare-window")}); // warm the file cache for all three
    runOnce(self, {QStringLiteral("--text-window")});
    runOnce(lumaret, lumaretArgs);
    for (int i = 0; i < kRuns; ++i) {
        bare.push_back(runOnce(self, {QStringLiteral("--bare-window")}));
        text.push_back(runOnce(self, {QStringLiteral("--text-window")}));
        ours.push_back(runOnce(lumaret, lumaretArgs));
    }
    for (const auto* runs : {&bare, &text, &ours}) {
        if (*std::min_element(runs->begin(), runs->end()) < 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
    }
    const double b = median(bare);
    const double t = median(text);
    const double o = median(ours);
    std::printf("start-up to first shown window: lumaret %.1f ms, bare Qt window %.1f ms, ratio %.2f (target "
                "<= 1.3)\n",
                o, b, o / b);
    std::printf("  a Qt window with one label %.1f ms: lumaret's ratio to it %.2f\n", t, o / t);
    return 0;
}
