#include "charts/MaxMinDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace lumaret {

namespace {

struct RowNames {
    const char* caption;
    const char* value;
    const char* time;
    const char* button;
};

constexpr RowNames kRows[] = {
    {"Max Upstream SNRM:", "Maxup", "Maxuptime", "MaxUpbutton"},
    {"Min Upstream SNRM:", "Minup", "Minuptime", "MinUpbutton"},
    {"Max Downstream SNRM:", "Maxdown", "Maxdowntime", "MaxDownbutton"},
    {"Min Downstream SNRM:", "Mindown", "Mindowntime", "MinDownbutton"},
};

QLabel* namedLabel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// The locale's long time format is the one with seconds; it also carries
// the time zone ("t"), which says nothing about a moment on this machine.
// Quoted literals are left alone.
QString withoutTimeZone(const QString& format)
{
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (c == QLatin1Char('t') && !quoted) {
            continue;
        }
        out += c;
    }
    return out.simplified();
}

} // namespace

MaxMinDialog::MaxMinDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Maxminform"));
    setWindowTitle(QStringLiteral("Max and Min SNRM values"));
    // It belongs to the main window: the window waits while it is open, and
    // it opens centred on the window.
    setWindowModality(Qt::WindowModal);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    const QIcon showIcon = style()->standardIcon(QStyle::SP_ArrowRight);
    // Times of other lengths (another month name, a later date) must not
    // make the dialog jump: the columns are as wide as their widest text.
    const QFontMetrics fm = fontMetrics();
    const int valueWidth = fm.horizontalAdvance(valueText(-888.8));
    const int timeWidth =
        fm.horizontalAdvance(timeText(toDateTime(QDateTime(QDate(2088, 12, 28), QTime(23, 58, 58)))));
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
        connect(button, &QToolButton::clicked, this, [this, row] {
            Q_EMIT centreRequested(times_[row]);
            accept();
        });
        buttons_[row] = button;
        grid->addWidget(button, row, 4);
    }

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(close);
    closeRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(closeRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void MaxMinDialog::setRow(Row row, double value, DateTime time)
{
    if (row < MaxUp || row > MinDown) {
        return;
    }
    values_[row]->setText(valueText(value));
    timeLabels_[row]->setText(timeText(time));
    times_[row] = time;
    buttons_[row]->setEnabled(true);
}

QString MaxMinDialog::valueText(double value)
{
    return QLocale().toString(value, 'f', 1) + QStringLiteral(" dB");
}

QString MaxMinDialog::timeText(DateTime time)
{
    const QLocale locale;
    // Whole seconds, so 10:59:59.9996 does not show a second behind.
    const QDateTime dt = toQDateTime(std::round(time * kSecondsPerDay) / kSecondsPerDay);
    return locale.toString(dt.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(dt.time(), withoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
}

} // namespace lumaret
