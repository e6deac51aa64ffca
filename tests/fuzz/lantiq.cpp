// SPDX-License-Identifier: GPL-3.0-or-later
// The OpenWrt/Lantiq readers: the same text as ubus metrics, ubus statistics
// and dsl_control status, into one reading as a sample's replies add up, and
// into a fresh one each. The whole input is reply text: these readers take no
// options.

#include "parsing/LantiqParser.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumaret;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    LineReading sample;
    readLantiqStatus(text, sample);
    readLantiqMetrics(text, sample);
    readLantiqStatistics(text, sample);
    for (auto read : {readLantiqMetrics, readLantiqStatistics, readLantiqStatus}) {
        LineReading alone;
        read(text, alone);
    }
    return 0;
}
