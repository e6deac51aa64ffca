// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording without a window: one Monitor on the settings of a folder,
// started at once, its event log and Stats text (or JSON lines) on stdout,
// ended after a number of samples, by a login failure or by a stop signal,
// with the same ordered close as the window's. It builds no widget.

#include "monitor/Monitor.h"
#include "monitor/SignalClose.h"
#include "update/UpdateClient.h"

#include <QObject>
#include <cstdio>
#include <memory>

namespace lumaret {

struct HeadlessConfig {
    MonitorConfig monitor;
    // Ends the run after this many samples; 0 runs until stopped.
    int maxSamples = 0;
    // Continues a recording an earlier run left open, without asking.
    bool resume = false;
    // Tests: ticks come due after this many seconds.
    int testIntervalSeconds = -1;
    // A close asked for by a signal waits this long for a running sample
    // before it goes ahead without it.
    int signalGraceMs = 1500;
    // Where the event log's lines go, each after "<lineName>: " when a
    // name is given (a service of many lines), and whether each sample's
    // Stats text follows them.
    std::FILE* logStream = stdout;
    QString lineName;
    bool printStats = true;
    // An SSH host key fingerprint to accept for a router not known yet.
    QString acceptHostKey;
    // The version the update check compares with (empty: the program's own).
    QString versionText;
    UpdateTimings updateTimings;
};

class HeadlessRun : public QObject {
    Q_OBJECT
public:
    HeadlessRun(HeadlessConfig config, const Clock& clock, QObject* parent = nullptr);
    ~HeadlessRun() override;

    Monitor& monitor() { return *monitor_; }
    // Reads the settings and begins recording from the event loop.
    void start();
    // SIGTERM, SIGINT or SIGHUP (by name): the recording ends as with Stop,
    // unless the run is to be continued (--resume), and the run closes in
    // order. A second signal, or the grace passing, closes without waiting
    // for a running sample.
    void closeOnSignal(const QString& signalName);
    // The settings file read again and put in force, the recording going on
    // (a service's SIGHUP).
    void reloadSettings();
    // The ordered close; waits for a running sample unless told otherwise.
    void close();
    bool closed() const { return closed_; }

Q_SIGNALS:
    // The run has closed: the program should end with this status.
    void finished(int exitStatus);

private:
    void operationFinished(int result);
    void refuse(const QString& text);
    void checkForUpdate();
    void applySettingsFile();
    void print(std::FILE* stream, const QString& text) const;

    HeadlessConfig config_;
    const Clock& clock_;
    std::unique_ptr<Monitor> monitor_;
    UpdateClient updates_;
    bool closed_ = false;
    bool closeWithoutSample_ = false;
    SignalClose signalClose_;
    bool stopOnSignal_ = false;
    // 1 after a refused start or a pause on a login error.
    int exitStatus_ = 0;
};

} // namespace lumaret
