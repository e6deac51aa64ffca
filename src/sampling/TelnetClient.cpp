// SPDX-License-Identifier: GPL-3.0-or-later
#include "sampling/TelnetClient.h"

#include "sampling/TelnetChannel.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

namespace lumaret {

namespace {

// Well above a 4096-tone dump (about 100 KiB).
constexpr qsizetype kKeptBufferBytes = 512 * 1024;

} // namespace

QString decodeRouterText(const QByteArray& bytes)
{
    // Most replies hold no NUL and only CR LF line ends: those are taken
    // out in bytes, and the text made in one conversion.
    QByteArray plain;
    plain.reserve(bytes.size());
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype from = 0;
    for (;;) {
        qsizetype at = from;
        while (at < n && p[at] != '\r' && p[at] != '\0') {
            ++at;
        }
        plain.append(p + from, at - from);
        if (at >= n) {
            break;
        }
        if (p[at] == '\r' && at + 1 < n && (p[at + 1] == '\n' || p[at + 1] == '\0')) {
            // CR LF and CR NUL both mean a line end; a lone CR is dropped.
            plain.append('\n');
            ++at;
        }
        from = at + 1;
    }
    return QString::fromLatin1(plain);
}

TelnetClient::TelnetClient(TelnetTimings timings)
    : timings_(timings), channel_(std::make_unique<TelnetChannel>())
{
}

TelnetClient::~TelnetClient()
{
    closeSocket();
}

void TelnetClient::sleepMs(int ms) const
{
    if (ms > 0) {
        QThread::msleep(static_cast<unsigned long>(ms));
    }
}

void TelnetClient::closeSocket()
{
    channel_->close();
}

bool TelnetClient::sendLine(const QString& text)
{
    QByteArray bytes = text.toLatin1();
    bytes.append(useCRLF ? "\r\n" : "\n");
    return channel_->send(bytes, timings_.silenceMs);
}

TelnetResult<QString> TelnetClient::receiveReply(const PromptRule& rule, int firstWaitMs)
{
    using R = TelnetResult<QString>;
    // One buffer for every reply: growing a fresh one to a per-tone dump's
    // size costs more than reading the dump.
    QByteArray& collected = readBuffer_;
    if (collected.capacity() > kKeptBufferBytes) {
        collected = QByteArray(); // an outsized reply does not keep its memory
    }
    collected.truncate(0);
    QElapsedTimer total;
    total.start();
    const bool watch = fastReplies && rule.canEnd();
    PromptEnd end = PromptEnd::None;
    for (bool first = true;; first = false) {
        int wait = timings_.silenceMs;
        if (first && firstWaitMs > 0) {
            wait = firstWaitMs;
        } else if (end == PromptEnd::Sure) {
            wait = learnedGraceMs_;
        } else if (end == PromptEnd::Maybe) {
            wait = std::max(timings_.promptGraceMs, learnedGraceMs_);
        }
        if (end == PromptEnd::Sure && wait <= 0) {
            break;
        }
        const RouterChannel::Read got = channel_->read(collected, wait);
        if (got == RouterChannel::Read::Failed) {
            return R::fail(channel_->failure());
        }
        if (got == RouterChannel::Read::Data) {
            if (collected.size() > timings_.maxReplyBytes) {
                return R::fail(QStringLiteral("Reply too long"));
            }
            if (total.elapsed() > timings_.maxReplyMs) {
                return R::fail(QStringLiteral("Reply did not end"));
            }
            end = watch ? promptEnd(collected, rule) : PromptEnd::None;
            continue;
        }
        if (got == RouterChannel::Read::Closed) {
            // The router hung up instead of falling silent: what came is not a
            // whole reply, but it may say why (a rejected login).
            connected_ = false;
            R closed = R::fail(QStringLiteral("Connection closed by router"));
            closed.value = decodeRouterText(collected);
            return closed;
        }
        break; // a full silence, or the prompt and nothing after it
    }
    lastEndedAtPrompt_ = end != PromptEnd::None;
    lastLine_ = fastReplies ? lastLineShown(collected) : QString();
    return R{true, decodeRouterText(collected), {}};
}

TelnetResult<QString> TelnetClient::receiveLoginStep(PromptRule rule, const QString& step, int firstWaitMs)
{
    rule.exactLast = learnedLines_.value(step);
    auto r = receiveReply(rule, firstWaitMs);
    if (r.ok && fastReplies && !lastLine_.isEmpty()) {
        // Where the router stopped and waited, a silence included: it shows
        // the same at this step next time.
        learnedLines_.insert(step, lastLine_);
    }
    return r;
}

void TelnetClient::noteCut()
{
    // A line like this router's prompt was not the end of its reply: every
    // prompt now waits a grace, doubled each time it proves too short, and
    // never near the silence.
    replyCut_ = true;
    learnedGraceMs_ =
        std::min(std::max(timings_.promptGraceMs, 2 * learnedGraceMs_), std::max(1, timings_.silenceMs / 4));
}

void TelnetClient::stepWait() const
{
    // With fast replies each step waits for its prompt instead.
    if (!fastReplies) {
        sleepMs(timings_.stepWaitMs);
    }
}

QString TelnetClient::connectAndLogin()
{
    closeSocket();
    connected_ = false;
    hungUpAfterPassword_ = false;
    refused_ = false;
    loginEndedBySilence_ = false;
    replyEndedBySilence_ = false;
    replyCut_ = false;
    lastEndedAtPrompt_ = false;
    loginSteps_ = 0;
    loginReply_.clear();
    prompt_.clear();
    const QString port = targetPort.isEmpty() ? QStringLiteral("23") : targetPort;
    const QString identity = (ssh ? QStringLiteral("ssh ") : QStringLiteral("telnet ")) +
                             targetHost.trimmed() + QLatin1Char(':') + port + QLatin1Char(' ') + userName;
    if (identity != learnedFor_) {
        learnedFor_ = identity;
        learnedLines_.clear();
        learnedGraceMs_ = 0;
    }
    if (port == QStringLiteral("0")) {
        return QStringLiteral("Port cannot be 0");
    }
    const QString failPrefix = (ssh ? QStringLiteral("Error connecting to SSH server ")
                                    : QStringLiteral("Error connecting to telnet server ")) +
                               targetHost + QLatin1Char(':') + port + QStringLiteral(" as user ") + userName +
                               QStringLiteral(". Technical details: ");
    bool portOk = false;
    const uint portNumber = port.toUInt(&portOk);
    if (!portOk || portNumber > 65535) {
        return failPrefix + QStringLiteral("invalid port number");
    }
    if (targetHost.trimmed().isEmpty()) {
        return failPrefix + QStringLiteral("no router address");
    }

    hostKeyState_ = HostKeyState::NotChecked;
    fingerprint_.clear();
    sshLoginRefused_ = false;
    if (ssh) {
        SshSettings s = sshSettings;
        s.userName = userName;
        s.password = password;
        // A key file's passphrase is kept where the password is (the keyring).
        s.keyPassphrase = password;
        channel_ = std::make_unique<SshChannel>(s);
    } else if (channelIsSsh_) {
        channel_ = std::make_unique<TelnetChannel>();
    }
    channelIsSsh_ = ssh;
    const ChannelOpen opened =
        channel_->open(targetHost.trimmed(), static_cast<quint16>(portNumber), timings_.connectTimeoutMs);
    if (ssh) {
        const auto& sshChannel = static_cast<const SshChannel&>(*channel_);
        hostKeyState_ = sshChannel.hostKeyState();
        fingerprint_ = sshChannel.fingerprint();
        sshLoginRefused_ = sshChannel.authenticationFailed();
    }
    if (!opened.ok) {
        refused_ = opened.refused;
        return failPrefix + opened.reason;
    }
    if (ssh) {
        return startShell();
    }
    connected_ = true;

    auto loginFailed = [this] {
        connected_ = false;
        closeSocket();
        return QStringLiteral("Error logging into telnet server");
    };
    PromptRule welcomeRule;
    welcomeRule.markers = {loginPrompt};
    // Only a silence that was waited for counts; a router that hangs up is
    // a failure of its own.
    auto noteSilence = [this] {
        loginEndedBySilence_ = loginEndedBySilence_ || (fastReplies && !lastEndedAtPrompt_);
    };
    const auto welcome = receiveLoginStep(welcomeRule, QStringLiteral("welcome"));
    if (!welcome.ok) {
        return loginFailed();
    }
    noteSilence();
    stepWait();
    if (alwaysSendLogin || welcome.value.toUpper().contains(loginPrompt.toUpper())) {
        if (loginDelay) {
            sleepMs(loginDelayTime);
        }
        if (!sendLine(userName)) {
            return loginFailed();
        }
    }
    stepWait();
    PromptRule nameRule;
    nameRule.markers = {passwordPrompt};
    const auto afterName = receiveLoginStep(nameRule, QStringLiteral("name"));
    if (!afterName.ok) {
        return loginFailed();
    }
    noteSilence();
    loginReply_ = afterName.value;
    if (alwaysSendLogin || loginReply_.toUpper().contains(passwordPrompt.toUpper())) {
        if (loginDelay) {
            sleepMs(loginDelayTime);
        }
        if (!sendLine(password)) {
            return loginFailed();
        }
        stepWait();
        // A shell prompt, or the login prompts again after a wrong password.
        PromptRule passwordRule;
        passwordRule.anyShellPrompt = true;
        passwordRule.markers = {loginPrompt, passwordPrompt, promptAfterLogin};
        const auto afterPassword = receiveLoginStep(passwordRule, QStringLiteral("password"));
        if (!afterPassword.ok) {
            if (!channel_->isOpen()) {
                hungUpAfterPassword_ = true;
                loginReply_ = afterPassword.value;
            }
            return loginFailed();
        }
        loginReply_ = afterPassword.value;
        noteSilence();
    }
    prompt_ = lastLine_;
    return QStringLiteral("Connected");
}

QString TelnetClient::startShell()
{
    // SSH has logged in: what the router shows first ends at its prompt.
    // Starting the session's shell can take longer than a reply's silence,
    // so the first bytes get the connect's own bound.
    connected_ = true;
    PromptRule rule;
    rule.anyShellPrompt = true;
    const auto welcome = receiveLoginStep(rule, QStringLiteral("shell"), timings_.connectTimeoutMs);
    if (!welcome.ok) {
        connected_ = false;
        closeSocket();
        return QStringLiteral("Error logging into the router over SSH");
    }
    loginEndedBySilence_ = fastReplies && !lastEndedAtPrompt_;
    loginReply_ = welcome.value;
    prompt_ = lastLine_;
    return QStringLiteral("Connected");
}

TelnetResult<QString> TelnetClient::runCommand(const QString& command)
{
    PromptRule rule;
    rule.echo = command;
    rule.prompt = prompt_;
    rule.exactLast = prompt_;
    // Any reply that ended at a prompt, at once or after a grace, may have
    // had more to come.
    const bool tailPossible = lastEndedAtPrompt_;
    auto r = sendAndReceive(command, rule);
    if (r.ok && fastReplies && tailPossible && strayBeforeEcho(readBuffer_, command, prompt_)) {
        noteCut();
    }
    return r;
}

TelnetResult<QString> TelnetClient::runLoginStep(const QString& line, const QString& nextPrompt)
{
    // No echo is asked for: routers do not echo the passwords of a special
    // login. The prompt redrawn before an echo has no line end before it.
    PromptRule rule;
    rule.prompt = prompt_;
    rule.anyShellPrompt = true;
    rule.markers = {nextPrompt};
    // Steps are told apart by their place: a script may type the same
    // line twice (a name, then the same text as the password).
    const QString step = QStringLiteral("step ") + QString::number(++loginSteps_);
    rule.exactLast = learnedLines_.value(step);
    auto r = sendAndReceive(line, rule);
    if (r.ok && fastReplies) {
        prompt_ = lastLine_;
        if (!lastLine_.isEmpty()) {
            learnedLines_.insert(step, lastLine_);
        }
    }
    return r;
}

TelnetResult<QString> TelnetClient::sendAndReceive(const QString& line, const PromptRule& rule)
{
    if (!connected_) {
        return TelnetResult<QString>::fail(QStringLiteral("Can only run command when connected"));
    }
    if (!sendLine(line)) {
        connected_ = false;
        return TelnetResult<QString>::fail(QStringLiteral("Unable to send command"));
    }
    auto r = receiveReply(rule);
    if (r.ok && fastReplies && !lastEndedAtPrompt_) {
        replyEndedBySilence_ = true;
    }
    return r;
}

void TelnetClient::logout()
{
    if (fastReplies && lastEndedAtPrompt_ && connected_) {
        // The last reply's tail, if it had one, would be here by now or
        // never: one look that does not wait.
        QByteArray tail;
        if (channel_->read(tail, 0) == RouterChannel::Read::Data && !tail.isEmpty()) {
            noteCut();
        }
    }
    lastEndedAtPrompt_ = false;
    closeSocket();
    connected_ = false;
}

} // namespace lumaret
