// SPDX-License-Identifier: GPL-3.0-or-later
#include "RouterServer.h"

#include "RouterSession.h"

#include <QTcpSocket>

namespace lumaret::sim {

RouterServer::RouterServer(const SimOptions& options, QObject* parent)
    : QObject(parent), options_(options), line_(options.line, options.seed, options.retrainSeconds)
{
    clock_.start();
    connect(&server_, &QTcpServer::newConnection, this, &RouterServer::acceptConnections);
}

bool RouterServer::start(QString* error)
{
    if (!options_.logFile.isEmpty()) {
        log_.setFileName(options_.logFile);
        if (!log_.open(QIODevice::WriteOnly | QIODevice::Append)) {
            if (error) {
                *error = QStringLiteral("cannot open log file %1: %2").arg(options_.logFile, log_.errorString());
            }
            return false;
        }
    }
    if (!server_.listen(QHostAddress::LocalHost, options_.port)) {
        if (error) {
            *error = server_.errorString();
        }
        return false;
    }
    return true;
}

quint16 RouterServer::port() const
{
    return server_.serverPort();
}

double RouterServer::now() const
{
    return static_cast<double>(clock_.nsecsElapsed()) / 1e9;
}

LineModel& RouterServer::line()
{
    if (!options_.stillLine) {
        line_.advance(now());
    }
    return line_;
}

void RouterServer::logCommand(const QString& command)
{
    if (!log_.isOpen()) {
        return;
    }
    log_.write(command.toUtf8() + '\n');
    log_.flush();
}

void RouterServer::acceptConnections()
{
    while (server_.hasPendingConnections()) {
        QTcpSocket* socket = server_.nextPendingConnection();
        if (!socket) {
            break;
        }
        if (options_.fault == Fault::Refuse) {
            // Some routers accept the TCP connection and hang up at once when
            // their telnet daemon is busy or disabled.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new RouterSession(socket, *this);
    }
}

} // namespace lumaret::sim
