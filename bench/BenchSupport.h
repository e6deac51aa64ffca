// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the benchmarks that run whole programs share.

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace lumaret::bench {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The program under test, built beside routersim.
inline QString lumaretProgram()
{
    return QFileInfo(QStringLiteral(LUMARET_ROUTERSIM_PATH)).absolutePath() + QStringLiteral("/lumaret");
}

// The floor of a comparison: the application object made, one turn of its
// event loop, and out.
inline int exitAfterFirstTurn(QCoreApplication& app)
{
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return app.exec();
}

} // namespace lumaret::bench
