// SPDX-License-Identifier: GPL-3.0-or-later
// The Options page: the monitored items and how replies are read.

#include "app/pages/ConfigPages.h"
#include "app/pages/ControlHelpers.h"
#include "settings/SettingsRules.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumaret {

using namespace controls;

// Builds the Options page: a check box for each monitored item, kept in ConfigPages members,
// arranged in four titled groups in a two-by-two grid, followed by two reply and notification
// options.
QWidget* ConfigPages::buildOptionsPage()
{
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->addWidget(heading(QStringLiteral("Items to monitor")));
    v->addWidget(
        heading(QStringLiteral("These items are grouped according to the CLI command which is used\n"
                               "to obtain them. Note that each additional CLI command will increase\n"
                               "the time taken to obtain the samples.")));
    doMargin = checkBox("DoMargin", QStringLiteral("SNR margin"), true);
    doSpeed = checkBox("DoSpeed", QStringLiteral("Connection speed"), true);
    doCRC = checkBox("DoCRC", QStringLiteral("CRC errors"));
    doFEC = checkBox("DoFEC", QStringLiteral("FEC errors"));
    doFEC->setToolTip(QStringLiteral("Will be zero if the connection is Fastpath"));
    doAverages = checkBox("DoAverages", QStringLiteral("Error averages"));
    doSwapspermin = checkBox("DoSwapspermin", QStringLiteral("Bitswaps per minute"));
    // Kept only as a local: it is shown checked and disabled, so it displays a fixed behaviour
    // that the user cannot change.
    auto* autoBands = new QCheckBox(QStringLiteral("Auto detect band plans"));
    autoBands->setChecked(true);
    autoBands->setEnabled(false);
    doStatsperband = checkBox("DoStatsperband", QStringLiteral("Stats per band"));
    doBitloading = checkBox("DoBitloading", QStringLiteral("Bitloading"), true);
    doBitswaps = checkBox("DoBitswaps", QStringLiteral("Bitswaps per tone"));
    doSNRpertone = checkBox("DoSNRpertone", QStringLiteral("SNR per tone"));
    snrWithBitloading = checkBox("SNRwithbitloading", QStringLiteral("Include with bitloading"));
    // It starts disabled and is drawn indented beneath SNR per tone, as a sub-option of that item.
    snrWithBitloading->setEnabled(false);
    doQLN = checkBox("DoQLN", QStringLiteral("QLN"));
    doQLN->setToolTip(QStringLiteral("Quiet Line Noise"));
    doHlog = checkBox("DoHlog", QStringLiteral("HLog"));
    doHlog->setToolTip(QStringLiteral("Logarithmic channel characteristic function"));

    // The 20-pixel left margin shifts the box right, so it reads as belonging to the row above.
    auto* indent = new QWidget;
    auto* il = new QHBoxLayout(indent);
    il->setContentsMargins(20, 0, 0, 0);
    il->addWidget(snrWithBitloading);
    // Two columns keep the page within the designed window height.
    auto* columns = new QGridLayout;
    // The cells are row 0 Stats and Bits, then row 1 pbParams and Others. AlignTop stops a shorter
    // group from being stretched to the height of its neighbour in the same row.
    columns->addWidget(
        group(QStringLiteral("Stats"), {doMargin, doSpeed, doCRC, doFEC, doAverages, doSwapspermin}), 0, 0,
        Qt::AlignTop);
    columns->addWidget(
        group(QStringLiteral("pbParams (VDSL2 only)"),
              {autoBands, doStatsperband, new QLabel(QStringLiteral("(See pbParams page in Telnet data)"))}),
        1, 0, Qt::AlignTop);
    columns->addWidget(group(QStringLiteral("Bits"), {doBitloading, doBitswaps}), 0, 1, Qt::AlignTop);
    columns->addWidget(group(QStringLiteral("Others"), {doSNRpertone, indent, doQLN, doHlog}), 1, 1,
                       Qt::AlignTop);
    v->addLayout(columns);
    // It starts checked. Unchecked, a reply ends only after the silence the tooltip describes.
    fastRepliesBox =
        checkBox("FastRepliesBox", QStringLiteral("Finish replies at the router's prompt (faster)"), true);
    fastRepliesBox->setToolTip(
        QStringLiteral("Without a prompt a reply still ends after one second of silence"));
    v->addWidget(fastRepliesBox);
    // It starts checked; per its tooltip, only the desktop notice depends on it and not the event
    // log lines.
    notifyBox = checkBox("NotifyLineChangesBox",
                         QStringLiteral("Notify me when the line resyncs or the router is lost"), true);
    notifyBox->setToolTip(QStringLiteral("A desktop notice from the tray icon while recording; the event log "
                                         "keeps its lines either way"));
    v->addWidget(notifyBox);
    // The stretch pushes the spare height below the last option instead of spreading it between
    // the groups.
    v->addStretch();
    return scrollPage("OptionsTab", content);
}

} // namespace lumaret
