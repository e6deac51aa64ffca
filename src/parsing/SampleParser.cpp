// SPDX-License-Identifier: GPL-3.0-or-later
#include "parsing/SampleParser.h"

#include "parsing/BandPlan.h"
#include "parsing/LineProfile.h"
#include "parsing/Numbers.h"
#include "parsing/StatsParser.h"
#include "parsing/TextScan.h"
#include "parsing/ToneParsers.h"
#include "parsing/VendorUptime.h"

namespace lumaret {

QStringList statsPageText(const StatsTable& table, const QString& vendorId)
{
    QStringList text;
    text << QStringLiteral("DSLAM/MSAN type: \t  ") + vendorId;
    // Rows 0 and 1 are a label and one value joined by two tabs and two blanks. Row 3 becomes
    // fixed column heads. Every other row, empty row 2 included, is label, two blanks, downstream,
    // a tab and six blanks, then upstream. statsPageCells depends on exactly these separators.
    for (std::size_t row = 0; row < table.size(); ++row) {
        const auto& r = table[row];
        if (row <= 1) {
            text << r[0] + QStringLiteral("\t\t  ") + r[1];
        } else if (row == 3) {
            text << QStringLiteral("\t\t\t  Downstream  Upstream");
        } else {
            text << r[0] + QStringLiteral("  ") + r[1] + QStringLiteral("\t      ") + r[2];
        }
    }
    return text;
}

std::vector<StatsCells> statsPageCells(const QString& text)
{
    // The inverse of statsPageText: a label ends at its colon, its value
    // follows the padding; the upstream value follows the tab.
    std::vector<StatsCells> cells;
    // Each line gives one row of cells, and a blank line gives an empty one. For example, empty
    // row 2 produces "  \t      ", which trims to nothing.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            cells.push_back({});
            continue;
        }
        // Only the column-head line starts with a tab, and its two words become the down and up
        // heads.
        if (line.startsWith(QLatin1Char('\t'))) {
            const QStringList heads = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            cells.push_back({QString(), heads.value(0), heads.value(1)});
            continue;
        }
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        const QString left = tab < 0 ? line : line.left(tab);
        const qsizetype colon = left.indexOf(QLatin1Char(':'));
        StatsCells c;
        if (colon < 0) {
            c.label = left.trimmed();
        } else {
            c.label = left.left(colon + 1);
            c.down = left.mid(colon + 1).trimmed();
        }
        if (tab >= 0) {
            // Two values are set apart by a tab and six blanks, a single one
            // (mode, status, vendor) by tabs and two.
            const QString right = line.mid(tab).trimmed();
            (line.mid(tab).startsWith(QStringLiteral("\t      ")) ? c.up : c.down) = right;
        }
        cells.push_back(c);
    }
    return cells;
}

QString trayHintText(const StatsTable& table)
{
    // Reads column 1 of rows 5 and 6, where parseStatsLines writes the downstream speed and SNR
    // margin.
    return QStringLiteral("Downstream speed: ") + table[5][1] + QStringLiteral(" kbps\nDownstream SNRM: ") +
           table[6][1] + QStringLiteral(" dB");
}

SampleParse parseSample(const SampleReplies& replies, const ParseOptions& o, ParserState& s, DateTime now)
{
    SampleParse out;
    out.statsView = viewText(replies.stats);
    out.bitsView = viewText(replies.bits);
    out.paramsView = viewText(replies.pbParams);
    out.snrView = viewText(replies.snr);
    out.qlnView = viewText(replies.qln);
    out.hlogView = viewText(replies.hlog);
    // An empty vendor reply leaves the vendor list from earlier samples in the state.
    if (!replies.vendor.isEmpty()) {
        out.vendorView = replies.vendor;
        s.vendorList.clear();
        for (QStringView l : splitLines(replies.vendor)) {
            s.vendorList << l.toString();
        }
    }
    // The parsers read what the views show, "blank" included.
    const Lines stats = splitLines(out.statsView);
    const Lines params = splitLines(out.paramsView);

    // Every return goes through finish, so even an early return reports the state's line type,
    // mode, tone index and table as they stand.
    auto finish = [&](int result) {
        out.result = result;
        out.lineType = s.lineType;
        out.modeText = s.modeText;
        out.lastToneIndex = s.lastToneIndex;
        out.statsTable = s.statsTable;
        out.vendorId = s.vendorId;
        return out;
    };

    // The band plan check runs before the length test, so it happens even when the statistics
    // reply is short.
    out.bandCheck = bandPlanCheck(params, o.thomson, s, out.bandUpdates);

    // Fewer than 10 lines counts as no statistics. The function returns 7 before the table is
    // touched.
    if (stats.size() < 10) {
        out.activityLightHidden = true;
        return finish(7);
    }
    s.vdsl2Profile = vdsl2Profile(stats);
    bool uptimeFound = false;
    if (!o.thomson) {
        // For Broadcom the "Since Link" line is tried first. A hit makes parseStatsLines skip the
        // "AS" uptime line.
        if (auto up = sinceLinkUptime(stats)) {
            out.uptime = QStringLiteral("DSL uptime: ") + routerDurationText(*up);
            uptimeFound = true;
        }
    }
    const bool rateFound = parseStatsLines(stats, params, o, s, now, uptimeFound, out);
    // The sample time is updated even when no rate was found, so the next rate factor spans from
    // this sample.
    s.lastSampleTime = now;
    out.trayHint = trayHintText(s.statsTable);
    // Without a rate, the tone, vendor, QLN and Hlog parsing is skipped, and statsText and
    // sysUptime stay unset.
    if (!rateFound) {
        return finish(7);
    }

    parseBits(splitLines(out.bitsView), o, s, out);
    parseSnr(splitLines(out.snrView), o, s, out);
    // out.snr is preferred over snrOverlay. Only tones marked present overwrite the stored
    // per-tone SNR, so other tones keep earlier values.
    if (const auto& snr = out.snr ? out.snr : out.snrOverlay) {
        for (std::size_t tone = 0; tone < snr->present.size(); ++tone) {
            if (snr->present[tone]) {
                s.snrPerTone[tone] = snr->values[tone];
                s.snrPerToneSeen[tone] = true;
            }
        }
        s.snrPerToneKnown = true;
    }
    parseVendor(stats, o, s, out);
    // QLN and Hlog are read only when enabled and not for Thomson, each limited to lastToneIndex.
    if (o.doQln && !o.thomson) {
        out.qln = parseLineDiag(splitLines(out.qlnView), s.lastToneIndex);
    }
    if (o.doHlog && !o.thomson) {
        out.hlog = parseLineDiag(splitLines(out.hlogView), s.lastToneIndex);
    }

    out.statsText = statsPageText(s.statsTable, s.vendorId);
    out.sysUptime = systemUptimeCaption(replies.uptime, o.thomson, s);
    return finish(0);
}

} // namespace lumaret
