// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/StatusMessage.h"

namespace lumaret {

StatusMessage::StatusMessage(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("ActionMessage"));
    setTextFormat(Qt::PlainText);
    // The strip keeps its height and the window its minimum width whatever
    // the message says.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // In line with the status strip's first field above it.
    setContentsMargins(7, 0, 0, 0);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &StatusMessage::clearMessage);
}

void StatusMessage::showMessage(const QString& text, int shownMs)
{
    message_ = text;
    setToolTip(text);
    fit();
    timer_.start(shownMs);
}

void StatusMessage::clearMessage()
{
    message_.clear();
    setToolTip(QString());
    setText(QString());
}

QSize StatusMessage::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void StatusMessage::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void StatusMessage::fit()
{
    // The middle goes first: the start says what happened, the end names
    // the file.
    const QString shown = fontMetrics().elidedText(message_, Qt::ElideMiddle, qMax(0, contentsRect().width()));
    if (shown != text()) {
        setText(shown);
    }
}

} // namespace lumaret
