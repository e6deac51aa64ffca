// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shifting the line's target SNR margin: one configure command through the
// worker, then a wait while the router drops the line and trains again with
// the new margin. A running recording is paused for the length of it and
// resumed afterwards. Everything runs on the UI thread off two timers (never
// a sleep), so the window stays live; the timers' period is a parameter so
// that tests need not wait a minute.

#include "sampling/EventLog.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimer>

namespace lumaret {

// The slider moves in half decibels: -30..30 is -15..+15 dB.
inline constexpr int kTweakPositionMin = -30;
inline constexpr int kTweakPositionMax = 30;
// Ticks (seconds) the router is given from the configure command to a trained
// line; the configure run itself counts.
inline constexpr int kReconnectTicks = 60;
// Ticks a running sample may hold the tweak back before it is given up.
inline constexpr int kSampleWaitTicks = 30;

// The value after "configure --snr": the router's steps are 0.06 dB around
// 100 (its own target), so half a decibel is 50/6 of them. The division
// truncates toward zero; 0 would read as "no value" and becomes 1.
int tweakValue(int position);
// The offset the slider shows: "+15 dB", "0 dB", "-7.5 dB", with the
// locale's decimal separator.
QString tweakOffsetText(int position, const QLocale& locale = QLocale());
// Top of the offset label so that it stays beside the slider's thumb.
int tweakLabelTop(int sliderTop, int sliderHeight, int position);

// The line of a configure reply in which the router says the command
// failed ("not found", "usage", "error", "invalid"), or empty when none does.
// The echo of `command` itself is not read as the router's words.
QString configureRefusal(const QString& reply, const QString& command);

// Failed: no login or no answer; Refused: the router answered that the
// command failed, so nothing changed on the line.
enum class TweakOutcome { Completed, Failed, Refused, TimedOut };

// One configure command through the worker.
struct ConfigureRun {
    int result = 0;
    QString command;
    QString reply;
};

// What the tweak needs of the recording and of the window.
class TweakHost {
public:
    virtual ~TweakHost() = default;
    virtual bool sampleRunning() = 0;
    virtual bool recording() = 0;
    // Start's check of the login details, telling the user when they are
    // incomplete; nothing is sent without them.
    virtual bool loginDetailsReady() = 0;
    // While held, nothing starts the recording but the tweak's own resume.
    virtual void holdStart(bool held) = 0;
    virtual void pauseRecording() = 0;
    virtual void resumeRecording() = 0;
    // The configure command through the worker, with value().
    virtual ConfigureRun runConfigure() = 0;
    virtual void setRecordingButtons(bool start, bool pause, bool stop) = 0;
    virtual void hideFailedLabel() = 0;
    // The page: slider and Reconnect off, the wait text and the bar at 0.
    virtual void showTweakRunning() = 0;
    virtual void setTweakProgress(int ticks) = 0;
    // The page back to idle, with the outcome's text.
    virtual void showTweakFinished(TweakOutcome outcome) = 0;
};

class SnrTweak : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, WaitingForSample, Configuring, Reconnecting };

    explicit SnrTweak(TweakHost& host, EventLog& log, int tickMs = 1000, QObject* parent = nullptr);

    // Reconnect pressed with the slider at `position`.
    void tweakButtonClick(int position);
    // Once per tick while a running sample holds the tweak back.
    void timer3Timer();
    // Once per tick from the configure command to the end of the wait.
    void timer2Timer();
    // The window is closing: no further ticks, nothing is resumed.
    void cancel();

    State state() const { return state_; }
    // The configure value of the last Reconnect.
    int value() const { return value_; }
    int ticks() const { return tweakTicks_; }
    // The router's words when it refused the last configure command.
    QString refusal() const { return refusal_; }

private:
    void doTweak();
    void timeOut();
    void finish(TweakOutcome outcome, bool resume);

    TweakHost& host_;
    EventLog& log_;
    QTimer timer2_;
    QTimer timer3_;
    State state_ = State::Idle;
    int value_ = tweakValue(0);
    int tweakTicks_ = 0;
    int waitTicks_ = 0;
    bool wasRecording_ = false;
    QString refusal_;
};

} // namespace lumaret
