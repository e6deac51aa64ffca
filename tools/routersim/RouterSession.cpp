// SPDX-License-Identifier: GPL-3.0-or-later
#include "RouterSession.h"

#include "Commands.h"
#include "RouterServer.h"
#include "SessionTransport.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <libtelnet.h>

namespace lumaret::sim {

namespace {

// A client that never sends a line end must not make us buffer without end.
constexpr qsizetype kMaxLineBytes = 4096;
// Input is read only while fewer lines than this wait for their answer, so a
// client that pipes commands faster than it reads replies is throttled by TCP.
constexpr std::size_t kMaxQueuedLines = 64;
// Bytes taken per read; readInput() reads again until the queue bound is hit, so a large paste is
// cut into lines piece by piece.
constexpr qint64 kReadChunk = 4096;
// Stop answering while this much output is still unsent to a client that does
// not read.
constexpr qint64 kMaxUnsentBytes = 1 << 20;
// Gap between pieces under the slow fault. The first piece goes out at once in sendBytes(), then
// one every 300 ms.
constexpr int kTrickleGapMs = 300;
// The flood timer calls startFlood() this often; each call adds about 16 KiB unless a quarter of
// kMaxUnsentBytes (256 KiB) is already waiting.
constexpr int kFloodTickMs = 5;
constexpr qint64 kFloodChunk = 16 * 1024;
// Counted only for the first login; wrong passwords at the shell login behind `shell` are not
// counted and never close the session.
constexpr int kMaxLoginFailures = 3;
// Far longer than the pieces of one reply are apart, far shorter than the
// second of silence that ends a reply.
constexpr int kLookAlikePauseMs = 50;

// Sent after login by the shell styles that have no banner of their own, and on `sh` from the
// Broadcom CLI.
const QString kBusyBoxBanner =
    QStringLiteral("\n\nBusyBox v1.17.2 (2015-06-03 11:47:08 CST) built-in shell (ash)\n"
                   "Enter 'help' for a list of built-in commands.\n\n");
// Sent instead of the BusyBox banner in the Lantiq style.
const QString kOpenWrtBanner =
    QStringLiteral("\n\nBusyBox v1.33.2 (2022-10-09 16:19:04 UTC) built-in shell (ash)\n\n"
                   " OpenWrt 21.02.5, r16688-fa9a932fdb\n"
                   " -----------------------------------------------------\n");

} // namespace

// The session belongs to the server and the transport to the session, so a closed transport's
// deleteLater removes both. The seed mixes in the transport's address, so sessions started with
// one seed draw different garbage.
RouterSession::RouterSession(SessionTransport* transport, RouterServer& server, Opening opening)
    : QObject(&server), transport_(transport), server_(server),
      rng_(server.options().seed ^ static_cast<std::uint32_t>(reinterpret_cast<quintptr>(transport)))
{
    transport_->setParent(this);
    connect(transport_, &SessionTransport::readyRead, this, &RouterSession::readInput);
    // Writes that drain the output call processLines() again, which resumes lines held back by
    // kMaxUnsentBytes or by a finished trickle.
    connect(transport_, &SessionTransport::bytesWritten, this, &RouterSession::processLines);
    connect(transport_, &SessionTransport::inputEnded, this, &RouterSession::endOfInput);
    connect(transport_, &SessionTransport::closed, this, &QObject::deleteLater);
    trickleTimer_.setInterval(kTrickleGapMs);
    connect(&trickleTimer_, &QTimer::timeout, this, &RouterSession::trickle);
    floodTimer_.setInterval(kFloodTickMs);
    connect(&floodTimer_, &QTimer::timeout, this, &RouterSession::startFlood);
    // The stdio path skips the banner and login and starts where a good password would lead.
    if (opening == Opening::LoggedIn) {
        enterAfterLogin();
        return;
    }
    switch (server_.options().style) {
    case LoginStyle::Broadcom:
        sendText(QStringLiteral("BCM963268 Broadband Router\n"));
        break;
    case LoginStyle::Thomson:
        sendText(QStringLiteral("\n") + QString(72, QLatin1Char('-')) +
                 QStringLiteral("\n\n   Technicolor-style gateway (simulated)\n\n") +
                 QString(72, QLatin1Char('-')) + QStringLiteral("\n\n"));
        break;
    case LoginStyle::Special:
        sendText(QStringLiteral("Welcome to the simulated gateway\n"));
        break;
    case LoginStyle::TrendChip:
        sendText(QStringLiteral("TrendChip-style ADSL router (simulated)\n"));
        break;
    case LoginStyle::Lantiq:
        sendText(QStringLiteral("OpenWrt on a Lantiq VRX200 modem (simulated)\n\n"));
        break;
    }
    sendLoginPrompt();
}

// sendText() converts to CR LF only when this is two characters long.
QString RouterSession::lineEnd() const
{
    const SimOptions& o = server_.options();
    return (o.crlf || o.style == LoginStyle::Thomson) ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

void RouterSession::readInput()
{
    // Once closing, input is thrown away so it cannot pile up.
    if (closing_) {
        transport_->discardInput();
        return;
    }
    // Reading stops while 64 lines wait; the bytes stay in the transport, which is what throttles
    // the sender, and processLines() calls this again once the queue shrinks.
    while (lines_.size() < kMaxQueuedLines && transport_->bytesAvailable() > 0) {
        const QByteArray data = transport_->read(kReadChunk);
        // A read that leaves the transport unusable ends the handler before feeding or processing
        // anything.
        if (!transport_->usable()) {
            return;
        }
        feedInput(data);
    }
    processLines();
}

void RouterSession::feedInput(const QByteArray& data)
{
    // CR, LF, CR LF and CR NUL all end a line: telnet clients, pipes and
    // terminals each send one of them.
    for (const char c : data) {
        // Example: "a\r\nb\n" gives "a" at the CR, skips the LF because afterCr_ is set, and gives
        // "b" at the bare LF. "\n\n" gives two lines, the second one empty.
        if (c == '\r' || (c == '\n' && !afterCr_)) {
            lines_.push_back(current_);
            current_.clear();
            afterCr_ = c == '\r';
            continue;
        }
        const bool skip = afterCr_ && (c == '\n' || c == '\0');
        afterCr_ = false;
        // NUL is dropped anywhere in a line, not only after CR.
        if (skip || c == '\0') {
            continue;
        }
        // Bytes past 4096 are dropped until the next line end, so an over-long line is cut short
        // rather than split.
        if (current_.size() < kMaxLineBytes) {
            current_.append(c);
        }
    }
}

void RouterSession::endOfInput()
{
    inputEnded_ = true;
    processLines();
}

void RouterSession::finishAtEndOfInput()
{
    // Input that ends is not a hang-up: what was typed before it is still
    // answered, a last line without its line end included; then the session
    // says no more.
    if (!inputEnded_ || closing_ || transport_->bytesAvailable() > 0) {
        return;
    }
    // processLines() is re-entered through the event loop rather than from inside itself, since
    // this runs at its end.
    if (!current_.isEmpty()) {
        lines_.push_back(current_);
        current_.clear();
        QTimer::singleShot(0, this, &RouterSession::processLines);
        return;
    }
    // A flood has no end of its own, so end of input closes it. Otherwise the session closes only
    // when no line is queued, no delay or pause is running and nothing is trickling.
    if (flooding_ || (lines_.empty() && !thinking_ && trickleQueue_.isEmpty())) {
        closeWhenSent();
    }
}

void RouterSession::processLines()
{
    // Every condition holds a line back: a close under way, a flood, a delay or look-alike pause,
    // pieces still trickling, or 1 MiB already unsent. bytesWritten, the timers and trickle() each
    // restart the loop.
    while (!lines_.empty() && !closing_ && !flooding_ && !thinking_ && trickleQueue_.isEmpty() &&
           transport_->bytesToWrite() < kMaxUnsentBytes) {
        // thoughtAbout_ marks the front line as already delayed, so when the timer calls back it
        // is handled and not delayed again.
        if (atCommandPrompt() && !thoughtAbout_) {
            // Line editors repaint the prompt line as soon as Enter arrives,
            // before the command has been read, let alone answered.
            thoughtAbout_ = true;
            if (server_.options().ansiPrompt && !promptText().isEmpty()) {
                sendText(QStringLiteral("\r"));
                sendPrompt();
                sendText(QStringLiteral("\x1b[J"));
            }
            const int delay = delayFor(lines_.front());
            if (delay > 0) {
                thinking_ = true;
                // A precise timer: a coarse one may be 5 % late, which would
                // be charged to the reader being measured.
                QTimer::singleShot(delay, Qt::PreciseTimer, this, [this] {
                    thinking_ = false;
                    processLines();
                });
                return;
            }
        }
        // Login lines skip the delay and prompt repaint, since atCommandPrompt() is false for
        // them.
        thoughtAbout_ = false;
        const QByteArray line = lines_.front();
        lines_.pop_front();
        handleLine(line);
    }
    // Input left unread while the queue had no room is read now, through the event loop.
    if (!closing_ && lines_.size() < kMaxQueuedLines && transport_->bytesAvailable() > 0) {
        QTimer::singleShot(0, this, &RouterSession::readInput);
        return;
    }
    finishAtEndOfInput();
}

// A per-command delay is looked up by the reply key of the parsed line, and otherwise delayMs
// applies. A line that maps to an empty key always gets delayMs.
int RouterSession::delayFor(const QByteArray& line) const
{
    const SimOptions& o = server_.options();
    if (!o.commandDelayMs.isEmpty()) {
        const QString key = replyKey(parseCommand(QString::fromUtf8(line).trimmed(), o).reply);
        const auto it = o.commandDelayMs.constFind(key);
        if (!key.isEmpty() && it != o.commandDelayMs.constEnd()) {
            return *it;
        }
    }
    return o.delayMs;
}

bool RouterSession::atCommandPrompt() const
{
    return stage_ == Stage::Cli || stage_ == Stage::CliEnabled || stage_ == Stage::Shell;
}

// Login stages go to handleLogin(); the two CLI stages and the shell go to handleCommand().
void RouterSession::handleLine(const QByteArray& raw)
{
    const QString line = QString::fromUtf8(raw);
    switch (stage_) {
    case Stage::User:
    case Stage::Password:
    case Stage::EnablePassword:
    case Stage::ShellUser:
    case Stage::ShellPassword:
        handleLogin(line);
        break;
    case Stage::Cli:
    case Stage::CliEnabled:
    case Stage::Shell:
        handleCommand(line);
        break;
    }
}

void RouterSession::sendLoginPrompt()
{
    switch (server_.options().style) {
    case LoginStyle::Broadcom:
    case LoginStyle::TrendChip:
        sendText(QStringLiteral("Login: "));
        break;
    case LoginStyle::Thomson:
        sendText(QStringLiteral("Username : "));
        break;
    case LoginStyle::Special:
        sendText(QStringLiteral("Username:"));
        break;
    case LoginStyle::Lantiq:
        sendText(QStringLiteral("login: "));
        break;
    }
}

// Usernames are echoed and passwords are not. The enable password is compared to the login
// password untrimmed, and a wrong one drops back to the plain CLI without counting a failure.
void RouterSession::handleLogin(const QString& line)
{
    const SimOptions& o = server_.options();
    const bool thomson = o.style == LoginStyle::Thomson;
    switch (stage_) {
    case Stage::User:
    case Stage::ShellUser:
        sendEcho(line);
        pendingUser_ = line.trimmed();
        stage_ = stage_ == Stage::User ? Stage::Password : Stage::ShellPassword;
        sendText(thomson ? QStringLiteral("Password : ")
                         : (o.style == LoginStyle::Special ? QStringLiteral("Password:")
                                                           : QStringLiteral("Password: ")));
        return;
    case Stage::EnablePassword:
        sendText(QStringLiteral("\r\n"));
        if (line == o.password) {
            stage_ = Stage::CliEnabled;
        } else {
            sendText(QStringLiteral("Error: wrong enable password\n"));
            stage_ = Stage::Cli;
        }
        sendPrompt();
        return;
    default:
        break;
    }

    // With DropLogin the connection closes on any password line, right or wrong.
    if (o.fault == Fault::DropLogin) {
        closeWhenSent();
        return;
    }
    // A password step: no echo, only the line end the terminal would show.
    sendText(QStringLiteral("\r\n"));
    // The user is compared trimmed and the password exactly, so a password typed with a trailing
    // space fails.
    const bool ok = pendingUser_ == o.user && line == o.password;
    if (ok && stage_ == Stage::ShellPassword) {
        stage_ = Stage::Shell;
        sendText(kBusyBoxBanner);
        sendPrompt();
        return;
    }
    if (ok) {
        enterAfterLogin();
        return;
    }
    // A failed shell login asks again at once, as often as it is tried.
    if (stage_ == Stage::ShellPassword) {
        sendText(QStringLiteral("Login incorrect. Error: bad user name or password\n"));
        stage_ = Stage::ShellUser;
        sendText(QStringLiteral("Login: "));
        return;
    }
    // With Hangup the first wrong password ends the session.
    if (o.fault == Fault::Hangup) {
        sendText(QStringLiteral("Login incorrect\n"));
        closeWhenSent();
        return;
    }
    ++failures_;
    sendText(thomson ? QStringLiteral("Invalid username/password. Error: access denied\n")
                     : QStringLiteral("Login incorrect. Error: bad user name or password\n"));
    // With kMaxLoginFailures at 3, the third wrong password prints the notice and closes; the
    // first two return to the username prompt.
    if (failures_ >= kMaxLoginFailures) {
        sendText(QStringLiteral("Authorization failed after trying %1 times!!!.\n").arg(kMaxLoginFailures));
        closeWhenSent();
        return;
    }
    stage_ = Stage::User;
    sendLoginPrompt();
}

void RouterSession::enterAfterLogin()
{
    const SimOptions& o = server_.options();
    // The Special style, and the Broadcom style with secondStage, land in a CLI first; every other
    // style goes straight to a shell.
    if (o.style == LoginStyle::Special || (o.style == LoginStyle::Broadcom && o.secondStage)) {
        stage_ = Stage::Cli;
    } else {
        stage_ = Stage::Shell;
        if (o.style == LoginStyle::Lantiq) {
            sendText(kOpenWrtBanner);
        } else if (o.style != LoginStyle::Thomson && o.style != LoginStyle::TrendChip) {
            sendText(kBusyBoxBanner);
        }
    }
    sendPrompt();
}

// Login stages have no prompt text; sendPrompt() then sends nothing and processLines() skips the
// ANSI repaint.
QString RouterSession::promptText() const
{
    const SimOptions& o = server_.options();
    switch (stage_) {
    case Stage::Cli:
        return o.style == LoginStyle::Special ? QStringLiteral("CLI>") : o.cliPrompt;
    case Stage::CliEnabled:
        return QStringLiteral("CLI#");
    case Stage::Shell:
        // A configured shell prompt replaces the style's own in every style.
        if (o.shellPrompt) {
            return *o.shellPrompt;
        }
        switch (o.style) {
        case LoginStyle::Thomson:
            return QStringLiteral("{%1}=>").arg(o.user);
        case LoginStyle::TrendChip:
            return QStringLiteral("TC> ");
        case LoginStyle::Lantiq:
            return QStringLiteral("root@OpenWrt:~# ");
        default:
            return QStringLiteral("# ");
        }
    default:
        return {};
    }
}

void RouterSession::sendPrompt()
{
    const QString prompt = promptText();
    if (prompt.isEmpty()) {
        return;
    }
    if (server_.options().ansiPrompt) {
        // The prompt is sent bold green, with the attributes reset after it.
        sendText(QStringLiteral("\x1b[1;32m") + prompt + QStringLiteral("\x1b[0m"));
        return;
    }
    sendText(prompt);
}

void RouterSession::sendEcho(const QString& line)
{
    // A terminal's Enter comes back as CR LF, whatever the router's own
    // output uses.
    if (server_.options().echo) {
        sendText(line + QStringLiteral("\r\n"));
    }
}

// Only the first word is named. The Thomson, TrendChip and Lantiq styles use their own wording at
// any stage; the others say -sh in the shell and nothing before the word in a CLI.
QString RouterSession::notFound(const QString& line) const
{
    const QString word = line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    switch (server_.options().style) {
    case LoginStyle::Thomson:
        return QStringLiteral("Unknown command '%1': command not found\n").arg(word);
    case LoginStyle::TrendChip:
        return QStringLiteral("%1: command not found\n").arg(word);
    case LoginStyle::Lantiq:
        return QStringLiteral("-ash: %1: not found\n").arg(word);
    default:
        break;
    }
    if (stage_ == Stage::Shell) {
        return QStringLiteral("-sh: %1: command not found\n").arg(word);
    }
    return QStringLiteral("%1: command not found\n").arg(word);
}

void RouterSession::handleCommand(const QString& line)
{
    const SimOptions& o = server_.options();
    // Under Stall a command line is consumed with no log entry, no echo and no prompt, so the
    // client waits forever.
    if (o.fault == Fault::Stall) {
        return;
    }
    const QString trimmed = line.trimmed();
    if (!trimmed.isEmpty()) {
        // Logged before the garbage and fail faults act, so the log holds every non-empty command
        // that was typed.
        server_.logCommand(trimmed);
    }
    if (o.fault == Fault::Garbage && !trimmed.isEmpty()) {
        sendGarbage();
        return;
    }
    sendEcho(line);
    if (o.fault == Fault::FailCommand &&
        trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(o.failWord)) {
        closeWhenSent();
        return;
    }
    // Only the first word is lowercased; runDslCommand() gets the line as typed.
    const QString word = trimmed.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toLower();
    if (word.isEmpty()) {
        sendPrompt();
        return;
    }
    if (word == QLatin1String("exit") || word == QLatin1String("logout") || word == QLatin1String("quit")) {
        sendText(QStringLiteral("Bye bye. Have a nice day!!!\n"));
        closeWhenSent();
        return;
    }
    // `sh` leaves the Broadcom CLI for the shell, and `enable` in the Special CLI asks for the
    // enable password.
    if (stage_ == Stage::Cli && o.style == LoginStyle::Broadcom && word == QLatin1String("sh")) {
        stage_ = Stage::Shell;
        sendText(kBusyBoxBanner);
        sendPrompt();
        return;
    }
    if (stage_ == Stage::Cli && o.style == LoginStyle::Special && word == QLatin1String("enable")) {
        stage_ = Stage::EnablePassword;
        sendText(QStringLiteral("Password:"));
        return;
    }
    // `shell` from the enabled CLI starts a second login whose failures loop in handleLogin().
    if (stage_ == Stage::CliEnabled && word == QLatin1String("shell")) {
        stage_ = Stage::ShellUser;
        sendText(QStringLiteral("Login: "));
        return;
    }
    // The help line follows the style, and in a CLI it also lists the word that leads onward from
    // that stage.
    if (word == QLatin1String("help") || word == QLatin1String("?")) {
        QString help =
            QStringLiteral("Commands: %1 info, %1 configure, cat /proc/uptime, exit").arg(o.prefix);
        if (o.style == LoginStyle::TrendChip) {
            help = QStringLiteral("Commands: wan adsl status, wan adsl opmode, wan adsl chandata, "
                                  "wan adsl perfdata, wan adsl linedata near, wan adsl linedata far, exit");
        } else if (o.style == LoginStyle::Lantiq) {
            help = QStringLiteral("Commands: ubus call dsl metrics, ubus call dsl statistics, "
                                  "/etc/init.d/dsl_control status, cat /proc/uptime, exit");
        } else if (o.style == LoginStyle::Broadcom && stage_ == Stage::Cli) {
            help += QStringLiteral(", sh");
        } else if (stage_ == Stage::Cli) {
            help += QStringLiteral(", enable");
        } else if (stage_ == Stage::CliEnabled) {
            help += QStringLiteral(", shell");
        }
        sendText(help + QLatin1Char('\n'));
        sendPrompt();
        return;
    }
    runDslCommand(trimmed);
}

void RouterSession::runDslCommand(const QString& line)
{
    const SimOptions& o = server_.options();
    const ParsedCommand cmd = parseCommand(line, o);
    // Configure is applied before any reply is built, so the reply already sees the retrain it
    // started.
    if (cmd.reply == Reply::Configure) {
        server_.line().configure(cmd.snrValue, cmd.annexM, server_.now());
    }
    if (isStatsReply(cmd.reply)) {
        switch (o.fault) {
        case Fault::ShortStats:
            sendText(shortStatsReply(cmd.reply, server_.line(), o));
            sendPrompt();
            return;
        case Fault::Flood:
            startFlood();
            return;
        case Fault::Drop: {
            const QString full = modelReply(cmd.reply, server_.line(), o);
            // Half the characters are sent, so the reply breaks off mid-line before the connection
            // closes.
            sendText(full.left(full.size() / 2));
            closeWhenSent();
            return;
        }
        case Fault::PromptInStats: {
            // The first line, then the prompt's look-alike.
            const QString full = modelReply(cmd.reply, server_.line(), o);
            // The cut falls just after the first line end, so the look-alike follows a single full
            // line.
            sendWithLookAlike(full, full.indexOf(QLatin1Char('\n')) + 1);
            return;
        }
        default:
            break;
        }
    }
    if (isBitsReply(cmd.reply) && o.fault == Fault::PromptInBits) {
        // Halfway down the dump, at a line's start.
        const QString full = modelReply(cmd.reply, server_.line(), o);
        // The cut is the first line start past the middle; with no line end after the middle,
        // indexOf gives -1 and the cut is 0.
        sendWithLookAlike(full, full.indexOf(QLatin1Char('\n'), full.size() / 2) + 1);
        return;
    }
    // With a replay directory set, a reply that has a capture name is taken from the file; a
    // missing file answers as an unknown command. A reply with no name falls back to the model.
    const QString capture = o.replayDir.isEmpty() ? QString() : replayFileName(cmd.reply);
    if (!capture.isEmpty()) {
        if (!replayCommand(capture)) {
            sendText(notFound(line));
        }
    } else {
        const QString text = modelReply(cmd.reply, server_.line(), o);
        // An empty model reply stands for an unrecognised command.
        sendText(text.isEmpty() ? notFound(line) : text);
    }
    sendPrompt();
}

void RouterSession::sendWithLookAlike(const QString& full, qsizetype cut)
{
    // The reply up to `cut`, then the prompt's look-alike; the rest after a
    // pause in which a reader may take the look-alike for the end.
    sendText(full.left(cut) + promptText());
    // thinking_ keeps processLines() from answering queued lines during the pause; the callback
    // clears it and restarts them.
    thinking_ = true;
    QTimer::singleShot(kLookAlikePauseMs, Qt::PreciseTimer, this, [this, rest = full.mid(cut)] {
        thinking_ = false;
        // If the session started closing during the pause, the rest of the reply is never sent.
        if (closing_) {
            return;
        }
        sendText(QLatin1Char('\n') + rest);
        sendPrompt();
        processLines();
    });
}

bool RouterSession::replayCommand(const QString& fileName)
{
    QFile f(QDir(server_.options().replayDir).filePath(fileName));
    if (fileName.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Captures are sent byte for byte; only a missing final line end is added
    // so that the prompt starts a line of its own. Real captures are a few
    // kilobytes; the bound keeps a mistaken file (or a device) from eating memory.
    QByteArray bytes = f.read(16 * 1024 * 1024);
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) {
        // The session's own line end is added, so the prompt starts a new line in either line-end
        // mode.
        bytes += lineEnd().toLatin1();
    }
    sendBytes(bytes);
    return true;
}

void RouterSession::sendText(const QString& text)
{
    QString t = text;
    // CR LF is first folded to LF so that existing pairs do not become CR CR LF. Example:
    // "a\r\nb\n" becomes "a\r\nb\r\n".
    if (lineEnd().size() == 2) {
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    }
    sendBytes(t.toUtf8());
}

void RouterSession::sendBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        return;
    }
    // Without the slow fault bytes go straight to the transport; with it they join the trickle
    // queue.
    if (server_.options().fault != Fault::Slow) {
        transport_->write(bytes);
        return;
    }
    trickleQueue_ += bytes;
    // An idle timer means nothing is trickling: the first piece goes out now, and the timer sends
    // the rest.
    if (!trickleTimer_.isActive()) {
        trickle();
        if (!trickleQueue_.isEmpty()) {
            trickleTimer_.start();
        }
    }
}

