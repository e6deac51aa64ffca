// SPDX-License-Identifier: GPL-3.0-or-later
#include "sampling/SamplingCycle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace lumaret {

const QStringList& cliPrefixes()
{
    static const QStringList list = {
        QStringLiteral("adsl"),    QStringLiteral("adslcfg"), QStringLiteral("adslcmd"),
        QStringLiteral("adslctl"), QStringLiteral("xdslcfg"), QStringLiteral("xdslcmd"),
        QStringLiteral("xdslctl"), QStringLiteral("xdsl"),    QStringLiteral("Not configured"),
    };
    return list;
}

void setSampleCommands(Exchange& ex, const QString& prefix, bool thomson)
{
    if (thomson) {
        ex.statsCommand = prefix + QStringLiteral(" info expand=enabled");
        ex.bitsCommand = prefix + QStringLiteral(" debug bitloadinginfo");
    } else {
        ex.statsCommand = prefix + QStringLiteral(" info --stats");
        ex.bitsCommand = prefix + QStringLiteral(" info --Bits");
    }
    ex.pbParamsCommand = prefix + QStringLiteral(" info --pbParams");
    ex.snrCommand = prefix + QStringLiteral(" info --SNR");
    ex.qlnCommand = prefix + QStringLiteral(" info --QLN");
    ex.hlogCommand = prefix + QStringLiteral(" info --Hlog");
    ex.vendorCommand = prefix + QStringLiteral(" info --vendor");
    ex.uptimeCommand = QStringLiteral("cat /proc/uptime");
}

SamplingCycle::SamplingCycle(CycleHost& host, EventLog& log, const Clock& clock, TelnetTimings timings,
                             QObject* parent)
    : QObject(parent), host_(host), log_(log), clock_(clock), client_(timings)
{
    timer_.setInterval(10);
    // Sample times follow the interval to the millisecond, not to the 5 %
    // a coarse timer may be late.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SamplingCycle::timer1Timer);
    // The worker's end reaches the wait below as a queued call on this
    // thread; the wait's own look every pollMs_ stays as the fallback.
    launcher_.setFinishedHandler([this] {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT workerFinished(); }, Qt::QueuedConnection);
    });
    recordingStart_ = clock_.now();
    restartStopwatch();
}

SamplingCycle::~SamplingCycle()
{
    timer_.stop();
    launcher_.join();
}

void SamplingCycle::logResult(int result)
{
    if (result == rcConnectionRefused) {
        // Where it was refused tells a wrong port from a router that has
        // telnet switched off.
        const QString port = client_.targetPort.isEmpty() ? QStringLiteral("23") : client_.targetPort;
        log_.logEvent(result, log_.message(result) + QStringLiteral(" at ") + client_.targetHost.trimmed() +
                                  QLatin1Char(':') + port);
    } else if (result == rcHostKeyChanged || result == rcHostKeyUnknown) {
        // The fingerprint is what the user compares with the router's own.
        log_.logEvent(result, log_.message(result) + QStringLiteral(": ") + exchange_.hostKeyFingerprint);
    } else if (result != 0) {
        log_.logEvent(result);
    }
}

bool sameConnection(const LoginSettings& a, const LoginSettings& b)
{
    LoginSettings x = a;
    x.annexM = b.annexM;
    x.specialAnnexM = b.specialAnnexM;
    return x == b;
}

int loginRetrySeconds(int failures, int intervalSeconds)
{
    const int cap = std::max(kMaxLoginRetrySeconds, intervalSeconds);
    int wait = intervalSeconds;
    for (int i = 0; i < failures && wait < cap; ++i) {
        wait = std::min(wait * 2, cap);
    }
    return wait;
}

int SamplingCycle::nextTryAfterSeconds() const
{
    return loginRetrySeconds(loginFailures_, host_.cycleOptions().sampleRateSeconds);
}

