// SPDX-License-Identifier: GPL-3.0-or-later
#include "sampling/SnrTweak.h"

#include "sampling/Exchange.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace lumaret {

namespace {

constexpr int kEventTweaking = 18;
constexpr int kEventNoResponse = 29;

} // namespace

int tweakValue(int position)
{
    const int value = position * 50 / 6 + 100;
    return value == 0 ? 1 : value;
}

QString tweakOffsetText(int position, const QLocale& locale)
{
    const double db = position / 2.0;
    const QString number = locale.toString(db, 'g', QLocale::FloatingPointShortest);
    return (db > 0 ? QStringLiteral("+") : QString()) + number + QStringLiteral(" dB");
}

int tweakLabelTop(int sliderTop, int sliderHeight, int position)
{
    // The thumb travels the slider less a few pixels at either end.
    const double travel = (kTweakPositionMax - position) / 60.0 * (sliderHeight - 25);
    return sliderTop + 5 + static_cast<int>(std::lround(travel));
}

QString configureRefusal(const QString& reply, const QString& command)
{
    static const QRegularExpression kFailed(QStringLiteral("not found|usage|error|invalid"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kLineEnd(QStringLiteral("[\r\n]+"));
    for (const QString& line : reply.split(kLineEnd, Qt::SkipEmptyParts)) {
        QString words = line;
        if (!command.isEmpty()) {
            words.remove(command);
        }
        if (words.contains(kFailed)) {
            return line.trimmed();
        }
    }
    return {};
}

SnrTweak::SnrTweak(TweakHost& host, EventLog& log, int tickMs, QObject* parent)
    : QObject(parent), host_(host), log_(log)
{
    timer2_.setInterval(tickMs);
    timer3_.setInterval(tickMs);
    connect(&timer2_, &QTimer::timeout, this, &SnrTweak::timer2Timer);
    connect(&timer3_, &QTimer::timeout, this, &SnrTweak::timer3Timer);
}

void SnrTweak::tweakButtonClick(int position)
{
    if (state_ != State::Idle || !host_.loginDetailsReady()) {
        return;
    }
    log_.logEvent(kEventTweaking);
    host_.holdStart(true);
    host_.setRecordingButtons(false, false, false);
    host_.hideFailedLabel();
    host_.showTweakRunning();
    tweakTicks_ = 0;
    value_ = tweakValue(position);
    if (host_.sampleRunning()) {
        // The sample owns the worker; the tweak follows when it has ended.
        waitTicks_ = 0;
        state_ = State::WaitingForSample;
        timer3_.start();
        return;
    }
    doTweak();
}

void SnrTweak::timer3Timer()
{
    if (state_ != State::WaitingForSample) {
        return;
    }
    if (!host_.sampleRunning()) {
        timer3_.stop();
        doTweak();
        return;
    }
    ++waitTicks_;
    if (waitTicks_ == kSampleWaitTicks) {
        timeOut();
    }
}

void SnrTweak::doTweak()
{
    refusal_.clear();
    if (!host_.loginDetailsReady()) {
        // The pages changed while a sample held the tweak back.
        finish(TweakOutcome::Failed, false);
        return;
    }
    wasRecording_ = host_.recording();
    if (wasRecording_) {
        host_.pauseRecording();
    }
    // The pause offers Start again; nothing starts while the router retrains.
    host_.setRecordingButtons(false, false, false);
    tweakTicks_ = 0;
    host_.setTweakProgress(0);
    state_ = State::Configuring;
    timer2_.start();
    const ConfigureRun run = host_.runConfigure();
    if (state_ != State::Configuring) {
        return; // cancelled while the worker ran
    }
    int result = run.result;
    if (result == rcOk) {
        refusal_ = configureRefusal(run.reply, run.command);
        if (!refusal_.isEmpty()) {
            result = rcTweakFailed;
        }
    }
    if (result != rcOk) {
        // The router was never told anything, or would not take it: there
        // is nothing to wait for.
        log_.logEvent(result);
        if (!refusal_.isEmpty()) {
            log_.addPlainLine(refusal_);
        }
        timer2_.stop();
        finish(refusal_.isEmpty() ? TweakOutcome::Failed : TweakOutcome::Refused, wasRecording_);
        return;
    }
    state_ = State::Reconnecting;
    if (tweakTicks_ >= kReconnectTicks) {
        timer2_.stop();
        finish(TweakOutcome::Completed, wasRecording_);
    }
}

void SnrTweak::timer2Timer()
{
    if (state_ != State::Configuring && state_ != State::Reconnecting) {
        return;
    }
    ++tweakTicks_;
    host_.setTweakProgress(std::min(tweakTicks_, kReconnectTicks));
    if (state_ == State::Reconnecting && tweakTicks_ >= kReconnectTicks) {
        timer2_.stop();
        finish(TweakOutcome::Completed, wasRecording_);
    }
}

void SnrTweak::timeOut()
{
    // Given up for good: a sample that ends later must not start a tweak the
    // user has been told failed. The recording was never paused, so it goes
    // on as it was.
    timer3_.stop();
    log_.logEvent(kEventNoResponse);
    finish(TweakOutcome::TimedOut, false);
}

void SnrTweak::finish(TweakOutcome outcome, bool resume)
{
    state_ = State::Idle;
    host_.showTweakFinished(outcome);
    host_.holdStart(false);
    if (resume) {
        host_.resumeRecording();
    }
    // The buttons follow what the recording is now: a resume can be refused
    // (login details removed meanwhile) or end in a pause after a login error.
    const bool recording = host_.recording();
    host_.setRecordingButtons(!recording, recording, recording);
}

void SnrTweak::cancel()
{
    timer2_.stop();
    timer3_.stop();
    state_ = State::Idle;
}

} // namespace lumaret
