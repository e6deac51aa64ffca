// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace lumaret {

// Never wider than QLabel's own minimum, so a short text keeps its natural minimum while a longer
// one can shrink to the width of that sample word.
QSize ElidedLabel::minimumSizeHint() const
{
    // Room for a few letters and the ellipsis: enough to see that there is
    // more to read.
    const QSize full = QLabel::minimumSizeHint();
    return {std::min(full.width(), fontMetrics().horizontalAdvance(QStringLiteral("Recording…"))),
            full.height()};
}

QString ElidedLabel::shownText() const
{
    // Elides against the contents rectangle, so frame and margins are left out; painting and the
    // tooltip both call this and so agree on whether the text is cut.
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

bool ElidedLabel::event(QEvent* e)
{
    // The label supplies its own tooltip only when none has been set; an explicit tooltip goes
    // through QLabel as usual.
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(e);
        if (shownText() != text()) {
            QToolTip::showText(help->globalPos(), text(), this);
        } else {
            QToolTip::hideText();
        }
        // The event counts as handled either way, and hideText removes a tooltip left over from
        // when the text was still cut.
        return true;
    }
    return QLabel::event(e);
}

void ElidedLabel::paintEvent(QPaintEvent* /*e*/)
{
    QPainter p(this);
    // Draws the elided text through the style, keeping the label's alignment, enabled state and
    // foreground role.
    style()->drawItemText(&p, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(),
                          shownText(), foregroundRole());
}

} // namespace lumaret