namespace {

bool isLoginError(int code)
{
    switch (code) {
    case rcLoginFailed:
    case rcSecondStageFailed:
    case rcWrongPassword:
    case rcLoginException:
    case rcSpecialLoginFailed:
    case rcHostKeyChanged:
    case rcHostKeyUnknown:
        return true;
    default:
        return false;
    }
}

// "30 sec", "4 min", "1 min 30 sec".
QString waitText(int seconds)
{
    const int min = seconds / 60;
    const int sec = seconds % 60;
    QString text;
    if (min > 0) {
        text = QString::number(min) + QStringLiteral(" min");
    }
    if (sec > 0 || min == 0) {
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + QString::number(sec) + QStringLiteral(" sec");
    }
    return text;
}

} // namespace

void SamplingCycle::useLoginOfNow(const LoginSettings& login)
{
    const bool changed = loginInUse_ && !sameConnection(*loginInUse_, login);
    if (changed) {
        if (!newRecording_) {
            log_.logEvent(kEventLoginChanged,
                          QStringLiteral("Login details changed: this sample uses the new ones"));
        }
        // Another router or account: the script's first-login steps run
        // again.
        exchange_.firstLogin = true;
    }
    loginInUse_ = login;
    applyLogin(login);
}

void SamplingCycle::noteLoginOutcome(int workerResult, bool paused)
{
    if (isLoginError(workerResult)) {
        if (!paused) {
            ++loginFailures_;
            loginRetryToLog_ = true;
        }
    } else if (workerResult != rcBusy && workerResult != rcNoResponse && workerResult != rcConnectionRefused) {
        // The router let us in; a connection that failed says nothing
        // about the login, so it neither ends nor lengthens the wait.
        loginFailures_ = 0;
    }
}

void SamplingCycle::logLoginRetry()
{
    if (!loginRetryToLog_) {
        return;
    }
    loginRetryToLog_ = false;
    if (timer_.isActive()) {
        log_.logEvent(kEventLoginRetryLater,
                      QStringLiteral("Login failed; next try in ") + waitText(nextTryAfterSeconds()));
    }
}

bool loginDetailsComplete(const LoginSettings& login)
{
    // Only a Broadcom router's commands need the CLI's name.
    return login.specialLogin ? !login.specialIp.isEmpty() && login.specialCommandIndex != kNotConfigured
                              : !login.ipAddress.isEmpty() && (login.commandIndex != kNotConfigured ||
                                                               login.family != RouterFamily::Broadcom);
}

bool SamplingCycle::checkLoginDetails()
{
    if (loginDetailsComplete(host_.loginSettings())) {
        return true;
    }
    host_.showMessage(QStringLiteral("Please enter the router IP address and other login details as needed"));
    return false;
}

void SamplingCycle::applyLogin(const LoginSettings& login)
{
    // A special login types its scripted rows into telnet.
    client_.ssh = login.ssh && !login.specialLogin;
    client_.sshSettings.keyFile = login.sshKeyFile;
    client_.sshSettings.acceptedFingerprint = login.sshHostKey;
    client_.sshSettings.oldAlgorithms = login.sshOldAlgorithms;
    client_.sshSettings.knownHostsPath = login.knownHostsPath;
    exchange_.useSpecialLogin = login.specialLogin;
    exchange_.isThomson = login.thomson;
    if (login.specialLogin) {
        exchange_.insertDelay = login.insertDelay;
        exchange_.delayTime = login.delayTime;
        client_.targetHost = login.specialIp;
        client_.loginPrompt = login.prompts[0];
        client_.passwordPrompt = login.prompts[1];
        client_.userName = login.responses[0];
        client_.password = login.responses[1];
        client_.alwaysSendLogin = true;
        exchange_.maxResponseNo = login.maxResponse;
        exchange_.specialPort = login.specialPort;
    } else {
        exchange_.insertDelay = false;
        client_.targetHost = login.ipAddress;
        client_.userName = login.userName;
        client_.password = login.password;
        exchange_.useSecondStage = login.secondStage;
        exchange_.shellCommand = login.shellCommand;
        client_.alwaysSendLogin = false;
        exchange_.loginPort = login.ssh ? login.sshPort : login.port;
        if (!login.thomson) {
            // A Thomson or special-login run leaves its prompts on the client;
            // a plain login that kept them would never see its own prompts.
            client_.loginPrompt = QStringLiteral("Login:");
            client_.passwordPrompt = QStringLiteral("Password:");
        }
    }
}

