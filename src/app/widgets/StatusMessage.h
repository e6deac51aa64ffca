// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line that says, for a few seconds, what the user's last action did
// ("SNR margin snapshot saved to /home/..."). It lies over the bottom edge of
// its host while shown and takes no room of its own, so no chart resizes
// when it comes and goes; a text too long for the host is shortened in the
// middle, the whole text kept in its tooltip.

#include <QLabel>
#include <QTimer>

namespace lumaret {

class StatusMessage : public QLabel {
    Q_OBJECT
public:
    static constexpr int kShownMs = 8000;

    explicit StatusMessage(QWidget* host);

    // Replaces whatever is shown; gone after shownMs.
    void showMessage(const QString& text, int shownMs = kShownMs);
    // The whole text shown now; empty once it has gone.
    const QString& message() const { return message_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearMessage();
    void place();

    QString message_;
    QTimer timer_;
};

} // namespace lumaret
