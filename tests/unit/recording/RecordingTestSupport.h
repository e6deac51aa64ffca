// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A store folder of its own for each test, and rows that are easy to write.

#include "recording/Recorder.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

namespace lumaret::test {

struct StoreDir {
    QTemporaryDir dir;
    QString path() const { return dir.path() + QLatin1Char('/'); }
    QString dbPath() const { return path() + RecordingStore::fileName(); }
};

inline SampleRow row(DateTime t, std::initializer_list<std::pair<int, SeriesPair>> charts,
                     std::optional<SeriesPair> max = std::nullopt, bool afterGap = false, bool filler = false)
{
    SampleRow r;
    r.time = t;
    r.afterGap = afterGap;
    r.filler = filler;
    for (const auto& [c, p] : charts) {
        r.charts[static_cast<std::size_t>(c)] = p;
    }
    r.max = max;
    return r;
}

} // namespace lumaret::test