void SamplingCycle::holdStart(bool held)
{
    startHeld_ = held;
    if (!held && startPending_) {
        startPending_ = false;
        startButtonClick();
    }
}

void SamplingCycle::startButtonClick()
{
    // Start means nothing while recording, and a running sample owns the
    // exchange area and the client: the automatic start of the command line
    // can meet a user's Start, and must leave both alone like the tick does.
    if (busy_ || timer_.isActive()) {
        return;
    }
    if (startHeld_) {
        // A tweak holds the recording while the router retrains; a Start
        // that comes meanwhile (the command line's delayed one) follows it.
        startPending_ = true;
        return;
    }
    if (!checkLoginDetails()) {
        return;
    }
    const bool wasNew = newRecording_;
    pausedAfterLoginError_ = false;
    // The user asks for a sample now: no wait from earlier login errors.
    loginFailures_ = 0;
    if (newRecording_) {
        resetValues();
        exchange_.firstLogin = true;
    } else {
        log_.logEvent(22);
        fillGap();
        const DateTime now = clock_.now();
        // A continued recording goes on as if it had never stopped: the gap
        // is filled, no pause is bridged.
        for (TimeChart c : {TimeChart::Swap, TimeChart::CRC, TimeChart::FEC}) {
            if (!continuing_) {
                repeatLastValues(c, now);
            }
        }
    }

    host_.setButtons(false, true, true);
    host_.setFailedLabel(QString(), false);
    host_.setRecordingLabel(
        (wasNew ? QStringLiteral("Recording started ") : QStringLiteral("Recording resumed ")) +
            formatDateTime(clock_.now()),
        true);

    restartStopwatch();
    timer_.start();
    lastAutoSnapshot_ = recordingStart_;
    host_.setActivity(QStringLiteral("Sampling"), true);
    closeWhenIdle_ = stopWhenIdle_ = pauseWhenIdle_ = false;

    const int result = processOperation(0);
    busy_ = false;
    afterOperation(result, true);
}

void SamplingCycle::afterOperation(int result, bool fromStart)
{
    if (closeWhenIdle_) {
        host_.requestClose();
    }
    if (fromStart) {
        logResult(result);
        logLoginRetry();
        if (host_.cycleOptions().diagnostics) {
            if (result != 0) {
                log_.addPlainLine(exchange_.connectResult);
                bool save = true;
                switch (result) {
                case rcLoginException:
                    log_.addPlainLine(QStringLiteral("Exception during telnet login"));
                    break;
                case rcNoResponse:
                    log_.addPlainLine(QStringLiteral("Router failed to respond to telnet request"));
                    break;
                case rcConnectionRefused:
                    log_.addPlainLine(QStringLiteral("Router refused the telnet connection"));
                    break;
                case rcSpecialLoginFailed:
                    log_.addPlainLine(exchange_.responseError);
                    break;
                case rcSecondStageFailed:
                    log_.addPlainLine(exchange_.loginResponse);
                    break;
                case rcWrongPassword:
                    log_.addPlainLine(QStringLiteral("An incorrect login name or password was supplied"));
                    break;
                default:
                    save = false;
                }
                if (save) {
                    host_.saveEventLog();
                }
            } else {
                log_.addPlainLine(exchange_.previousResponse);
            }
        }
        host_.sampleFinished(result);
        if (stopWhenIdle_) {
            stopButtonClick(false);
        } else if (pauseWhenIdle_) {
            stopButtonClick(true);
        } else {
            host_.setActivity(QString(), false);
            if (newRecording_) {
                host_.setPageStart(clock_.now());
            }
            host_.setHoursPerPage(host_.cycleOptions().hoursPerPage);
            newRecording_ = false;
        }
        return;
    }
    host_.sampleFinished(result);
    if (stopWhenIdle_) {
        stopButtonClick(false);
        return;
    }
    if (pauseWhenIdle_) {
        stopButtonClick(true);
        return;
    }
    logResult(result);
    logLoginRetry();
    host_.setActivity(QString(), false);
    takeAutoSnapshots();
}

