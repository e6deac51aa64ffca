// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated router: accepts telnet connections on 127.0.0.1 and gives
// each one a RouterSession, or serves one session on stdin and stdout for an
// SSH server; and owns what the sessions share (the line, the command log,
// the clock).

#include "LineModel.h"
#include "SimOptions.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTcpServer>

namespace lumaret::sim {

class RouterServer : public QObject {
    Q_OBJECT
public:
    explicit RouterServer(const SimOptions& options, QObject* parent = nullptr);

    // Listens on the configured port; false with `error` set when it cannot.
    bool start(QString* error);
    quint16 port() const;
    // Instead of listening: one session on stdin and stdout that starts where
    // a login leads, with no telnet in between. stdioFinished() when it ends.
    bool startStdio(QString* error);

    const SimOptions& options() const { return options_; }
    // The line as it stands now (advanced to the current time).
    LineModel& line();
    double now() const;
    void logCommand(const QString& command);

Q_SIGNALS:
    void stdioFinished();

private:
    bool openLog(QString* error);
    void acceptConnections();

    SimOptions options_;
    QTcpServer server_;
    QElapsedTimer clock_;
    LineModel line_;
    QFile log_;
};

} // namespace lumaret::sim
