// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws a ToneHistoryModel: the band plan as a strip over the pictures (tone
// across, time down, the newest at the top), the resyncs as lines across
// them, the colour scale with its numbers, the time and tone axes, and the
// per-tone change counts of the page as bars under them. The screen, the PNG
// snapshots and the web view all go through this one routine.
//
// The frame goes through the charts' Canvas, as every chart's does; the
// pictures are a picture already, handed to the painter as one.

#include "charts/ToneHistoryModel.h"

#include <QImage>
#include <QSize>
#include <QString>

class QPainter;

namespace lumaret {

// The whole chart at `size` (the painter's logical pixels; its device may
// be scaled). Notes where the pictures went in the model.
void paintToneHistory(QPainter& painter, QSize size, ToneHistoryModel& model);

// A fresh picture of the chart at that ratio (snapshots keep ratio 1).
QImage renderToneHistory(QSize size, ToneHistoryModel& model, qreal ratio = 1.0);
// Renders and writes a PNG atomically; false when that failed.
bool saveToneHistoryPng(QSize size, ToneHistoryModel& model, const QString& fileName);

// Where nothing was recorded (before the first picture, past a picture's
// last tone).
inline constexpr QRgb kToneHistoryNone = 0xffe6e6e6;
// The resync lines: red stands out against every colour of the scale.
inline constexpr Colour kResyncColour = 0x0000FF;

} // namespace lumaret