void SamplingCycle::takeAutoSnapshots()
{
    const DateTime now = clock_.now();
    // Whole minutes, to the millisecond first: a page of exactly 60 minutes
    // must not come out as 59.99999 and wait for the next sample.
    const double minutes =
        std::floor(std::nearbyint((now - lastAutoSnapshot_) * kSecondsPerDay * 1000.0) / 60000.0);
    if (minutes >= host_.cycleOptions().minutesPerPage && host_.autoSnapshots()) {
        lastAutoSnapshot_ = now;
    }
}

void SamplingCycle::stopButtonClick(bool isPause)
{
    if (isPause && !timer_.isActive() && !pauseWhenIdle_) {
        // Only a running recording pauses: a login error of the tweak's run
        // must not turn a stopped recording into a paused one, which the
        // next Start would resume over the stopped hours.
        return;
    }
    timer_.stop();
    host_.resetPreviousCounters(true);
    if (busy_) {
        if (isPause) {
            host_.setActivity(QStringLiteral("Pausing..."), true);
            pauseWhenIdle_ = true;
        } else {
            host_.setActivity(QStringLiteral("Stopping..."), true);
            stopWhenIdle_ = true;
        }
        host_.setButtons(false, false, false);
        return;
    }
    if (isPause) {
        log_.logEvent(23);
        host_.setRecordingLabel(QStringLiteral("Recording paused"), true);
        pausedAt_ = clock_.now();
        newRecording_ = false;
        host_.setTrayHint(QStringLiteral("Recording paused"));
    } else {
        log_.logEvent(24);
        host_.setRecordingLabel(QStringLiteral("Not recording"), true);
        // A Stop with nothing recorded ends no recording.
        stoppedBefore_ = stoppedBefore_ || !newRecording_;
        newRecording_ = true;
        host_.setTrayHint(QStringLiteral("Not recording"));
        host_.recordingStopped(clock_.now());
    }
    host_.setActivity(QString(), false);
    host_.setButtons(true, false, false);
}

void SamplingCycle::timer1Timer()
{
    const CycleOptions opts = host_.cycleOptions();
    if (loginFailures_ > 0 && loginInUse_ && !sameConnection(*loginInUse_, host_.loginSettings())) {
        // The login was changed while waiting after failed ones: the new
        // details are tried an interval from now, not after the long wait
        // (nor at once, while they may still be being typed).
        loginFailures_ = 0;
        restartStopwatch();
    }
    const double due = loginRetrySeconds(loginFailures_, opts.sampleRateSeconds) - stopwatchSeconds();
    if (due > 0) {
        lookAgainIn(due);
        return;
    }
    fillGap();
    lastTickTime_ = clock_.now();
    restartStopwatch();
    if (busy_) {
        // This tick came due while the wait loop of a long sample let events
        // through. The running sample owns Busy and the Stop/Pause/Close
        // requests; clearing them here would let a second worker start on the
        // same exchange area and lose the user's request.
        log_.logEvent(rcBusy);
        return;
    }
    host_.setActivity(QStringLiteral("Sampling"), true);
    host_.setFailedLabel(QString(), false);
    host_.setRecordingLabel(QString(), true);
    QCoreApplication::processEvents();
    if (!timer_.isActive()) {
        // Stop, Pause or a close was handled just now: no sample after it.
        return;
    }

    closeWhenIdle_ = stopWhenIdle_ = pauseWhenIdle_ = false;
    const int result = processOperation(0);
    busy_ = false;
    afterOperation(result, false);
    lookAgainIn(loginRetrySeconds(loginFailures_, host_.cycleOptions().sampleRateSeconds) -
                stopwatchSeconds());
}

