// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The listening side of the simulated router: accepts telnet connections on
// 127.0.0.1, gives each one a RouterSession, and owns what the sessions share
// (the line, the command log, the clock).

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

    const SimOptions& options() const { return options_; }
    // The line as it stands now (advanced to the current time).
    LineModel& line();
    double now() const;
    void logCommand(const QString& command);

private:
    void acceptConnections();

    SimOptions options_;
    QTcpServer server_;
    QElapsedTimer clock_;
    LineModel line_;
    QFile log_;
};

} // namespace lumaret::sim
