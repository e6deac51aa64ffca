// SPDX-License-Identifier: GPL-3.0-or-later
#include "sampling/TelnetClient.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include <cstddef>
#include <libtelnet.h>

namespace lumaret {

namespace {

// Routers want echo and suppress-go-ahead from their side; nothing else is
// agreed to, so no sub-negotiation can ever be asked of us.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

} // namespace

void telnetEventHandler(telnet_t*, telnet_event_t* ev, void* user)
{
    auto* self = static_cast<TelnetClient*>(user);
    switch (ev->type) {
    case TELNET_EV_DATA:
        self->pending_.append(ev->data.buffer, static_cast<qsizetype>(ev->data.size));
        break;
    case TELNET_EV_SEND:
        if (self->socket_) {
            self->socket_->write(ev->data.buffer, static_cast<qint64>(ev->data.size));
        }
        break;
    case TELNET_EV_ERROR:
        self->protocolError_ = true;
        break;
    default:
        break;
    }
}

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

TelnetClient::TelnetClient(TelnetTimings timings) : timings_(timings) {}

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
    if (telnet_) {
        telnet_free(telnet_);
        telnet_ = nullptr;
    }
    if (socket_) {
        socket_->abort();
        socket_.reset();
    }
    pending_.clear();
    protocolError_ = false;
}

bool TelnetClient::sendLine(const QString& text)
{
    if (!socket_ || !telnet_ || socket_->state() != QAbstractSocket::ConnectedState) {
        return false;
    }
    QByteArray bytes = text.toLatin1();
    bytes.append(useCRLF ? "\r\n" : "\n");
    telnet_send(telnet_, bytes.constData(), static_cast<size_t>(bytes.size()));
    while (socket_->bytesToWrite() > 0) {
        if (!socket_->waitForBytesWritten(timings_.silenceMs)) {
            return false;
        }
    }
    return true;
}

TelnetResult<QString> TelnetClient::receiveReply(const PromptRule& rule)
{
    using R = TelnetResult<QString>;
    QByteArray collected = pending_;
    pending_.clear();
    QElapsedTimer total;
    total.start();
    const bool watch = fastReplies && rule.canEnd();
    bool atPrompt = watch && endsAtPrompt(collected, rule);
    for (;;) {
        const int wait = atPrompt ? timings_.promptGraceMs : timings_.silenceMs;
        if (socket_->bytesAvailable() > 0 || socket_->waitForReadyRead(wait)) {
            const QByteArray raw = socket_->readAll();
            telnet_recv(telnet_, raw.constData(), static_cast<size_t>(raw.size()));
            collected.append(pending_);
            pending_.clear();
            if (protocolError_) {
                return R::fail(QStringLiteral("Telnet protocol error"));
            }
            if (collected.size() > timings_.maxReplyBytes) {
                return R::fail(QStringLiteral("Reply too long"));
            }
            if (total.elapsed() > timings_.maxReplyMs) {
                return R::fail(QStringLiteral("Reply did not end"));
            }
            atPrompt = watch && endsAtPrompt(collected, rule);
            continue;
        }
        if (socket_->state() != QAbstractSocket::ConnectedState) {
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
    const QString failPrefix = QStringLiteral("Error connecting to telnet server ") + targetHost +
                               QLatin1Char(':') + port + QStringLiteral(" as user ") + userName +
                               QStringLiteral(". Technical details: ");
    bool portOk = false;
    const uint portNumber = port.toUInt(&portOk);
    if (!portOk || portNumber > 65535) {
        return failPrefix + QStringLiteral("invalid port number");
    }
    if (targetHost.trimmed().isEmpty()) {
        return failPrefix + QStringLiteral("no router address");
    }

    socket_ = std::make_unique<QTcpSocket>();
    socket_->connectToHost(targetHost.trimmed(), static_cast<quint16>(portNumber));
    if (!socket_->waitForConnected(timings_.connectTimeoutMs)) {
        refused_ = socket_->error() == QAbstractSocket::ConnectionRefusedError;
        const QString reason = socket_->error() == QAbstractSocket::SocketTimeoutError
                                   ? QStringLiteral("connection timed out")
                                   : socket_->errorString();
        closeSocket();
        return failPrefix + reason;
    }
    telnet_ = telnet_init(kOptions, telnetEventHandler, 0, this);
    if (!telnet_) {
        closeSocket();
        return QStringLiteral("Unknown error while connecting");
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
            if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState) {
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
    if (!connected_ || !socket_) {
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