void SamplingCycle::lookAgainIn(double seconds)
{
    // Close to the moment a sample is due rather than a hundred times a
    // second: a service recording fifty lines wakes a few times a second.
    // A quarter of a second at most, so that a login or interval changed
    // meanwhile counts soon.
    const int ms = static_cast<int>(std::clamp(seconds * 1000.0, 10.0, 250.0));
    if (timer_.isActive() && timer_.interval() != ms) {
        timer_.setInterval(ms); // restarts it; a stopped timer stays stopped
    }
}

bool SamplingCycle::postponeClose()
{
    if (!busy_) {
        return false;
    }
    closeWhenIdle_ = true;
    host_.setActivity(QStringLiteral("Closing..."), true);
    return true;
}

void SamplingCycle::buildCommands(const LoginSettings& login, const CycleOptions& opts)
{
    int index = login.specialLogin ? login.specialCommandIndex : login.commandIndex;
    if (index < 0 || index >= cliPrefixes().size()) {
        index = kNotConfigured;
    }
    const QString prefix = cliPrefixes().at(index);
    Exchange& ex = exchange_;
    setSampleCommands(ex, prefix, login.thomson);
    ex.family = login.family;
    ex.familyCommands =
        familySampleCommands(ex.family, opts.doBitloading || opts.doSNRpertone || opts.doQLN || opts.doHlog);
    ex.configureCommand = prefix + QStringLiteral(" configure --snr ") + QString::number(opts.tweakValue);
    if ((login.specialLogin && login.specialAnnexM) || (!login.specialLogin && login.annexM)) {
        ex.configureCommand += QStringLiteral(" --mod m");
    }
    for (size_t n = 0; n < ex.specialResponses.size(); ++n) {
        ex.specialResponses[n] = login.responses[n + 2];
        ex.specialPrompts[n] = login.prompts[n + 2];
    }
}

void SamplingCycle::waitForWorker()
{
    // Let the window live while the worker talks to the router: Stop, Pause,
    // closing and page changes are handled here and honoured afterwards.
    QElapsedTimer round;
    while (!exchange_.done.load(std::memory_order_acquire)) {
        round.start();
        QEventLoop loop;
        QTimer::singleShot(pollMs_, &loop, &QEventLoop::quit);
        connect(this, &SamplingCycle::workerFinished, &loop, &QEventLoop::quit);
        if (exchange_.done.load(std::memory_order_acquire)) {
            break;
        }
        loop.exec();
        // Once the application is quitting, exec() returns at once; sleeping
        // out the round keeps the wait from spinning until the worker ends.
        const qint64 left = pollMs_ - round.elapsed();
        if (left > 0 && !exchange_.done.load(std::memory_order_acquire)) {
            QThread::msleep(static_cast<unsigned long>(left));
        }
    }
    launcher_.join();
}

namespace {

// Fast replies: a router whose replies lacked the prompt in this many
// sessions in a row is read by silence; one stalled or garbled session is
// no sign of a missing prompt.
constexpr int kSessionsWithoutPrompt = 3;
// ... and its prompt is looked for again after this long.
constexpr double kPromptRetrySeconds = 3600;

} // namespace

bool SamplingCycle::readBySilenceNow()
{
    if (readBySilence_ && clock_.monotonicSeconds() >= retryPromptAt_) {
        readBySilence_ = false;
        sessionsWithoutPrompt_ = 0;
    }
    return readBySilence_;
}

