// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One telnet conversation with the simulated router: option negotiation and
// IAC escaping through libtelnet, the login dialogue of the chosen style, then
// the command prompt. Everything is event driven so that a slow, stalled or
// flooding session never holds up the others.

#include "SimOptions.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <deque>
#include <random>

#include <libtelnet.h>

class QTcpSocket;

namespace lumaret::sim {

class RouterServer;

class RouterSession : public QObject {
    Q_OBJECT
public:
    RouterSession(QTcpSocket* socket, RouterServer& server);
    ~RouterSession() override;

    RouterSession(const RouterSession&) = delete;
    RouterSession& operator=(const RouterSession&) = delete;

private:
    enum class Stage {
        User, // "Login:" / "Username :" / "Username:"
        Password,
        Cli,            // Broadcom "> " before `sh`, special "CLI>"
        EnablePassword, // special: password after `enable`
        CliEnabled,     // special "CLI#"
        ShellUser,      // special: "Login: " after `shell`
        ShellPassword,
        Shell, // the prompt where DSL commands are typed
    };

    static void telnetEvent(telnet_t* telnet, telnet_event_t* event, void* self);
    void readSocket();
    void feedInput(const char* data, std::size_t size);
    void processLines();
    void handleLine(const QByteArray& raw);
    bool atCommandPrompt() const;
    int delayFor(const QByteArray& line) const;
    void handleLogin(const QString& line);
    void handleCommand(const QString& line);
    void runDslCommand(const QString& line);
    bool replayCommand(const QString& fileName);
    void sendText(const QString& text);
    void sendBytes(const QByteArray& bytes);
    QString promptText() const;
    void sendPrompt();
    void sendEcho(const QString& line);
    void sendLoginPrompt();
    void sendGarbage();
    void startFlood();
    void trickle();
    void closeWhenSent();
    QString notFound(const QString& line) const;
    QString lineEnd() const;

    QTcpSocket* socket_;
    RouterServer& server_;
    telnet_t* telnet_ = nullptr;
    Stage stage_ = Stage::User;
    QString pendingUser_;
    int failures_ = 0;

    QByteArray current_;
    bool afterCr_ = false;
    std::deque<QByteArray> lines_;

    QByteArray trickleQueue_;
    QTimer trickleTimer_;
    QTimer floodTimer_;
    bool closing_ = false;
    bool flooding_ = false;
    bool telnetBroken_ = false;
    bool thinking_ = false;     // a reply delay is running
    bool thoughtAbout_ = false; // the front line has been redrawn and delayed
    quint64 floodLines_ = 0;
    std::mt19937 rng_;
};

} // namespace lumaret::sim
