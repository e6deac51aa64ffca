// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recording loop: Start, Pause, Stop, the sampling tick, one operation
// (build the commands, run the worker, wait while the window stays live, react
// to the result), gap filling and the reset of a new recording. It owns the
// telnet client, the exchange area and the worker; everything on screen and in
// the charts is reached through CycleHost, which the main window implements.

#include "core/DateTime.h"
#include "sampling/EventLog.h"
#include "sampling/Exchange.h"
#include "sampling/TelnetClient.h"
#include "sampling/Worker.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <array>
#include <optional>

namespace lumaret {

enum class TimeChart { Margin, Speed, CRC, FEC, Swap };

// The CLI prefix list; entry 8 means none chosen yet.
const QStringList& cliPrefixes();
inline constexpr int kNotConfigured = 8;

// The command texts of a sample for a CLI prefix (Thomson routers have their
// own two).
void setSampleCommands(Exchange& ex, const QString& prefix, bool thomson);

// What Start and each operation read from the login pages.
struct LoginSettings {
    bool specialLogin = false;
    // Normal login.
    QString ipAddress;
    QString port = QStringLiteral("23");
    QString userName;
    QString password;
    bool secondStage = false;
    QString shellCommand = QStringLiteral("sh");
    int commandIndex = kNotConfigured;
    bool annexM = false;
    bool thomson = false;
    RouterFamily family = RouterFamily::Broadcom;
    // SSH instead of telnet (normal login only): its port, key file, the
    // host key fingerprint the user accepted, legacy algorithms, and
    // lumaret's own known_hosts file.
    bool ssh = false;
    QString sshPort = QStringLiteral("22");
    QString sshKeyFile;
    QString sshHostKey;
    bool sshOldAlgorithms = false;
    QString knownHostsPath;
    // Special login.
    QString specialIp;
    QString specialPort = QStringLiteral("23");
    int specialCommandIndex = kNotConfigured;
    std::array<QString, 10> prompts;
    std::array<QString, 10> responses;
    bool insertDelay = false;
    int delayTime = 100;
    int maxResponse = 10;
    bool specialAnnexM = false;

    bool operator==(const LoginSettings&) const = default;
};

// Whether the two reach the router the same way (address, port, names,
// prompts, responses); the Annex M choices only shape the configure command.
bool sameConnection(const LoginSettings& a, const LoginSettings& b);

// The wait before the next login after `failures` login errors in a row
// (none: the interval). It doubles with each, from twice the interval, and
// stops growing at kMaxLoginRetrySeconds (or the interval, if longer), so a
// router that locks out after repeated failures is not driven there.
inline constexpr int kMaxLoginRetrySeconds = 15 * 60;
int loginRetrySeconds(int failures, int intervalSeconds);

// What Start asks of the login pages before anything is sent: the address
// and a CLI prefix of the login in force.
bool loginDetailsComplete(const LoginSettings& login);

// The controls of the cycle that are not login settings.
struct CycleOptions {
    int sampleRateSeconds = 30; // 15..600
    int hoursPerPage = 2;
    // The automatic snapshots come once per page length.
    int minutesPerPage = 120;
    bool pauseAfterLoginError = false;
    bool diagnostics = false;
    // Read replies up to the router's prompt (the settings file turns this
    // on unless told otherwise; the engine's own default is the silence).
    bool fastReplies = false;
    bool doMargin = true, doSpeed = true, doCRC = true, doFEC = true, doSwapspermin = false;
    bool doBitloading = false, doSNRpertone = false, doQLN = false, doHlog = false;
    bool doStatsperband = false;
    int tweakValue = 0;
};

class CycleHost {
public:
    virtual ~CycleHost() = default;
    virtual LoginSettings loginSettings() = 0;
    virtual CycleOptions cycleOptions() = 0;