void SamplingCycle::readBySilenceFrom(const QString& why, bool forTheRecording)
{
    readBySilence_ = true;
    sessionsWithoutPrompt_ = 0;
    retryPromptAt_ = forTheRecording ? std::numeric_limits<double>::infinity()
                                     : clock_.monotonicSeconds() + kPromptRetrySeconds;
    if (!silenceNoted_) {
        silenceNoted_ = true;
        log_.addPlainLine(why);
    }
}

void SamplingCycle::notePromptOfSession()
{
    if (!client_.fastReplies) {
        return;
    }
    if (exchange_.replyEndedBySilence) {
        if (++sessionsWithoutPrompt_ >= kSessionsWithoutPrompt) {
            readBySilenceFrom(
                QStringLiteral("No prompt ended the router's replies in three sessions in a row: "
                               "replies end after a second of silence, and the prompt is "
                               "looked for again in an hour"),
                false);
        }
    } else if (statsUsable(exchange_.resultCode)) {
        // A whole sample read up to its prompts. A session that failed
        // before its commands says nothing either way.
        sessionsWithoutPrompt_ = 0;
    }
}

int SamplingCycle::processOperation(int mode)
{
    if (busy_) {
        return rcBusy;
    }
    busy_ = true;
    // After a pause, or after samples that brought nothing, the line was not
    // watched: the sample starts a new segment rather than joining the last
    // good point.
    const bool afterGap = pausedAt_ > 0 || (mode == 0 && lastSampleFailed_);
    pausedAt_ = 0;
    if (newRecording_) {
        host_.clearStatsView();
    }
    loginRetryToLog_ = false;
    const LoginSettings login = host_.loginSettings();
    const CycleOptions opts = host_.cycleOptions();
    useLoginOfNow(login);
    buildCommands(login, opts);
    exchange_.wantBits = opts.doBitloading;
    exchange_.wantSNR = opts.doSNRpertone;
    exchange_.wantQLN = opts.doQLN;
    exchange_.wantHlog = opts.doHlog;
    exchange_.wantStatsPerBand = opts.doStatsperband;
    exchange_.operationMode = mode;
    client_.fastReplies = opts.fastReplies && !readBySilenceNow();

    launcher_.start(exchange_, client_);
    waitForWorker();
    if (exchange_.retakenAfterCut && exchange_.learnedGraceMs > graceLogged_) {
        graceLogged_ = exchange_.learnedGraceMs;
        log_.addPlainLine(QStringLiteral("A reply from the router went on after a line like its prompt: the "
                                         "sample was taken again, and replies now end %1 ms after the prompt")
                              .arg(graceLogged_));
    }
    // A Stop, Pause or close asked during the sample is not kept waiting.
    const bool retake = mode == 0 && client_.fastReplies && exchange_.statsEndedEarly && !retakeUseless_ &&
                        !stopWhenIdle_ && !pauseWhenIdle_ && !closeWhenIdle_;
    if (retake) {
        // Something in the stats reply looked like the prompt and ended it
        // early. The same sample again at once, every reply read to its
        // silence, tells a cut reply from a line that has no stats to give.
        client_.fastReplies = false;
        launcher_.start(exchange_, client_);
        waitForWorker();
        if (statsUsable(exchange_.resultCode)) {
            readBySilenceFrom(
                QStringLiteral("A line like the router's prompt cut its stats reply short: replies "
                               "end after a second of silence for the rest of this recording"),
                true);
        } else if (exchange_.resultCode == rcNoStats || exchange_.resultCode == rcNoShowtime) {
            retakeUseless_ = true;
        }
    } else {
        notePromptOfSession();
        if (mode == 0 && statsUsable(exchange_.resultCode)) {
            retakeUseless_ = false;
        }
    }
    const DateTime sampleTime = clock_.now();
    if (mode == 0) {
        lastSampleEnd_ = sampleTime;
    }

    busy_ = false;
    host_.setActivity(QString(), false);
    const int result = reactToResult(mode, afterGap, sampleTime, opts);
    if (mode == 0) {
        lastSampleFailed_ = result != rcOk;
        noteLoginOutcome(exchange_.resultCode, opts.pauseAfterLoginError);
        loginWaitSeconds_ = loginFailures_ > 0 ? loginRetrySeconds(loginFailures_, opts.sampleRateSeconds) : 0;
    }
    return result;
}

