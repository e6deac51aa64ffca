// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pages/TweakingPage.h"

#include "app/MainWindow.h"
#include "app/pages/ConfigPages.h"
#include "app/pages/ControlHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace lumaret {

using namespace controls;

namespace {

// The slider between its scale and the offset label that rides beside the
// thumb. Placed by hand: no layout moves a label with a thumb.
class SliderPanel : public QWidget {
public:
    // Reparents all four widgets to the panel, which has no layout and places them itself in
    // place().
    SliderPanel(QSlider* slider, QLabel* top, QLabel* bottom, QLabel* value)
        : slider_(slider), top_(top), bottom_(bottom), value_(value)
    {
        for (QWidget* w : std::initializer_list<QWidget*>{slider, top, bottom, value}) {
            w->setParent(this);
        }
        // Right alignment puts the ends of the scale labels against the gap before the slider.
        top_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        bottom_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    // The width is the three columns together. The height only sets the minimum and preferred
    // sizes, since the slider takes whatever height the panel gets.
    QSize minimumSizeHint() const override { return {columnsWidth(), 160}; }
    QSize sizeHint() const override { return {columnsWidth(), 260}; }

    // Lays out three columns: the scale labels, the slider, then the offset label. The scale
    // labels sit at the heights tweakLabelTop gives for the maximum and minimum positions, and the
    // offset label at the height for the current value, so it follows the thumb.
    void place()
    {
        const int scaleWidth = std::max(top_->sizeHint().width(), bottom_->sizeHint().width());
        const int sliderWidth = slider_->sizeHint().width();
        const int lineHeight = value_->sizeHint().height();
        // The slider fills the panel height from y = 0; its y and height are read back so that
        // every label is placed against the same geometry.
        slider_->setGeometry(scaleWidth + kGap, 0, sliderWidth, height());
        const int sliderTop = slider_->y();
        const int sliderHeight = slider_->height();
        top_->setGeometry(0, tweakLabelTop(sliderTop, sliderHeight, kTweakPositionMax), scaleWidth,
                          lineHeight);
        bottom_->setGeometry(0, tweakLabelTop(sliderTop, sliderHeight, kTweakPositionMin), scaleWidth,
                             lineHeight);
        // right() is the slider's last pixel column, so adding 1 gives the first free column
        // before the gap.
        value_->setGeometry(slider_->geometry().right() + 1 + kGap,
                            tweakLabelTop(sliderTop, sliderHeight, slider_->value()), valueWidth(),
                            lineHeight);
    }

protected:
    // Runs place() on every resize, because no layout moves these children.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    static constexpr int kGap = 6;

    // Wide enough for every offset the label can show.
    int valueWidth() const
    {
        const QFontMetrics fm(value_->font());
        int widest = 0;
        for (int p = kTweakPositionMin; p <= kTweakPositionMax; ++p) {
            widest = std::max(widest, fm.horizontalAdvance(tweakOffsetText(p)));
        }
        // The label's margin is counted on both sides, plus a fixed 4 pixels on top of the widest
        // offset text.
        return widest + 2 * value_->margin() + 4;
    }
    int columnsWidth() const
    {
        // Uses the same scale width and gaps as place(), so the size hints match the geometry that
        // place() produces.
        const int scaleWidth = std::max(top_->sizeHint().width(), bottom_->sizeHint().width());
        return scaleWidth + kGap + slider_->sizeHint().width() + kGap + valueWidth();
    }

    QSlider* slider_;
    QLabel* top_;
    QLabel* bottom_;
    QLabel* value_;
};

QLabel* namedLabel(const char* name, const QString& text)
{
    return named(new QLabel(text), name);
}

} // namespace

// The page is created as a child of the configuration's Tweaking tab, and the tweak controller is
// given this page, the event log and the tick interval.
TweakingPage::TweakingPage(MainWindow& window, int tickMs)
    : QWidget(window.config().tweakingTab), window_(window), tweak_(*this, window.eventLog(), tickMs)
{
    auto* tab = window.config().tweakingTab;
    auto* outer = new QVBoxLayout(tab);
    // Zero margins let the scroll page fill the whole tab.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scrollPage("TweakingContent", this));

    auto* v = new QVBoxLayout(this);
    auto* heading = namedLabel("Label28", QStringLiteral("Tweak the target SNR margin"));
    // A copy of the heading's font, made bold, is reused below for the warning and the completion
    // label.
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    v->addWidget(heading);

    auto* h = new QHBoxLayout;
    // trackBar1_ is created inside buildSlider, so this call must come before the valueChanged
    // connection below.
    h->addWidget(buildSlider());
    h->addSpacing(12);

    auto* column = new QVBoxLayout;
    tweakLabel_ =
        namedLabel("Tweaklabel",
                   QStringLiteral("Move the slider to change the target SNR margin.\n\nThe slider value is "
                                  "an offset in dB relative to the target SNR margin set in the "
                                  "exchange.\n\nAfter you press 'Reconnect', the router will drop the "
                                  "connection and reconnect with the new margin."));
    tweakLabel_->setWordWrap(true);
    warningLabel_ =
        namedLabel("WarningLabel", QStringLiteral("WARNING: If you reduce the target SNRM by\ntoo "
                                                  "much, the connection may become unstable."));
    warningLabel_->setFont(bold);
    tweakButton_ = named(new QPushButton(QStringLiteral("Reconnect")), "Tweakbutton");
    waitLabel_ = namedLabel("Waitlabel", QStringLiteral("Please wait while the router reconnects..."));
    progressBar1_ = named(new QProgressBar, "ProgressBar1");
    // The bar counts from 0 up to kReconnectTicks; setTweakProgress fills it as ticks pass.
    progressBar1_->setRange(0, kReconnectTicks);
    // The countdown is said in the line above the bar: drawn on the bar, its
    // fill hid the text in some styles.
    progressBar1_->setTextVisible(false);
    timeoutLabel_ = namedLabel("Timeoutlabel", QString());
    timeoutLabel_->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    // It can carry the router's own words: shown as typed, wrapped to the page.
    timeoutLabel_->setTextFormat(Qt::PlainText);
    timeoutLabel_->setWordWrap(true);
    tweakOkLabel_ = namedLabel("TweakOKlabel", QStringLiteral("Tweak completed"));
    tweakOkLabel_->setFont(bold);
    // These status widgets start hidden; showTweakRunning and showTweakFinished switch between
    // them and the instructions.
    for (QWidget* w :
         std::initializer_list<QWidget*>{waitLabel_, progressBar1_, timeoutLabel_, tweakOkLabel_}) {
        w->hide();
    }
    column->addWidget(tweakLabel_);
    column->addWidget(warningLabel_);
    column->addWidget(tweakButton_, 0, Qt::AlignLeft);
    column->addWidget(waitLabel_);
    column->addWidget(progressBar1_);
    column->addWidget(timeoutLabel_);
    column->addWidget(tweakOkLabel_);
    column->addStretch();
    // The stretch factor 1 gives the text column the spare width, so the wrapped text uses it and
    // the slider panel keeps its hinted width.
    h->addLayout(column, 1);
    v->addLayout(h, 1);

    // valueChanged fires for mouse, key and programmatic moves alike, so the offset label always
    // follows the value.
    connect(trackBar1_, &QSlider::valueChanged, this, &TweakingPage::trackBar1Change);
    connect(tweakButton_, &QPushButton::clicked, this, [this] {
        // The tweak is Broadcom's "configure --snr": another family's router
        // would only refuse the command, after the line was paused for it.
        if (window_.monitor().settings().login.family != RouterFamily::Broadcom) {
            window_.monitor().showMessage(
                QStringLiteral("The SNR margin tweak uses the xdslctl command of Broadcom routers; "
                               "this router's family has no such command."));
            return;
        }
        // The line goes down for a minute: asked first, No by default.
        if (window_.askYesNo(QStringLiteral("Reconnect"),
                             QStringLiteral("This drops your DSL line for about a minute. Reconnect now?"))) {
            // The slider value at the moment of the click is the offset that is passed on.
            tweak_.tweakButtonClick(trackBar1_->value());
        }
    });
    // Nothing may resume a recording of a window that has closed.
    connect(&window, &MainWindow::finished, this, [this] { tweak_.cancel(); });
}

QWidget* TweakingPage::buildSlider()
{
    trackBar1_ = named(new QSlider(Qt::Vertical), "TrackBar1");
    // The value 0 is no offset, and the labels below mark the two ends of the range as +15 dB and
    // -15 dB.
    trackBar1_->setRange(kTweakPositionMin, kTweakPositionMax);
    trackBar1_->setValue(0);
    trackBar1_->setSingleStep(1);
    // A page key moves one decibel: a margin is lowered with care.
    trackBar1_->setPageStep(2);
    trackBar1_->setTickPosition(QSlider::NoTicks);
    // The label text is set for 0 here because valueChanged is not yet connected when setValue(0)
    // runs.
    dbLabel_ = namedLabel("dblabel", tweakOffsetText(0));
    // The panel reparents the slider and the three labels. It becomes the slider's parent, which
    // placeDbLabel relies on.
    auto* panel = new SliderPanel(trackBar1_, namedLabel("Label26", QStringLiteral("+15 dB")),
                                  namedLabel("Label27", QStringLiteral("-15 dB")), dbLabel_);
    return panel;
}

// A moved slider no longer matches the margin just applied, so any "Tweak completed" notice is
// hidden before the new offset is shown and the label is moved.
void TweakingPage::trackBar1Change()
{
    tweakOkLabel_->hide();
    dbLabel_->setText(tweakOffsetText(trackBar1_->value()));
    placeDbLabel();
}

void TweakingPage::placeDbLabel()
{
    // The cast holds because buildSlider gives the slider a SliderPanel as its parent.
    static_cast<SliderPanel*>(trackBar1_->parentWidget())->place();
}

bool TweakingPage::sampleRunning()
{
    return window_.cycle().busy();
}

bool TweakingPage::recording()
{
    return window_.cycle().recording();
}

// Fills the login details in the same way as Start before the tweak uses them.
bool TweakingPage::loginDetailsReady()
{
    // The tweak logs in as Start does: a keyring slow at start may answer now.
    window_.askKeyringAgain();
    return window_.cycle().checkLoginDetails();
}

void TweakingPage::holdStart(bool held)
{
    window_.cycle().holdStart(held);
}

void TweakingPage::pauseRecording()
{
    // Pausing for the tweak goes through the cycle's stop button path with true, and resuming goes
    // through its start button.
    window_.cycle().stopButtonClick(true);
}

void TweakingPage::resumeRecording()
{
    window_.cycle().startButtonClick();
}

// The tweak value is handed to the monitor before runConfigure runs. The command and the reply are
// then read from the exchange once runConfigure has returned.
ConfigureRun TweakingPage::runConfigure()
{
    ConfigureRun run;
    window_.monitor().setTweakValue(tweak_.value());
    run.result = window_.cycle().runConfigure();
    const Exchange& ex = window_.cycle().exchange();
    run.command = ex.configureCommand;
    run.reply = ex.loginResponse;
    return run;
}

void TweakingPage::setRecordingButtons(bool start, bool pause, bool stop)
{
    window_.monitor().setButtons(start, pause, stop);
}

void TweakingPage::hideFailedLabel()
{
    window_.monitor().setFailedLabel(QString(), false);
}

// Switches the page to its waiting state: it moves the focus away, disables Reconnect and the
// slider, hides the instructions and old results, and shows the wait line and the bar from zero.
void TweakingPage::showTweakRunning()
{
    // The focus of a control about to be disabled would pass to whatever
    // follows it in the window (a page button, which then looks chosen): the
    // page holds it until Reconnect is back.
    if (QWidget* focused = window()->focusWidget(); focused == tweakButton_ || focused == trackBar1_) {
        setFocus(Qt::OtherFocusReason);
    }
    tweakButton_->setEnabled(false);
    trackBar1_->setEnabled(false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{tweakLabel_, warningLabel_, timeoutLabel_, tweakOkLabel_}) {
        w->hide();
    }
    waitLabel_->show();
    // Set before the bar is shown, so the bar never appears with a stale count.
    setTweakProgress(0);
    progressBar1_->show();
}

// Fills the bar and words the remaining count. For example, with one tick left the line ends "1
// second left". The bar's own format is updated too, although its text is hidden.
void TweakingPage::setTweakProgress(int ticks)
{
    progressBar1_->setValue(ticks);
    const int left = kReconnectTicks - ticks;
    progressBar1_->setFormat(QStringLiteral("%1 seconds left").arg(left));
    waitLabel_->setText(QStringLiteral("Please wait while the router reconnects: %1 %2 left")
                            .arg(left)
                            .arg(left == 1 ? QStringLiteral("second") : QStringLiteral("seconds")));
}

// Restores the page after a tweak and shows the one label that matches the outcome.
void TweakingPage::showTweakFinished(TweakOutcome outcome)
{
    progressBar1_->hide();
    waitLabel_->hide();
    tweakLabel_->show();
    warningLabel_->show();
    tweakButton_->setEnabled(true);
    trackBar1_->setEnabled(true);
    // The focus returns to Reconnect only when the page still holds the focus that
    // showTweakRunning gave it.
    if (window()->focusWidget() == this) {
        tweakButton_->setFocus(Qt::OtherFocusReason);
    }
    switch (outcome) {
    case TweakOutcome::Completed:
        tweakOkLabel_->show();
        break;
    case TweakOutcome::Failed:
        timeoutLabel_->setText(QStringLiteral("Tweak process failed - check login details"));
        timeoutLabel_->show();
        break;
    case TweakOutcome::Refused:
        // The router's refusal is appended as is; timeoutLabel_ shows it as plain text.
        timeoutLabel_->setText(QStringLiteral("Tweak process failed - the router answered: ") +
                               tweak_.refusal());
        timeoutLabel_->show();
        break;
    case TweakOutcome::TimedOut:
        timeoutLabel_->setText(QStringLiteral("Router failed to respond within 30 seconds"));
        timeoutLabel_->show();
        break;
    }
}

} // namespace lumaret
