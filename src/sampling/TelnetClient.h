// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The login-aware router client: the login steps, the prompt learning and
// where each reply ends, over a router channel (telnet, see TelnetChannel).
// All calls are made from the worker thread that connected; the settings
// are written by the UI thread only while no worker runs.

#include "sampling/PromptMatch.h"
#include "sampling/RouterChannel.h"
#include "sampling/SshChannel.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>

namespace lumaret {

// Waits and bounds of one conversation. The defaults are what routers need;
// tests shorten the waits where the test is not about them.
struct TelnetTimings {
    int silenceMs = 1000; // a reply ends after this long without data
    int stepWaitMs = 50;  // pause between the login steps
    int connectTimeoutMs = 10000;
    // A router that never falls silent must not hold the worker forever: past
    // either bound the command fails with its own result code.
    int maxReplyMs = 60000;
    qint64 maxReplyBytes = 4 * 1024 * 1024;
    // Fast replies: a prompt that output could still imitate (any shell
    // prompt, a login marker, the prompt without its trailing blank) ends
    // the reply once this long has passed without more bytes. The pieces of
    // one reply arrive about 0.1 ms apart (routersim on loopback: median
    // 0.03 ms, 99% within 0.13 ms; a full TCP segment takes 0.12 ms on a
    // 100 Mbit/s LAN). The router's own prompt seen again whole ends a reply
    // at once, unless this router was caught going on past one.
    int promptGraceMs = 3;
};

// A call that failed, with the reason (stands in for a raised error).
struct TelnetError {
    QString message;
};

template <typename T> struct TelnetResult {
    bool ok = true;
    T value{};
    QString error;
    static TelnetResult fail(QString e) { return TelnetResult{false, T{}, std::move(e)}; }
};

class TelnetClient {
public:
    explicit TelnetClient(TelnetTimings timings = {});
    ~TelnetClient();
    TelnetClient(const TelnetClient&) = delete;
    TelnetClient& operator=(const TelnetClient&) = delete;

    // Settings (persist between conversations).
    QString targetHost;
    QString targetPort; // empty means "23"
    QString userName;
    QString password;
    QString loginPrompt = QStringLiteral("Login:");
    QString passwordPrompt = QStringLiteral("Password:");
    bool alwaysSendLogin = false;
    bool loginDelay = false;
    quint16 loginDelayTime = 100;
    bool useCRLF = false;
    // Read each reply up to the router's prompt instead of to a second of
    // silence; the silence still ends a reply that shows no prompt. The login
    // then waits for its prompts instead of fixed pauses.
    bool fastReplies = false;
    // Fast replies, special login: the prompt the router shows after the
    // password (the third prompt of the script).
    QString promptAfterLogin;
    // Log in over SSH instead of telnet: SSH authenticates with userName and
    // password (or the key file) and the conversation starts at the shell.
    bool ssh = false;
    SshSettings sshSettings;

    const TelnetTimings& timings() const { return timings_; }
    bool connected() const { return connected_; }
    // The last text collected during the login.
    QString loginReply() const { return loginReply_; }
    // The router closed the connection after the password was sent; many do
    // that after "Login incorrect". loginReply() then holds what it said.
    bool hungUpAfterPassword() const { return hungUpAfterPassword_; }
    // The last connect was turned away at once: the address answers, but
    // nothing listens on the port (a wrong port, or telnet switched off).
    bool connectionRefused() const { return refused_; }
    // Fast replies: the router's prompt as learned from the end of the login
    // and of each extra login step (escapes and redraws removed).
    QString prompt() const { return prompt_; }
    // Fast replies: a step of the last login waited for the silence because
    // its prompt did not come.
    bool loginEndedBySilence() const { return loginEndedBySilence_; }
    // Fast replies: a command's reply in this conversation ended by silence
    // because no prompt came.
    bool replyEndedBySilence() const { return replyEndedBySilence_; }
    // Fast replies: the last reply collected ended at a prompt, not by silence.
    bool lastReplyEndedAtPrompt() const { return fastReplies && lastEndedAtPrompt_; }
    // Fast replies: a reply of this conversation went on after the line
    // that ended it (its tail came before the next command's echo, or after
    // the last reply): what was read may be cut, so the sample is taken
    // again. From then on every prompt ends a reply only after
    // learnedGraceMs() of quiet.
    bool replyCut() const { return replyCut_; }
    int learnedGraceMs() const { return learnedGraceMs_; }
    // SSH: what the last connect found of the router's host key and its
    // fingerprint, and whether the router refused the login.
    HostKeyState hostKeyState() const { return hostKeyState_; }
    QString hostKeyFingerprint() const { return fingerprint_; }
    bool sshLoginRefused() const { return sshLoginRefused_; }

    // "Connected", or a text saying why not. Never fails itself: every
    // connection problem is part of the returned text.
    QString connectAndLogin();
    // The reply to one command line (prompt included), or a failure.
    TelnetResult<QString> runCommand(const QString& command);
    // A line typed where the prompt may change (the second-stage shell
    // command, special-login responses): with fast replies its reply ends at
    // `nextPrompt` or at any shell prompt, and its last line becomes the
    // prompt. Otherwise the same as runCommand.
    TelnetResult<QString> runLoginStep(const QString& line, const QString& nextPrompt = {});
    void logout();

private:
    // Collects a reply: up to a second of silence, or with fast replies up to
    // where `rule` sees the prompt. lastLine_ is the reply's last line then.
    // firstWaitMs, when given, is how long the first bytes may take instead
    // of the silence (a shell still starting).
    TelnetResult<QString> receiveReply(const PromptRule& rule = {}, int firstWaitMs = -1);
    // A login step's reply, its rule told the last line the router showed
    // at this step in the last login; that line is then learned again.
    TelnetResult<QString> receiveLoginStep(PromptRule rule, const QString& step, int firstWaitMs = -1);
    void noteCut();
    TelnetResult<QString> sendAndReceive(const QString& line, const PromptRule& rule);
    QString startShell();
    void stepWait() const;
    bool sendLine(const QString& text);
    void closeSocket();
    void sleepMs(int ms) const;

    TelnetTimings timings_;
    std::unique_ptr<RouterChannel> channel_;
    bool channelIsSsh_ = false;
    HostKeyState hostKeyState_ = HostKeyState::NotChecked;
    QString fingerprint_;
    bool sshLoginRefused_ = false;
    bool connected_ = false;
    bool hungUpAfterPassword_ = false;
    bool refused_ = false;
    QString loginReply_;
    QString prompt_;
    QString lastLine_;
    bool lastEndedAtPrompt_ = false;
    // The last reply as it came, kept for a look at what preceded its echo.
    QByteArray readBuffer_;
    bool replyCut_ = false;
    int learnedGraceMs_ = 0;
    // Who the learned lines and grace belong to: another router, port or
    // user starts again from nothing.
    QString learnedFor_;
    QHash<QString, QString> learnedLines_;
    int loginSteps_ = 0;
    bool loginEndedBySilence_ = false;
    bool replyEndedBySilence_ = false;
};

// Text as routers send it: 8-bit characters; CR LF and CR NUL become LF,
// stray CR and NUL are dropped so the parsers see plain lines.
QString decodeRouterText(const QByteArray& bytes);

} // namespace lumaret
