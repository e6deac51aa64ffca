// SPDX-License-Identifier: GPL-3.0-or-later
// Vendor replies (Broadcom and Thomson), the uptime reply and the number reader.

#include "FuzzInput.h"
#include "parsing/Numbers.h"
#include "parsing/TextScan.h"
#include "parsing/VendorUptime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumaret;
    const fuzz::Input in = fuzz::inputFrom(data, size);
    const Lines lines = splitLines(in.text);
    // broadcomVendor takes owned strings while thomsonVendor takes the views, so each line is also
    // copied into a QStringList.
    QStringList list;
    for (QStringView l : lines) {
        list << l.toString();
    }
    broadcomVendor(list);
    thomsonVendor(lines);
    ParserState state;
    // The caption is read from the whole text; the Thomson option bit decides which form it
    // expects.
    systemUptimeCaption(in.text, in.options.thomson, state);
    for (QStringView l : lines) {
        // Every line goes through the number reader with one shared state, as the caption call
        // left it.
        extractNumbers(l, in.options.annexM, in.options.thomson, state);
    }
    return 0;
}
