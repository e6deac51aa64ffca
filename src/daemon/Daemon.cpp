// SPDX-License-Identifier: GPL-3.0-or-later
#include "daemon/Daemon.h"

#include "core/ConsoleLine.h"
#include "settings/AppSettings.h"
#include "settings/IniFile.h"
#include "settings/ProgramDir.h"
#include "settings/SettingsRules.h"

#include <csignal>

namespace lumaret {

// The file name is appended with no separator added, so the folder path must already end in one,
// as the paths from programDir are used here.
AppSettings settingsIn(const QString& programDir)
{
    IniFile ini;
    ini.load(programDir + QStringLiteral("lumaret.ini"));
    return readSettingsFile(ini, programDir);
}

QString lineNameOf(const QString& programDir)
{
    return lineName(settingsIn(programDir), programDir);
}

Daemon::Daemon(DaemonOptions options, const Clock& clock, QObject* parent)
    : QObject(parent), options_(std::move(options)), clock_(clock)
{
}

Daemon::~Daemon() = default;

// Each line is built, locked and connected in the first loop and started only in the second. A run
// that finished while later lines were still being added would otherwise find every line so far
// closed and end the whole daemon early.
bool Daemon::start()
{
    QStringList taken;
    for (const QString& configured : options_.configDirs) {
        auto line = std::make_unique<Line>();
        const QString dir = programDir(configured);
        // Two folders of one name would give one series twice: the later
        // ones are told apart by a number.
        line->name = lineNameOf(dir);
        // With two folders both named "home", the second becomes "home-2" and a third "home-3".
        for (int n = 2; taken.contains(line->name); ++n) {
            line->name = lineNameOf(dir) + QStringLiteral("-%1").arg(n);
        }
        line->lock = std::make_unique<FolderLock>(dir);
        // A folder locked by another process is reported and skipped, and its name is not reserved
        // in `taken`.
        if (line->lock->take() == FolderLock::Result::HeldByAnother) {
            printLine(stderr, line->name + QStringLiteral(": ") + line->lock->heldMessage());
            continue;
        }
        taken << line->name;

        HeadlessConfig config;
        config.monitor.programDir = dir;
        config.monitor.json = options_.json;
        config.monitor.jsonStream = stderr;
        config.monitor.lineName = line->name;
        config.monitor.ownMetricsEndpoint = false;
        config.logStream = stderr;
        config.lineName = line->name;
        config.printStats = false;
        config.testIntervalSeconds = options_.testIntervalSeconds;
        // Only a positive test value replaces the monitor's silence timing; the default -1 leaves
        // it as it is.
        if (options_.testSilenceMs > 0) {
            config.monitor.timings.silenceMs = options_.testSilenceMs;
        }
        line->run = std::make_unique<HeadlessRun>(config, clock_);
        // The Line is heap-owned, so this pointer stays valid after the unique_ptr moves into
        // lines_.
        Line* l = line.get();
        connect(line->run.get(), &HeadlessRun::finished, this, [this, l](int) { lineFinished(*l); });
        lines_.push_back(std::move(line));
    }
    for (const auto& line : lines_) {
        line->run->start();
    }
    return !lines_.empty();
}

// The status is 0 only when a stop signal came first; lines that all ended on their own give 1.
void Daemon::lineFinished(Line& line)
{
    line.closed = true;
    line.lock->release();
    for (const auto& l : lines_) {
        if (!l->closed) {
            return;
        }
    }
    // Every line has ended: by a stop signal that is the service's normal
    // end; on their own, each failed.
    Q_EMIT finished(stopping_ ? 0 : 1);
}

// SIGHUP reloads settings and stops nothing; any other signal marks the stop and closes only the
// lines still open.
void Daemon::signalReceived(int signalNumber)
{
    if (signalNumber == SIGHUP) {
        for (const auto& l : lines_) {
            l->run->reloadSettings();
        }
        return;
    }
    stopping_ = true;
    for (const auto& l : lines_) {
        if (!l->closed) {
            l->run->closeOnSignal(StopSignals::name(signalNumber));
        }
    }
}

QByteArray Daemon::metrics(bool openMetrics) const
{
    std::vector<NamedLineMetrics> lines;
    // Closed lines are left out, so only running lines' metrics are exposed.
    for (const auto& l : lines_) {
        if (!l->closed) {
            lines.push_back({l->name, &l->run->monitor().metrics()});
        }
    }
    return metricsExposition(lines, openMetrics);
}

std::vector<WebSite::Line> Daemon::webLines() const
{
    std::vector<WebSite::Line> lines;
    for (const auto& l : lines_) {
        if (!l->closed) {
            lines.push_back({l->name, &l->run->monitor()});
        }
    }
    return lines;
}

bool Daemon::sampleRunning() const
{
    for (const auto& l : lines_) {
        if (l->run->monitor().cycle().busy()) {
            return true;
        }
    }
    return false;
}

} // namespace lumaret
