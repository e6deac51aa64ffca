// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line of the top strip that says, for a few seconds, what the user's
// last action did ("SNR margin snapshot saved to /home/..."). It takes the
// strip's free width and never widens the window: a text too long for it is
// shortened in the middle, the whole text kept in its tooltip.

#include <QLabel>
#include <QTimer>

namespace lumaret {

class StatusMessage : public QLabel {
    Q_OBJECT
public:
    static constexpr int kShownMs = 8000;

    explicit StatusMessage(QWidget* parent = nullptr);

    // Replaces whatever is shown; gone after shownMs.
    void showMessage(const QString& text, int shownMs = kShownMs);
    // The whole text shown now; empty once it has gone.
    const QString& message() const { return message_; }
    bool timing() const { return timer_.isActive(); }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void clearMessage();
    void fit();

    QString message_;
    QTimer timer_;
};

} // namespace lumaret
