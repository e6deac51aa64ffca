// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: from process start to the first shown main window, with a
// settings file, as a ratio to a bare Qt program that shows an empty window on
// the same machine in the same run (target <= 1.3). Both run on the offscreen
// platform, so the figure is the program's own work, not the X server's.

#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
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
    std::vector<double> ours;
    runOnce(self, {QStringLiteral("--bare-window")}); // warm the file cache for both
    runOnce(lumaret, lumaretArgs);
    for (int i = 0; i < kRuns; ++i) {
        bare.push_back(runOnce(self, {QStringLiteral("--bare-window")}));
        ours.push_back(runOnce(lumaret, lumaretArgs));
    }
    if (std::min(*std::min_element(bare.begin(), bare.end()), *std::min_element(ours.begin(), ours.end())) <
        0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    const double b = median(bare);
    const double o = median(ours);
    std::printf("start-up to first shown window: lumaret %.1f ms, bare Qt window %.1f ms, ratio %.2f (target "
                "<= 1.3)\n",
                o, b, o / b);
    return 0;
}
