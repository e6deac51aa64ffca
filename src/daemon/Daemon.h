// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Many lines in one process: a recording without a window for each settings
// folder, side by side on one event loop. A line that cannot start or stops
// on its own (no router set, a wrong password with "Pause on error") ends
// alone; the others go on. A stop signal closes every line in order; SIGHUP
// has each read its settings again while its recording goes on.

#include "core/DateTime.h"
#include "monitor/FolderLock.h"
#include "monitor/HeadlessRun.h"
#include "monitor/StopSignals.h"
#include "monitor/WebSite.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

namespace lumaret {

struct DaemonOptions {
    QStringList configDirs;
    bool json = false;
    int testIntervalSeconds = -1;
    int testSilenceMs = -1;
};

// The line's name: "Line name" of its settings, else its folder's name.
QString lineNameOf(const QString& programDir);
// A line's lumaret.ini as read (a missing file gives the defaults).
AppSettings settingsIn(const QString& programDir);

class Daemon : public QObject {
    Q_OBJECT
public:
    Daemon(DaemonOptions options, const Clock& clock, QObject* parent = nullptr);
    ~Daemon() override;

    // Starts every line it can; false (each reason on stderr) when none can.
    bool start();
    void signalReceived(int signalNumber);
    // The exposition of every running line, from what their samples left.
    QByteArray metrics(bool openMetrics) const;
    // The lines the web view lists: those still running.
    std::vector<WebSite::Line> webLines() const;
    // Some line's sample still runs on its worker thread.
    bool sampleRunning() const;

Q_SIGNALS:
    // Every line has closed: the process should end with this status.
    void finished(int exitStatus);

private:
    struct Line {
        QString name;
        std::unique_ptr<FolderLock> lock;
        std::unique_ptr<HeadlessRun> run;
        bool closed = false;
    };
    void lineFinished(Line& line);

    DaemonOptions options_;
    const Clock& clock_;
    std::vector<std::unique_ptr<Line>> lines_;
    bool stopping_ = false;
};

} // namespace lumaret