int SamplingCycle::reactToResult(int mode, bool afterGap, DateTime sampleTime, const CycleOptions& opts)
{
    const int result = exchange_.resultCode;

    auto failed = [this](const QString& text) {
        host_.setFailedLabel(text, true);
        host_.setRecordingLabel(QString(), false);
    };
    auto pauseOnLoginError = [this, &opts] {
        if (opts.pauseAfterLoginError) {
            stopButtonClick(true);
            pausedAfterLoginError_ = true;
        }
    };
    switch (result) {
    case rcNoShowtime:
        failed(QStringLiteral("No DSL connection"));
        host_.zeroGraphs(true);
        return result;
    case rcSecondStageFailed:
        failed(QStringLiteral("Second stage login failure"));
        pauseOnLoginError();
        return result;
    case rcLoginFailed:
    case rcLoginException:
        failed(QStringLiteral("Unable to login to router"));
        pauseOnLoginError();
        return result;
    case rcNoResponse:
        failed(QStringLiteral("No response from router"));
        pauseOnLoginError();
        return result;
    case rcConnectionRefused:
        failed(QStringLiteral("Connection refused"));
        pauseOnLoginError();
        return result;
    case rcSpecialLoginFailed:
        failed(QStringLiteral("Special login failure"));
        pauseOnLoginError();
        return result;
    case rcWrongPassword:
        failed(QStringLiteral("Incorrect login name or password"));
        pauseOnLoginError();
        return result;
    case rcHostKeyChanged:
        failed(QStringLiteral("SSH host key changed"));
        pauseOnLoginError();
        return result;
    case rcHostKeyUnknown:
        failed(QStringLiteral("SSH host key not known"));
        pauseOnLoginError();
        return result;
    case rcNoStats: {
        failed(QStringLiteral("No data returned in latest sample"));
        const DateTime now = clock_.now();
        for (TimeChart c : {TimeChart::Swap, TimeChart::CRC, TimeChart::FEC}) {
            repeatLastValues(c, now);
        }
        host_.zeroGraphs(true);
        return result;
    }
    default:
        if (!statsUsable(result) || mode != 0) {
            return result;
        }
        return host_.processSample(exchange_, afterGap, sampleTime);
    }
}

int SamplingCycle::runConfigure()
{
    // The same login as Start would use now: a tweak can come before the
    // first Start of the run, or after the pages changed since it.
    const LoginSettings login = host_.loginSettings();
    if (busy_ || !loginDetailsComplete(login)) {
        return busy_ ? rcBusy : rcTweakFailed;
    }
    const int result = processOperation(1);
    busy_ = false;
    if (closeWhenIdle_) {
        // The window was closed while the router was being configured.
        closeWhenIdle_ = false;
        host_.requestClose();
    }
    return result;
}

void SamplingCycle::repeatLastValues(TimeChart chart, DateTime t)
{
    // An empty chart has no last value to repeat; it stays empty rather than
    // gaining an invented zero.
    float up = 0;
    float down = 0;
    if (host_.lastValues(chart, up, down)) {
        host_.addPoint(chart, true, t, up, down);
    }
}

