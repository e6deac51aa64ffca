// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Tweaking page: the slider of the target SNR margin offset, Reconnect,
// and what the page shows while the tweak runs. The tweak itself (its waits,
// the pause and resume of the recording) is SnrTweak's; this page is its
// window side.

#include "sampling/SnrTweak.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;

namespace lumaret {

class MainWindow;

class TweakingPage : public QWidget, public TweakHost {
    Q_OBJECT
public:
    // Builds itself into the Configuration page's Tweaking tab. `tickMs` is
    // the period of the tweak's one-second timers (tests shorten it).
    TweakingPage(MainWindow& window, int tickMs);

    // The configure value of the last Reconnect.
    int value() const { return tweak_.value(); }
    SnrTweak& tweak() { return tweak_; }

    // TweakHost.
    bool sampleRunning() override;
    bool recording() override;
    bool loginDetailsReady() override;
    void holdStart(bool held) override;
    void pauseRecording() override;
    void resumeRecording() override;
    ConfigureRun runConfigure() override;
    void setRecordingButtons(bool start, bool pause, bool stop) override;
    void hideFailedLabel() override;
    void showTweakRunning() override;
    void setTweakProgress(int ticks) override;
    void showTweakFinished(TweakOutcome outcome) override;

private:
    QWidget* buildSlider();
    void trackBar1Change();
    void placeDbLabel();

    MainWindow& window_;
    SnrTweak tweak_;
    QSlider* trackBar1_ = nullptr;
    QLabel* dbLabel_ = nullptr;
    QLabel* tweakLabel_ = nullptr;
    QLabel* warningLabel_ = nullptr;
    QPushButton* tweakButton_ = nullptr;
    QLabel* waitLabel_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;
    QLabel* timeoutLabel_ = nullptr;
    QLabel* tweakOkLabel_ = nullptr;
};

} // namespace lumaret