    // The top strip.
    virtual void setRecordingLabel(const QString& text, bool visible) = 0; // StartDateTime
    virtual void setFailedLabel(const QString& text, bool visible) = 0;
    virtual void setActivity(const QString& text, bool visible) = 0; // Activitylight
    virtual void setButtons(bool start, bool pause, bool stop) = 0;
    virtual void setTrayHint(const QString& text) = 0;
    virtual void showMessage(const QString& text) = 0;
    virtual void requestClose() = 0;

    // Time charts.
    virtual bool lastValues(TimeChart chart, float& up, float& down) = 0;
    virtual bool lastMaxValues(float& up, float& down) = 0;
    virtual void addPoint(TimeChart chart, bool afterGap, DateTime t, float up, float down) = 0;
    virtual void addMaxPoint(bool afterGap, DateTime t, float up, float down) = 0;
    virtual void setPageStart(DateTime t) = 0;
    virtual void setHoursPerPage(int hours) = 0;
    virtual void zeroGraphs(bool repeat) = 0;

    // A new recording begins: clear the charts and every parser state the
    // cycle does not own.
    virtual void resetForNewRecording(DateTime now) = 0;
    // The previous counters of the rate parsers: all six (gap), or only the
    // bitswap pair (stop/pause).
    virtual void resetPreviousCounters(bool bitswapsOnly) = 0;
    virtual void setLastSampleTime(DateTime t) = 0;

    // Sample step: clear the stats view when a new recording begins.
    virtual void clearStatsView() = 0;
    // The parse step after a usable sample; returns 0 or 7.
    virtual int processSample(Exchange& ex, bool afterGap, DateTime sampleTime) = 0;
    // Saves the event log (diagnostics after a failed login).
    virtual void saveEventLog() = 0;
    // Called after every operation of the tick or Start, with its result.
    virtual void sampleFinished(int result) { (void)result; }
    // Stop ended the recording (Pause does not).
    virtual void recordingStopped(DateTime now) { (void)now; }
    // The automatic snapshots, once a page length has passed since the last;
    // false when the snapshot directory could not be written, so that the
    // next sample tries again.
    virtual bool autoSnapshots() { return true; }
};

class SamplingCycle : public QObject {
    Q_OBJECT
public:
    SamplingCycle(CycleHost& host, EventLog& log, const Clock& clock, TelnetTimings timings = {},
                  QObject* parent = nullptr);
    ~SamplingCycle() override;

    void startButtonClick();
    void stopButtonClick(bool isPause);
    // Start's check of the login details; false (the user told) when they
    // are incomplete.
    bool checkLoginDetails();
    // While held (a tweak waits for the router to retrain), Start begins
    // nothing; a Start asked meanwhile is carried out when the hold ends.
    void holdStart(bool held);
    void timer1Timer();
    int processOperation(int mode);
    // The tweak's configure run with the whole login the pages show now,
    // exactly as Start would take it; nothing is sent when the login details
    // are incomplete (result 19) or a sample is running (result 1).
    int runConfigure();
    void resetValues();
    // Goes on with a recording an earlier run left unfinished, whose points
    // the charts already hold again: as if the program had kept ticking, the
    // time since its last sample is filled and sampling starts at once.
    void continueRecording(DateTime recordingStart, DateTime lastSampleTime);
    void fillGap();

    // The window closes: no further ticks.
    void stopTimer() { timer_.stop(); }

    // A close was asked: true when it must wait for the running sample.
    bool postponeClose();

    bool recording() const { return timer_.isActive(); }
    bool busy() const { return busy_; }
    bool newRecording() const { return newRecording_; }
    // Paused by "Pause after login error" and not started since.
    bool pausedAfterLoginError() const { return pausedAfterLoginError_; }
    // The wait before the next sample: the interval, or longer after login
    // errors in a row.
    int nextTryAfterSeconds() const;
    DateTime recordingStart() const { return recordingStart_; }
    DateTime lastTickTime() const { return lastTickTime_; }
    Exchange& exchange() { return exchange_; }
    TelnetClient& client() { return client_; }