void SamplingCycle::fillGap()
{
    // While a sample runs (a tick that came due during the first sample, or
    // during a tweak) there is no gap: a sample is being taken.
    if (lastTickTime_ == 0 || busy_) {
        return;
    }
    const DateTime now = clock_.now();
    // Whole seconds without a sample attempt; the small allowance keeps an
    // exact multiple of the interval from losing a second to rounding.
    const DateTime gapStart = std::max(lastTickTime_, lastSampleEnd_);
    const double gap = std::floor((now - gapStart) * kSecondsPerDay + 1e-6);
    const CycleOptions opts = host_.cycleOptions();
    // While the tries wait longer after failed logins, the longer wait is no
    // gap in the recording: those samples were never due, and repeating the
    // last values over it would show a line nobody watched. This holds even
    // when a changed login ended the wait early.
    if (gap <= 2.0 * std::max(opts.sampleRateSeconds, loginWaitSeconds_)) {
        return;
    }
    struct Item {
        bool on;
        TimeChart chart;
    };
    const Item items[] = {{opts.doMargin, TimeChart::Margin},
                          {opts.doSpeed, TimeChart::Speed},
                          {opts.doCRC, TimeChart::CRC},
                          {opts.doFEC, TimeChart::FEC},
                          {opts.doSwapspermin, TimeChart::Swap}};
    // Fillers stand at whole minutes after the last tick, strictly between
    // the last sample and now: points are kept in time order, so a filler
    // never lies beyond the samples that follow it.
    const double minutes = (now - lastTickTime_) / kOneMinute;
    const qint64 last = static_cast<qint64>(std::ceil(minutes - 1e-9)) - 1;
    qint64 first = 1;
    if (lastSampleEnd_ > lastTickTime_) {
        // A sample longer than a minute already drew its points there.
        first = static_cast<qint64>(std::floor((lastSampleEnd_ - lastTickTime_) / kOneMinute + 1e-9)) + 1;
    }
    // A gap of years must not flood memory with filler: only the most recent
    // month is filled, so the fillers stay in time order before the resume
    // and the older part shows as no data.
    constexpr qint64 kMaxFillers = 31 * 24 * 60;
    first = std::max(first, last - kMaxFillers + 1);
    // A gap shorter than the minute still gets its one filler, halfway.
    std::vector<DateTime> times;
    for (qint64 k = first; k <= last; ++k) {
        times.push_back(lastTickTime_ + static_cast<double>(k) * kOneMinute);
    }
    if (times.empty()) {
        times.push_back(gapStart + (now - gapStart) / 2);
    }
    for (const DateTime t : times) {
        for (const Item& item : items) {
            if (!item.on) {
                continue;
            }
            if (item.chart == TimeChart::Speed) {
                float mu = 0;
                float md = 0;
                if (host_.lastMaxValues(mu, md)) {
                    host_.addMaxPoint(true, t, mu, md);
                }
            }
            repeatLastValues(item.chart, t);
        }
    }
    host_.setLastSampleTime(times.back());
    lastTickTime_ = times.back();
    host_.resetPreviousCounters(false);
}

void SamplingCycle::continueRecording(DateTime recordingStart, DateTime lastSampleTime)
{
    if (busy_ || timer_.isActive() || startHeld_) {
        return;
    }
    newRecording_ = false;
    recordingStart_ = recordingStart;
    lastTickTime_ = lastSampleTime;
    lastSampleEnd_ = lastSampleTime;
    pausedAt_ = 0;
    // A new program run: the router sees a first login again.
    exchange_.firstLogin = true;
    continuing_ = true;
    startButtonClick();
    continuing_ = false;
}

void SamplingCycle::resetValues()
{
    // After a Stop the charts empty: say plainly that this is another
    // recording and the stopped one is not lost.
    if (stoppedBefore_) {
        log_.logEvent(21,
                      QStringLiteral("A new recording begins; the stopped one is kept under Recordings..."));
    } else {
        log_.logEvent(21);
    }
    const DateTime now = clock_.now();
    recordingStart_ = now;
    lastTickTime_ = 0;
    lastSampleEnd_ = 0;
    readBySilence_ = false;
    sessionsWithoutPrompt_ = 0;
    silenceNoted_ = false;
    retakeUseless_ = false;
    lastSampleFailed_ = false;
    loginWaitSeconds_ = 0;
    exchange_.bandPlanKnown = false;
    host_.setLastSampleTime(now);
    host_.resetForNewRecording(now);
}

} // namespace lumaret
