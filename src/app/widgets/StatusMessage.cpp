// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/StatusMessage.h"

#include <QEvent>

namespace lumaret {

StatusMessage::StatusMessage(QWidget* host) : QLabel(host)
{
    setObjectName(QStringLiteral("ActionMessage"));
    setTextFormat(Qt::PlainText);
    // The colours of a tooltip: read as a passing note, not as a field.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setFrameStyle(QFrame::Panel | QFrame::Plain);
    setMargin(3);
    hide();
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &StatusMessage::clearMessage);
    host->installEventFilter(this);
}

void StatusMessage::showMessage(const QString& text, int shownMs)
{
    message_ = text;
    setToolTip(text);
    place();
    show();
    raise();
    timer_.start(shownMs);
}

void StatusMessage::clearMessage()
{
    message_.clear();
    setToolTip(QString());
    hide();
}

bool StatusMessage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize && !message_.isEmpty()) {
        place();
    }
    return QLabel::eventFilter(watched, event);
}

void StatusMessage::place()
{
    const QWidget* host = parentWidget();
    const int height = fontMetrics().height() + 2 * (margin() + frameWidth());
    setGeometry(0, host->height() - height, host->width(), height);
    // The middle goes first: the start says what happened, the end names
    // the file.
    setText(fontMetrics().elidedText(message_, Qt::ElideMiddle, qMax(0, contentsRect().width())));
}

} // namespace lumaret
