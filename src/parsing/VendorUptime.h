// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The exchange equipment's chipset vendor and the router's system uptime.

#include "parsing/ParseTypes.h"
#include "parsing/TextScan.h"

#include <optional>

namespace lumaret {

DslamType dslamTypeForVendor(const QString& vendorId);

struct VendorResult {
    QString vendorId;
    std::optional<DslamType> dslamType; // empty: the charts keep theirs
};

// Thomson: from the "Chipset" entry of the statistics listing.
VendorResult thomsonVendor(const Lines& stats);
// Broadcom: from the "Vendor Id" lines of the vendor reply.
VendorResult broadcomVendor(const QStringList& vendorList);

// Runs once per program run (state.vendorParsed), then never again.
void parseVendor(const Lines& stats, const ParseOptions& o, ParserState& s, SampleParse& out);

// "System uptime: ..." from the first number of the uptime reply.
QString systemUptimeCaption(const QString& uptimeReply, bool thomson, ParserState& s);

} // namespace lumaret
