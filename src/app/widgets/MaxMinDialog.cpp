// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/MaxMinDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace lumaret {

namespace {

// Texts and object names for one row of the dialog.
struct RowNames {
    const char* caption;
    // What the marker on the chart calls the moment.
    const char* marker;
    const char* value;
    const char* time;
    const char* button;
};

// Indexed by the same row number as values_, timeLabels_, times_ and buttons_.
constexpr RowNames kRows[] = {
    {"Max Upstream SNRM:", "Max upstream", "Maxup", "Maxuptime", "MaxUpbutton"},
    {"Min Upstream SNRM:", "Min upstream", "Minup", "Minuptime", "MinUpbutton"},
    {"Max Downstream SNRM:", "Max downstream", "Maxdown", "Maxdowntime", "MaxDownbutton"},
    {"Min Downstream SNRM:", "Min downstream", "Mindown", "Mindowntime", "MinDownbutton"},
};

// The label's text can be selected with the mouse, so a value or time can be copied.
QLabel* namedLabel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

MaxMinDialog::MaxMinDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Maxminform"));
    setWindowTitle(QStringLiteral("Max and Min SNRM values"));
    // It belongs to the main window and opens centred on it, but Stop and
    // Pause must stay within reach while it is open.
    setWindowModality(Qt::NonModal);

    // Columns: caption, value, "Time:", time, show button.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    const QIcon showIcon = style()->standardIcon(QStyle::SP_ArrowRight);
    // Times of other lengths (another month name, a later date) must not
    // make the dialog jump: the columns are as wide as their widest text.
    const QFontMetrics fm = fontMetrics();
    // The value column is as wide as one formatted sample value, so later values do not change the
    // layout.
    const int valueWidth = fm.horizontalAdvance(valueText(-888.8));
    int timeWidth = 0;
    // The widest of twelve formatted sample times, one for each month, sets the time column's
    // minimum width.
    for (int month = 1; month <= 12; ++month) {
        timeWidth = std::max(timeWidth, fm.horizontalAdvance(timeText(
                                            toDateTime(QDateTime(QDate(2088, month, 28), QTime(23, 58, 58))))));
    }
    for (int row = 0; row < 4; ++row) {
        const RowNames& names = kRows[row];
        grid->addWidget(new QLabel(QString::fromLatin1(names.caption), this), row, 0);
        values_[row] = namedLabel(names.value, this);
        values_[row]->setMinimumWidth(valueWidth);
        values_[row]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(values_[row], row, 1);
        grid->addWidget(new QLabel(QStringLiteral("Time:"), this), row, 2);
        timeLabels_[row] = namedLabel(names.time, this);
        timeLabels_[row]->setMinimumWidth(timeWidth);
        grid->addWidget(timeLabels_[row], row, 3);
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(names.button));
        button->setIcon(showIcon);
        button->setToolTip(QStringLiteral("Show this moment on the SNR margin chart"));
        button->setAccessibleName(button->toolTip());
        // Nothing to show until a margin has been recorded.
        button->setEnabled(false);
        // row is captured by value. The caption is the row's marker text, a space and the value
        // shown now, so the chart's marker reads the same as the dialog. Accepting closes the
        // dialog after the request.
        connect(button, &QToolButton::clicked, this, [this, row] {
            Q_EMIT centreRequested(times_[row], QString::fromLatin1(kRows[row].marker) + QLatin1Char(' ') +
                                                    values_[row]->text());
            accept();
        });
        buttons_[row] = button;
        grid->addWidget(button, row, 4);
    }

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    // Kept from becoming the dialog's default button when it takes focus, so Enter does not close
    // the dialog through it.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(close);
    closeRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(closeRow);
    // The dialog takes its size from the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void MaxMinDialog::setRow(Row row, double value, DateTime time)
{
    // Rows outside the enum range are ignored, so the arrays are never indexed out of bounds.
    if (row < MaxUp || row > MinDown) {
        return;
    }
    values_[row]->setText(valueText(value));
    timeLabels_[row]->setText(timeText(time));
    times_[row] = time;
    // The row's button can be used only from here on, once the row holds a recorded moment.
    buttons_[row]->setEnabled(true);
}

QString MaxMinDialog::valueText(double value)
{
    // One decimal in the default locale: 12.34 becomes "12.3 dB", with that locale's decimal
    // separator.
    return QLocale().toString(value, 'f', 1) + QStringLiteral(" dB");
}

QString MaxMinDialog::timeText(DateTime time)
{
    return formatDateTime(time);
}

// The dialog is non-modal, so a second call brings an already open dialog to the front and gives
// it focus.
void MaxMinDialog::present()
{
    show();
    raise();
    activateWindow();
}

} // namespace lumaret
