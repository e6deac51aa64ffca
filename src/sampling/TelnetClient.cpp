// SPDX-License-Identifier: GPL-3.0-or-later
#include "sampling/TelnetClient.h"

#include "sampling/TelnetChannel.h"

#include <QElapsedTimer>
#include <QThread>

namespace lumaret {

QString decodeRouterText(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r') {
            // CR LF and CR NUL both mean a line end; a lone CR is dropped.
            if (i + 1 < bytes.size() && (bytes[i + 1] == '\n' || bytes[i + 1] == '\0')) {
                out.append(QLatin1Char('\n'));
                ++i;
            }
            continue;
        }
        if (c == '\0') {
            continue;
        }
        out.append(QLatin1Char(c));
    }
    return out;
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
    QByteArray collected;
    QElapsedTimer total;
    total.start();
    const bool watch = fastReplies && rule.canEnd();
    bool atPrompt = false;
    for (bool first = true;; first = false) {
        const int wait = first && firstWaitMs > 0 ? firstWaitMs
                         : atPrompt              ? timings_.promptGraceMs
                                                 : timings_.silenceMs;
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
            atPrompt = watch && endsAtPrompt(collected, rule);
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
    lastEndedAtPrompt_ = atPrompt;
    lastLine_ = fastReplies ? lastLineShown(collected) : QString();
    return R{true, decodeRouterText(collected), {}};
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
    loginReply_.clear();
    prompt_.clear();
    const QString port = targetPort.isEmpty() ? QStringLiteral("23") : targetPort;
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
    const auto welcome = receiveReply(welcomeRule);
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
    const auto afterName = receiveReply(nameRule);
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
        const auto afterPassword = receiveReply(passwordRule);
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
    const auto welcome = receiveReply(rule, timings_.connectTimeoutMs);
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
    return sendAndReceive(command, rule);
}

TelnetResult<QString> TelnetClient::runLoginStep(const QString& line, const QString& nextPrompt)
{
    // No echo is asked for: routers do not echo the passwords of a special
    // login. The prompt redrawn before an echo has no line end before it.
    PromptRule rule;
    rule.prompt = prompt_;
    rule.anyShellPrompt = true;
    rule.markers = {nextPrompt};
    auto r = sendAndReceive(line, rule);
    if (r.ok && fastReplies) {
        prompt_ = lastLine_;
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
    closeSocket();
    connected_ = false;
}

} // namespace lumaret
