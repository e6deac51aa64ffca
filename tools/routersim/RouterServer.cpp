// SPDX-License-Identifier: GPL-3.0-or-later
#include "RouterServer.h"

#include "RouterSession.h"
#include "StdioTransport.h"
#include "TelnetTransport.h"

#include <QTcpSocket>
#include <QTimer>

#include <unistd.h>

namespace lumaret::sim {

// The line model is built once from the options' kind, seed and retrain time, and every session
// gets this same model through line(); the clock starts here, so now() counts seconds from
// construction.
RouterServer::RouterServer(const SimOptions& options, QObject* parent)
    : QObject(parent), options_(options), line_(options.line, options.seed, options.retrainSeconds)
{
    clock_.start();
    connect(&server_, &QTcpServer::newConnection, this, &RouterServer::acceptConnections);
}

// The log is optional: with no file configured this succeeds at once, the file stays closed and
// logCommand() then writes nothing. The file is opened for appending, so commands from earlier
// runs stay in it.
bool RouterServer::openLog(QString* error)
{
    if (!options_.logFile.isEmpty()) {
        log_.setFileName(options_.logFile);
        if (!log_.open(QIODevice::WriteOnly | QIODevice::Append)) {
            if (error) {
                *error =
                    QStringLiteral("cannot open log file %1: %2").arg(options_.logFile, log_.errorString());
            }
            return false;
        }
    }
    return true;
}

bool RouterServer::start(QString* error)
{
    if (!openLog(error)) {
        return false;
    }
    // Only the loopback address is bound; a configured port of 0 lets the system pick one, which
    // port() then reports.
    if (!server_.listen(QHostAddress::LocalHost, options_.port)) {
        if (error) {
            *error = server_.errorString();
        }
        return false;
    }
    return true;
}

bool RouterServer::startStdio(QString* error)
{
    if (!openLog(error)) {
        return false;
    }
    if (options_.fault == Fault::Refuse) {
        // The channel closes before a byte is sent, as a busy daemon's would.
        QTimer::singleShot(0, this, &RouterServer::stdioFinished);
        return true;
    }
    // The session parents itself to this server and the transport to itself, and its destruction
    // is what emits stdioFinished.
    auto* session = new RouterSession(new StdioTransport(STDIN_FILENO, STDOUT_FILENO), *this,
                                      RouterSession::Opening::LoggedIn);
    connect(session, &QObject::destroyed, this, &RouterServer::stdioFinished);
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
    // With stillLine set the model is never moved forward in time, so counters and margins stay
    // put between replies; configure() still acts on it.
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
    // One newConnection signal can stand for several queued sockets, so they are all taken here.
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
        auto* transport = new TelnetTransport(socket);
        // A transport that could not start gets no session; the loop goes on with the next
        // connection.
        if (!transport->started()) {
            delete transport;
            continue;
        }
        // Sessions over TCP start at the login banner and prompt; each one parents itself to this
        // server.
        new RouterSession(transport, *this, RouterSession::Opening::Login);
    }
}

} // namespace lumaret::sim