void RouterSession::trickle()
{
    // Four or five pieces a reply, however long it is.
    const qsizetype piece = std::max<qsizetype>(24, trickleQueue_.size() / 4 + 1);
    const QByteArray head = trickleQueue_.left(piece);
    trickleQueue_.remove(0, head.size());
    transport_->write(head);
    if (!trickleQueue_.isEmpty()) {
        return;
    }
    trickleTimer_.stop();
    // A close asked for while pieces were pending happens only here, once the last piece has been
    // written.
    if (closing_) {
        transport_->closeWhenWritten();
        return;
    }
    // A drained queue no longer holds lines back, so processing resumes through the event loop.
    QTimer::singleShot(0, this, &RouterSession::processLines);
}

void RouterSession::closeWhenSent()
{
    // Queued lines are dropped and any flood stops; pending trickle pieces still go out and
    // trickle() closes after them.
    closing_ = true;
    lines_.clear();
    floodTimer_.stop();
    if (trickleQueue_.isEmpty()) {
        transport_->closeWhenWritten();
    }
}

// This runs from runDslCommand() and then from the flood timer every 5 ms. flooding_ holds back
// all later lines until the session closes.
void RouterSession::startFlood()
{
    // The reply never ends: counter lines keep coming as fast as the client
    // reads them, but never more than a bounded amount is left unsent.
    if (closing_) {
        return;
    }
    flooding_ = true;
    if (!floodTimer_.isActive()) {
        floodTimer_.start();
    }
    if (transport_->bytesToWrite() >= kMaxUnsentBytes / 4) {
        return;
    }
    QByteArray chunk;
    while (chunk.size() < kFloodChunk) {
        ++floodLines_;
        // floodLines_ keeps counting across chunks, so the lines run "RSCorr:\t\t37\t\t1",
        // "RSCorr:\t\t74\t\t2" and so on.
        chunk += "RSCorr:\t\t" + QByteArray::number(floodLines_ * 37) + "\t\t" +
                 QByteArray::number(floodLines_) + '\n';
    }
    transport_->write(chunk);
}

void RouterSession::sendGarbage()
{
    static const unsigned char kCommands[] = {TELNET_WILL, TELNET_WONT, TELNET_DO, TELNET_DONT, TELNET_SB,
                                              TELNET_SE,   TELNET_NOP,  TELNET_GA, TELNET_IAC};
    // The target is 64 to 512 bytes. About a tenth of the draws add a three-byte IAC sequence, a
    // tenth a NUL and the rest one random byte, so the output can end up to two bytes past the
    // target.
    std::uniform_int_distribution<int> len(64, 512);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> roll(0, 99);
    std::uniform_int_distribution<std::size_t> command(0, sizeof(kCommands) - 1);
    QByteArray out;
    const int n = len(rng_);
    while (out.size() < n) {
        const int r = roll(rng_);
        if (r < 10) {
            out += static_cast<char>(TELNET_IAC);
            out += static_cast<char>(kCommands[command(rng_)]);
            out += static_cast<char>(byte(rng_));
        } else if (r < 20) {
            out += '\0';
        } else {
            out += static_cast<char>(byte(rng_));
        }
    }
    // Raw on purpose: the point is bytes the telnet layer did not vet.
    transport_->writeRaw(out);
}

} // namespace lumaret::sim
