// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One conversation with the simulated router: the login dialogue of the
// chosen style, then the command prompt. The bytes come and go through a
// transport (telnet on a socket, or stdin and stdout behind an SSH server,
// which has logged the user in already). Everything is event driven so that a
// slow, stalled or flooding session never holds up the others.

#include "SimOptions.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <random>

namespace lumaret::sim {

class RouterServer;
class SessionTransport;

class RouterSession : public QObject {
    Q_OBJECT
public:
    enum class Opening {
        Login,    // banner and login prompt, as a telnet daemon opens
        LoggedIn, // where a successful login leads: SSH has authenticated the user
    };

    // Takes the transport over; the session deletes itself when it closes.
    RouterSession(SessionTransport* transport, RouterServer& server, Opening opening);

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

    void readInput();
    void feedInput(const QByteArray& data);
    void endOfInput();
    void finishAtEndOfInput();
    void processLines();
    void handleLine(const QByteArray& raw);
    bool atCommandPrompt() const;
    int delayFor(const QByteArray& line) const;
    void handleLogin(const QString& line);
    void enterAfterLogin();
    void handleCommand(const QString& line);
    void runDslCommand(const QString& line);
    bool replayCommand(const QString& fileName);
    void sendText(const QString& text);
    void sendWithLookAlike(const QString& full, qsizetype cut);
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

    SessionTransport* transport_;
    RouterServer& server_;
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
    bool inputEnded_ = false;
    bool thinking_ = false;     // a reply delay is running
    bool thoughtAbout_ = false; // the front line has been redrawn and delayed
    quint64 floodLines_ = 0;
    std::mt19937 rng_;
};

} // namespace lumaret::sim
