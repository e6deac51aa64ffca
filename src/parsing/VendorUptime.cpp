// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/VendorUptime.h"

#include "parsing/Numbers.h"

namespace lumaret {

namespace {

// Returns the index of the first character at or after from that isCapital accepts, with a
// negative from read as 0, or -1 when there is none.
qsizetype findCapital(QStringView s, qsizetype from)
{
    for (qsizetype i = from < 0 ? 0 : from; i < s.size(); ++i) {
        if (isCapital(s[i])) {
            return i;
        }
    }
    return -1;
}

// Returns the index just past the run of isCapital characters that starts at from; if s[from] is
// not one, or from is at or past the end, from itself comes back.
qsizetype capitalRunEnd(QStringView s, qsizetype from)
{
    while (from < s.size() && isCapital(s[from])) {
        ++from;
    }
    return from;
}

} // namespace

// Only the exact ids "IFTN" and "BDCM" are told apart; every other id, whatever it is, is taken
// for Eci.
DslamType dslamTypeForVendor(const QString& vendorId)
{
    if (vendorId == u"IFTN") {
        return DslamType::None;
    }
    if (vendorId == u"BDCM") {
        return DslamType::Huawei;
    }
    return DslamType::Eci;
}

VendorResult thomsonVendor(const Lines& stats)
{
    VendorResult r;
    for (std::size_t i = 6; i <= 15 && i < stats.size(); ++i) {
        if (!stats[i].contains(u"Chipset")) {
            continue;
        }
        // The value sits two lines below its heading.
        i += 2;
        if (i > 15 || i >= stats.size()) {
            return VendorResult{};
        }
        const QStringView line = stats[i];
        const qsizetype colon = line.indexOf(u':');
        const qsizetype first = colon < 0 ? -1 : findCapital(line, colon + 1);
        // The id is the second run of capitals after the colon; the first run is passed over, and
        // a line with only one run gives an empty result.
        const qsizetype second = first < 0 ? -1 : findCapital(line, capitalRunEnd(line, first));
        if (second < 0) {
            return VendorResult{};
        }
        r.vendorId = line.mid(second, capitalRunEnd(line, second) - second).toString();
    }
    return r;
}

VendorResult broadcomVendor(const QStringList& vendorList)
{
    VendorResult r;
    // A reply of eight lines or fewer counts as no vendor at all. A longer reply with no "Vendor
    // Id" line leaves both the id and dslamType empty.
    if (vendorList.size() <= 8) {
        r.dslamType = DslamType::None;
        return r;
    }
    for (const QString& line : vendorList) {
        if (!line.contains(u"Vendor Id")) {
            continue;
        }
        // Each "Vendor Id" line overwrites the one before. One with no colon, or no capital after
        // it, ends the search at once with no id and type None, dropping earlier matches.
        const qsizetype colon = line.indexOf(u':');
        const qsizetype start = colon < 0 ? -1 : findCapital(line, colon + 1);
        if (start < 0) {
            return VendorResult{QString(), DslamType::None};
        }
        r.vendorId = line.mid(start, capitalRunEnd(line, start) - start);
        r.dslamType = dslamTypeForVendor(r.vendorId);
    }
    return r;
}

void parseVendor(const Lines& stats, const ParseOptions& o, ParserState& s, SampleParse& out)
{
    // vendorParsed is set even when nothing was found, so an empty result is kept and never read
    // again.
    if (s.vendorParsed) {
        return;
    }
    const VendorResult r = o.thomson ? thomsonVendor(stats) : broadcomVendor(s.vendorList);
    s.vendorId = r.vendorId;
    out.dslamType = r.dslamType;
    s.vendorParsed = true;
}

QString systemUptimeCaption(const QString& uptimeReply, bool thomson, ParserState& s)
{
    if (thomson) {
        return QStringLiteral("System uptime: Not available");
    }
    // The caption is built from s.firstNumber as extractNumbers leaves it in the shared state. The
    // Thomson branch above touches neither the reply nor s.
    extractNumbers(uptimeReply, false, false, s);
    return QStringLiteral("System uptime: ") + timeString(toUptimeSeconds(s.firstNumber));
}

} // namespace lumaret
