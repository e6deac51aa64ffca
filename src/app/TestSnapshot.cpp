// SPDX-License-Identifier: GPL-3.0-or-later
// What the window looks like to a user, for the end-to-end test that runs the
// program in a real X window: its picture, and whether every caption and value
// is shown in full.

#include "app/MainWindow.h"
#include "app/widgets/PageControl.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSaveFile>

namespace lumaret {

void MainWindow::writeTestSnapshot()
{
    // The picture is the window's own rendering at its current size, written as PNG to the path
    // given on the command line.
    grab().save(config_.testSnapshot, "PNG");

    QJsonArray fields;
    for (const char* name : {"SysUptime", "Uptime", "Downspeed", "Upspeed", "DownSNRMargin", "UpSNRMargin",
                             "Interleave", "ES", "StartDateTime"}) {
        // A name with no matching label is left out of the report instead of stopping it.
        const auto* l = findChild<QLabel*>(QString::fromLatin1(name));
        if (!l) {
            continue;
        }
        fields.append(
            QJsonObject{{QStringLiteral("name"), QString::fromLatin1(name)},
                        {QStringLiteral("text"), l->text()},
                        {QStringLiteral("textWidth"), l->fontMetrics().horizontalAdvance(l->text())},
                        {QStringLiteral("width"), l->contentsRect().width()},
                        {QStringLiteral("visible"), l->isVisible()}});
    }
    QJsonArray tabs;
    const QWidget* header = pageControl1_->header();
    for (const auto* b : header->findChildren<QAbstractButton*>()) {
        // The button's rectangle is mapped into header coordinates, so "inside" is true only when
        // the whole tab lies within the header.
        const QRect inHeader(b->mapTo(header, QPoint(0, 0)), b->size());
        tabs.append(QJsonObject{{QStringLiteral("text"), b->text()},
                                {QStringLiteral("visible"), b->isVisible()},
                                {QStringLiteral("inside"), header->rect().contains(inHeader)},
                                {QStringLiteral("textWidth"), b->fontMetrics().horizontalAdvance(b->text())},
                                {QStringLiteral("width"), b->width()}});
    }
    const QJsonObject report{
        {QStringLiteral("width"), width()},       {QStringLiteral("height"), height()},
        {QStringLiteral("title"), windowTitle()}, {QStringLiteral("samples"), samplesTaken()},
        {QStringLiteral("fields"), fields},       {QStringLiteral("tabs"), tabs}};
    // The report sits beside the picture with ".json" appended, e.g. shot.png gives shot.png.json.
    // QSaveFile replaces the file only on commit, and a failed open writes nothing.
    QSaveFile f(config_.testSnapshot + QStringLiteral(".json"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(report).toJson());
        f.commit();
    }
}

} // namespace lumaret
