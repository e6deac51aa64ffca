// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/HeadlessRun.h"

#include "core/ConsoleLine.h"
#include "monitor/RecordingFeed.h"
#include "settings/SettingsRules.h"
#include "update/UpdateFile.h"
#include "update/Version.h"

#include <QTimer>

namespace lumaret {

HeadlessRun::HeadlessRun(HeadlessConfig config, const Clock& clock, QObject* parent)
    : QObject(parent), config_(std::move(config)), clock_(clock),
      monitor_(std::make_unique<Monitor>(config_.monitor, clock_)), updates_(config_.updateTimings),
      signalClose_(
          *this, monitor_->eventLog(), config_.signalGraceMs, [this] { return closed_; },
          [this](bool withoutSample) {
              closeWithoutSample_ = closeWithoutSample_ || withoutSample;
              close();
          })
{
    Monitor& m = *monitor_;
    if (!config_.monitor.json) {
        connect(&m.eventLog(), &EventLog::lineAdded, this,
                [this](const QString& line) { print(config_.logStream, line); });
    }
    // Only a refused start asks anything of the user: the run cannot go on.
    connect(&m, &Monitor::messageRaised, this, &HeadlessRun::refuse);
    connect(&m, &Monitor::closeRequested, this, [this] { QTimer::singleShot(0, this, &HeadlessRun::close); });
    connect(&m, &Monitor::operationFinished, this, &HeadlessRun::operationFinished);
}

HeadlessRun::~HeadlessRun() = default;

void HeadlessRun::print(std::FILE* stream, const QString& text) const
{
    printLine(stream, config_.lineName.isEmpty() ? text : config_.lineName + QStringLiteral(": ") + text);
}

void HeadlessRun::applySettingsFile()
{
    Monitor& m = *monitor_;
    // The file as the window's pages would hold it after reading it.
    AppSettings s = fittedSettings(m.readSettings());
    if (config_.testIntervalSeconds > 0) {
        s.graphs.sampleInterval = config_.testIntervalSeconds * 1000;
    }
    if (!config_.acceptHostKey.isEmpty()) {
        s.login.sshHostKey = config_.acceptHostKey;
    }
    m.setSettings(s);
    m.cycle().exchange().loginPort = s.login.port.isEmpty() ? QStringLiteral("23") : s.login.port;
    m.cycle().exchange().specialPort = s.special.port.isEmpty() ? QStringLiteral("23") : s.special.port;
}

void HeadlessRun::reloadSettings()
{
    if (!closed_) {
        applySettingsFile();
    }
}

void HeadlessRun::start()
{
    Monitor& m = *monitor_;
    applySettingsFile();
    const AppSettings& s = m.settings();
    m.errors().chooseDays(s.misc.averageDays);
    m.errors().readFile(config_.monitor.programDir);
    checkForUpdate();
    QTimer::singleShot(0, this, [this] {
        if (closed_) {
            return;
        }
        monitor_->askKeyringAgain();
        const bool resume = config_.resume;
        if (!monitor_->recording().offerResume([resume](const QString&) { return resume; })) {
            monitor_->cycle().startButtonClick();
        }
    });
}

void HeadlessRun::refuse(const QString& text)
{
    print(stderr, text);
    exitStatus_ = 1;
    QTimer::singleShot(0, this, &HeadlessRun::close);
}

void HeadlessRun::operationFinished(int result)
{
    if ((result == rcOk || result == rcNoData) && !config_.monitor.json && config_.printStats) {
        printLine(stdout, monitor_->views().statsText);
    }
    if (monitor_->cycle().pausedAfterLoginError()) {
        // Nobody is there to press Start again: end the run so that scripts
        // and service managers see the failure (the events are logged first,
        // the close comes from the event loop).
        exitStatus_ = 1;
        QTimer::singleShot(0, this, &HeadlessRun::close);
    } else if (config_.maxSamples > 0 && monitor_->samplesTaken() >= config_.maxSamples) {
        QTimer::singleShot(0, this, &HeadlessRun::close);
    }
}

void HeadlessRun::checkForUpdate()
{
    const AppSettings& s = monitor_->settings();
    const auto server = webAddress(s.misc.updateServer);
    if (!s.misc.checkUpdates || !server) {
        return;
    }
    const QString own = config_.versionText.isEmpty() ? plainVersionText() : config_.versionText;
    fetchNewerVersion(updates_, *server, own, [this](std::optional<VersionFile> file) {
        if (file && !closed_) {
            monitor_->eventLog().addPlainLine(
                formatDateTime(clock_.now()) + QLatin1Char('\t') +
                QStringLiteral("Version %1 is available from the update server").arg(file->newest));
        }
    });
}

void HeadlessRun::close()
{
    if (closed_) {
        return;
    }
    Monitor& m = *monitor_;
    SamplingCycle& cycle = m.cycle();
    // The running sample still uses the client and the exchange area; the
    // cycle asks for the close again when it has ended.
    if (!closeWithoutSample_ && cycle.postponeClose()) {
        return;
    }
    closed_ = true;
    m.closeDown(
        [this, &m] {
            // A run without a window of its own keeps the stored window bounds.
            QString why;
            if (!m.writeSettings(m.settings(), Positions::KeepAsRead, &why)) {
                print(stderr, why);
            }
        },
        stopOnSignal_);
    Q_EMIT finished(exitStatus_);
}

void HeadlessRun::closeOnSignal(const QString& signalName)
{
    signalClose_.received(signalName, [this] {
        // A service manager stops a run this way: its recording ends as with
        // Stop. A run told to continue the open recording leaves it open for
        // the next start.
        Monitor& m = *monitor_;
        if (!config_.resume && (m.cycle().recording() || m.recording().recorder().currentId())) {
            stopOnSignal_ = true;
            m.cycle().stopButtonClick(false);
        }
    });
}

} // namespace lumaret