    // How often the wait loop looks at the worker (it also wakes when the
    // worker says it has ended).
    void setPollIntervalMs(int ms) { pollMs_ = ms; }

Q_SIGNALS:
    // The worker's thread has ended its run (queued to this thread).
    void workerFinished();

private:
    void logResult(int result);
    // The login in force for this operation: the pages as they are now, so a
    // change made while recording counts from the next sample.
    void useLoginOfNow(const LoginSettings& login);
    // After a login error (unless it paused) the next tries wait longer; a
    // sample that got past the login ends that.
    void noteLoginOutcome(int workerResult, bool paused);
    void logLoginRetry();
    // The login pages into the exchange area and the client, as Start and
    // the tweak's configure run need them.
    void applyLogin(const LoginSettings& login);
    void buildCommands(const LoginSettings& login, const CycleOptions& opts);
    void repeatLastValues(TimeChart chart, DateTime t);
    void afterOperation(int result, bool fromStart);
    void takeAutoSnapshots();
    void waitForWorker();
    bool readBySilenceNow();
    void readBySilenceFrom(const QString& why, bool forTheRecording);
    void notePromptOfSession();
    int reactToResult(int mode, bool afterGap, DateTime sampleTime, const CycleOptions& opts);
    void restartStopwatch() { stopwatchStart_ = clock_.monotonicSeconds(); }
    // The next look at the stopwatch, about when the next sample is due.
    void lookAgainIn(double seconds);
    double stopwatchSeconds() const { return clock_.monotonicSeconds() - stopwatchStart_; }

    CycleHost& host_;
    EventLog& log_;
    const Clock& clock_;
    TelnetClient client_;
    Exchange exchange_;
    WorkerLauncher launcher_;
    QTimer timer_;
    // The longest wait after a prompt the log has told of.
    int graceLogged_ = 0;
    int pollMs_ = 50;

    bool newRecording_ = true;
    // A recording of this run ended with Stop.
    bool stoppedBefore_ = false;
    // Start comes from continueRecording: no pause to bridge.
    bool continuing_ = false;
    bool busy_ = false;
    bool stopWhenIdle_ = false;
    bool pauseWhenIdle_ = false;
    bool closeWhenIdle_ = false;
    bool pausedAfterLoginError_ = false;
    // Login errors in a row while recording; the wait before the next try
    // grows with them. The new wait is logged once, after the result.
    int loginFailures_ = 0;
    bool loginRetryToLog_ = false;
    // The longer wait that followed the last sample's login error (0: none).
    int loginWaitSeconds_ = 0;
    // The login the last operation used; empty before the first.
    std::optional<LoginSettings> loginInUse_;
    bool startHeld_ = false;
    bool startPending_ = false;
    // Replies are read to their silence for now although the options ask for
    // the prompt: the router's replies lacked the prompt in several sessions
    // in a row (tried again at retryPromptAt_, monotonic seconds), or a line
    // like the prompt cut a stats reply short (for the rest of the recording).
    bool readBySilence_ = false;
    double retryPromptAt_ = 0;
    // Sessions in a row whose replies ended by silence, not at the prompt.
    int sessionsWithoutPrompt_ = 0;
    // The diagnostic line about reading by silence was given this recording.
    bool silenceNoted_ = false;
    // A retake by silence failed the stats check as well: the line itself
    // gives no usable stats, and retaking each such sample would only double
    // its time. Cleared by the next sample whose stats are usable.
    bool retakeUseless_ = false;
    // The last sample of this recording brought no usable stats: the next
    // good one starts a new segment instead of joining the last good point.
    bool lastSampleFailed_ = false;
    DateTime recordingStart_ = 0;
    DateTime lastTickTime_ = 0;
    DateTime pausedAt_ = 0;
    DateTime lastAutoSnapshot_ = 0;
    // Wall time at which the previous sample ended: a gap is time in which no
    // sample was attempted, so it is measured from here, not from the tick.
    DateTime lastSampleEnd_ = 0;
    double stopwatchStart_ = 0; // monotonic seconds
};

} // namespace lumaret
