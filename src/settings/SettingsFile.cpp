// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of lumaret.ini, all in this file: their names, kinds and defaults
// on reading, their order on writing.

#include "settings/AppSettings.h"
#include "settings/IniFile.h"

namespace lumaret {

namespace {

// IniFile matches section names in any letter case, so a hand-edited "[Login]" header is read and
// rewritten as this section.
const QString kLogin = QStringLiteral("login");
const QString kSpecial = QStringLiteral("special login");
const QString kStats = QStringLiteral("stats");
const QString kGraphs = QStringLiteral("graphs");
const QString kColours = QStringLiteral("colours");
const QString kSnapshots = QStringLiteral("snapshots");
const QString kPositions = QStringLiteral("positions");
const QString kMisc = QStringLiteral("misc");

// Keys in the file count from 1: index 0 gives "Prompt1" and index 2 gives "Prompt3". responseKey
// numbers its keys the same way, so each prompt and its response share a number.
QString promptKey(size_t n)
{
    return QStringLiteral("Prompt%1").arg(n + 1);
}
QString responseKey(size_t n)
{
    return QStringLiteral("Response%1").arg(n + 1);
}

// Reads one section with the default taken from the value already there.
class SectionReader {
public:
    // Holds a reference to the IniFile, so it must not outlive it. Each method passes the field's
    // current value as the default. A key missing from the file therefore leaves the AppSettings
    // default, or an earlier value, in place.
    SectionReader(const IniFile& ini, const QString& section) : ini_(ini), section_(section) {}
    void text(const char* key, QString& v) const { v = ini_.readString(section_, name(key), v); }
    // An address, a port or a web address: blanks around it are a hand
    // edit's layout, never part of it (a password keeps its blanks).
    void word(const char* key, QString& v) const { v = ini_.readString(section_, name(key), v).trimmed(); }
    void integer(const char* key, int& v) const { v = ini_.readInteger(section_, name(key), v); }
    // Only a first character of 1 reads as true, so "true" or "yes" in a hand-edited file reads as
    // false. An absent key keeps v.
    void flag(const char* key, bool& v) const { v = ini_.readBool(section_, name(key), v); }
    // Only the 24 colour bits mean anything; a value with more is cut to them.
    void colour(const char* key, Colour& v) const
    {
        // The mask drops everything above the low 24 bits: a stored 0x1FF0000 is read as 0xFF0000.
        v = static_cast<Colour>(ini_.readInteger(section_, name(key), static_cast<int>(v))) & 0xFFFFFFu;
    }

private:
    // Key names are ASCII literals, so the Latin-1 conversion gives them unchanged.
    static QString name(const char* key) { return QString::fromLatin1(key); }
    const IniFile& ini_;
    QString section_;
};

// The write-side twin of SectionReader. Within a section, keys appear in the order of the calls
// made through it.
class SectionWriter {
public:
    SectionWriter(IniFile& ini, const QString& section) : ini_(ini), section_(section) {}
    void text(const char* key, const QString& v) const { ini_.writeString(section_, name(key), v); }
    void integer(const char* key, int v) const { ini_.writeInteger(section_, name(key), v); }
    void flag(const char* key, bool v) const { ini_.writeBool(section_, name(key), v); }
    // Masks before writing, just as reading does, so bits above the 24 colour bits never reach the
    // file.
    void colour(const char* key, Colour v) const { integer(key, static_cast<int>(v & 0xFFFFFFu)); }

private:
    static QString name(const char* key) { return QString::fromLatin1(key); }
    IniFile& ini_;
    QString section_;
};

// The graphs section is read and written in one order: the same list serves
// both, with a SectionReader or a SectionWriter.
template <typename Section, typename Graphs>
void graphsKeys(const Section& graphs, Graphs& g)
{
    // Section is a SectionReader or a SectionWriter; their methods are const, so a temporary binds
    // to the const reference. On writing, Graphs is deduced as a const type, since readers take
    // fields by reference and writers take values. A key added to this list is both read and
    // written.
    auto& items = g.items;
    graphs.integer("Samplerate", g.sampleInterval);
    graphs.integer("Hoursperpage", g.hoursPerPage);
    graphs.integer("Thickness", g.thickness);
    graphs.flag("ShowSNRmargin", items.margin);
    graphs.flag("Showbitloading", items.bitloading);
    graphs.flag("ShowSNRpertone", items.snrPerTone);
    graphs.flag("SNRwithbitloading", items.snrWithBitloading);
    graphs.flag("Bitswaps", items.bitswaps);
    graphs.flag("Swaps per min", items.swapsPerMin);
    graphs.flag("ShowSpeed", items.speed);
    graphs.flag("ShowCRC", items.crc);
    graphs.flag("ShowFEC", items.fec);
    graphs.flag("ShowAverages", items.averages);
    graphs.flag("ShowStatsPerBand", items.statsPerBand);
    graphs.flag("ShowQLN", items.qln);
    graphs.flag("ShowHlog", items.hlog);
    graphs.flag("ExpandedView", g.bitloadingExpanded);
    graphs.flag("QLNExpanded", g.qlnExpanded);
    graphs.flag("HLogExpanded", g.hlogExpanded);
    graphs.flag("SNRExpanded", g.snrExpanded);
    graphs.integer("MarginClipValue", g.marginClip);
    graphs.integer("CRCClipValue", g.crcClip);
    graphs.integer("FECClipValue", g.fecClip);
    graphs.integer("PMClipValue", g.pmClip);
    graphs.flag("FEC Log Y", g.fecLogY);
    graphs.flag("UseFECClipping", g.fecClipping);
    graphs.flag("CRC Log Y", g.crcLogY);
    graphs.flag("UseCRCClipping", g.crcClipping);
    graphs.flag("PM Log Y", g.pmLogY);
    graphs.flag("UsePMClipping", g.pmClipping);
    graphs.flag("UseMarginClipping", g.marginClipping);
    graphs.flag("MHideLegend", g.marginHideLegend);
    graphs.flag("SHideLegend", g.speedHideLegend);
    graphs.flag("PMHideLegend", g.pmHideLegend);
    graphs.flag("CHideLegend", g.crcHideLegend);
    graphs.flag("FHideLegend", g.fecHideLegend);
    graphs.flag("Max attainable up", g.maxAttainableUp);
    graphs.flag("Max attainable down", g.maxAttainableDown);
}

} // namespace

// Starts from AppSettings defaults, with both directories defaulting to programDir. Each key found
// in the file then replaces its field.
AppSettings readSettingsFile(const IniFile& ini, const QString& programDir)
{
    AppSettings s;
    s.snapshots.directory = programDir;
    s.misc.downloadDirectory = programDir;

    const SectionReader login(ini, kLogin);
    login.word("IPaddress", s.login.ipAddress);
    login.text("Telnetname", s.login.name);
    login.text("Telnetpassword", s.login.password);
    login.flag("Usesecondstage", s.login.secondStage);
    login.text("Shelltext", s.login.shellCommand);
    login.word("TelnetPort", s.login.port);
    login.flag("Annex M", s.login.annexM);
    login.flag("Thomson", s.login.thomson);
    // The default comes from the current ssh flag. After reading, only "ssh" in any letter case
    // selects SSH: "SSH" gives ssh, while "sftp" or "telnet" gives telnet.
    QString connection = s.login.ssh ? QStringLiteral("ssh") : QStringLiteral("telnet");
    login.word("Connection", connection);
    s.login.ssh = connection.compare(QStringLiteral("ssh"), Qt::CaseInsensitive) == 0;
    login.word("SSH port", s.login.sshPort);
    login.text("SSH key file", s.login.sshKeyFile);
    login.word("SSH host key", s.login.sshHostKey);
    login.flag("SSH old algorithms", s.login.sshOldAlgorithms);
    // The family goes through its text key both ways, so the file holds a name rather than an enum
    // number.
    QString family = routerFamilyKey(s.login.family);
    login.word("Router family", family);
    s.login.family = routerFamilyFromKey(family);

    auto& sp = s.special;
    // Read by numbered key, without a SectionReader. The loop runs over prompts.size() and indexes
    // responses with the same n.
    for (size_t n = 0; n < sp.prompts.size(); ++n) {
        sp.prompts[n] = ini.readString(kSpecial, promptKey(n), sp.prompts[n]);
        sp.responses[n] = ini.readString(kSpecial, responseKey(n), sp.responses[n]);
    }
    const SectionReader special(ini, kSpecial);
    special.word("IPAddress", sp.ipAddress);
    special.word("TelnetPort", sp.port);
    special.flag("AnnexM", sp.annexM);
    special.flag("Use special", sp.enabled);
    special.integer("Max response", sp.maxResponse);
    special.flag("Insert delay", sp.insertDelay);
    special.integer("Delay time", sp.delayTime);

    const SectionReader stats(ini, kStats);
    stats.integer("Commandindex", s.commandIndex);
    stats.integer("SCommandindex", s.sCommandIndex);
    stats.flag("Fast replies", s.fastReplies);

    // A temporary reader is enough here, because graphsKeys only uses it during the call.
    graphsKeys(SectionReader(ini, kGraphs), s.graphs);

    const SectionReader colours(ini, kColours);
    colours.colour("Graphcolour", s.colours.graph);
    colours.colour("Upcolour", s.colours.up);
    colours.colour("Downcolour", s.colours.down);
    colours.colour("Othercolour", s.colours.other);
    // Written "SNRColour"; keys match in any letter case.
    colours.colour("SNRcolour", s.colours.snr);

    auto& sn = s.snapshots;
    const SectionReader snapshots(ini, kSnapshots);
    snapshots.text("Snapshotdir", sn.directory);
    snapshots.flag("SNRsnapshot", sn.margin);
    snapshots.flag("Speedsnapshot", sn.speed);
    snapshots.flag("Bitsnapshot", sn.bitloading);
    snapshots.flag("CRCsnapshot", sn.crc);
    snapshots.flag("FECsnapshot", sn.fec);
    snapshots.flag("SNRptsnapshot", sn.snrPerTone);
    snapshots.flag("Swapsptsnapshot", sn.swapsPerTone);
    snapshots.flag("Swapspmsnapshot", sn.swapsPerMin);
    snapshots.flag("ExpBitsnapshot", sn.bitloadingExpanded);
    snapshots.flag("Dateorder", sn.dateOrder);
    snapshots.flag("EventlogSnapshot", sn.eventLog);
    snapshots.flag("SnapOnExit", sn.allOnExit);

    auto& m = s.misc;
    const SectionReader misc(ini, kMisc);
    misc.flag("ShowEventlog", m.showEventLog);
    misc.flag("SaveEventLog", m.saveEventLog);
    misc.flag("Confirm close", m.confirmClose);
    misc.flag("Minimise on close", m.minimiseOnClose);
    misc.flag("Minimise to tray", m.minimiseToTray);
    misc.flag("Check updates", m.checkUpdates);
    misc.text("DownloadDir", m.downloadDirectory);
    misc.word("Update server", m.updateServer);
    misc.word("Web site", m.webSite);
    misc.flag("Diagnostics", m.diagnostics);
    misc.flag("Pause on error", m.pauseOnError);
    misc.integer("Averagedays", m.averageDays);
    misc.flag("Notify line changes", m.notifyLineChanges);
    misc.text("Line name", m.lineName);
    misc.text("Metrics address", m.metricsAddress);
    misc.text("Web user", m.webUser);
    // Read as a word, so blanks around the stored hash are trimmed. The telnet password above,
    // read as text, keeps its blanks.
    misc.word("Web password", m.webPasswordHash);

    const SectionReader positions(ini, kPositions);
    positions.integer("Left", s.position.left);
    positions.integer("Top", s.position.top);
    positions.integer("Width", s.position.width);
    positions.integer("Height", s.position.height);
    return s;
}

// Every section this program owns is erased and rewritten. Keys the code no longer writes
// therefore leave the file, while other programs' sections stay untouched. The order in which
// sections are first written after erasing sets their order: login, special, stats, graphs,
// colours, snapshots, positions, then misc.
void writeSettingsFile(IniFile& ini, const AppSettings& s, Positions positionsWanted)
{
    // An emptied section comes back at the end of the file when its first
    // key is written, which gives the file its order of sections.
    ini.eraseSection(kLogin);
    const SectionWriter login(ini, kLogin);
    login.text("IPaddress", s.login.ipAddress);
    login.text("Telnetname", s.login.name);
    // After eraseSection, an unchanged password still goes back in the bytes it was read with,
    // because encodedValue consults the erased sections.
    login.text("Telnetpassword", s.login.password);
    login.flag("Usesecondstage", s.login.secondStage);
    login.text("Shelltext", s.login.shellCommand);
    login.text("TelnetPort", s.login.port);
    login.flag("Annex M", s.login.annexM);
    login.flag("Thomson", s.login.thomson);
    // A telnet line that never set up SSH keeps its file as it was.
    const AppSettings::Login telnetOnly;
    if (s.login.ssh || s.login.sshPort != telnetOnly.sshPort || !s.login.sshKeyFile.isEmpty() ||
        !s.login.sshHostKey.isEmpty() || s.login.sshOldAlgorithms) {
        login.text("Connection", s.login.ssh ? QStringLiteral("ssh") : QStringLiteral("telnet"));
        login.text("SSH port", s.login.sshPort);
        login.text("SSH key file", s.login.sshKeyFile);
        login.text("SSH host key", s.login.sshHostKey);
        login.flag("SSH old algorithms", s.login.sshOldAlgorithms);
    }
    // A Broadcom line's file stays as it was before families were offered.
    if (s.login.family != RouterFamily::Broadcom) {
        // When the key is absent, reading keeps whatever family AppSettings starts with.
        login.text("Router family", routerFamilyKey(s.login.family));
    }

    // Prompts and responses come first, in pairs: Prompt1, Response1, Prompt2 and so on.
    ini.eraseSection(kSpecial);
    const auto& sp = s.special;
    for (size_t n = 0; n < sp.prompts.size(); ++n) {
        ini.writeString(kSpecial, promptKey(n), sp.prompts[n]);
        ini.writeString(kSpecial, responseKey(n), sp.responses[n]);
    }
    const SectionWriter special(ini, kSpecial);
    special.text("IPAddress", sp.ipAddress);
    special.text("TelnetPort", sp.port);
    special.flag("AnnexM", sp.annexM);
    special.flag("Use special", sp.enabled);
    special.integer("Max response", sp.maxResponse);
    special.flag("Insert delay", sp.insertDelay);
    special.integer("Delay time", sp.delayTime);

    ini.eraseSection(kStats);
    const SectionWriter stats(ini, kStats);
    stats.integer("Commandindex", s.commandIndex);
    stats.integer("SCommandindex", s.sCommandIndex);
    stats.flag("Fast replies", s.fastReplies);

    ini.eraseSection(kGraphs);
    graphsKeys(SectionWriter(ini, kGraphs), s.graphs);

    ini.eraseSection(kColours);
    const SectionWriter colours(ini, kColours);
    colours.colour("Graphcolour", s.colours.graph);
    colours.colour("Upcolour", s.colours.up);
    colours.colour("Downcolour", s.colours.down);
    colours.colour("Othercolour", s.colours.other);
    // Spelled "SNRColour" here and "SNRcolour" on reading. This only works because keys match in
    // any letter case.
    colours.colour("SNRColour", s.colours.snr);

    // Emptied here, filled last: "misc" ends the file.
    ini.eraseSection(kMisc);

    ini.eraseSection(kSnapshots);
    const auto& sn = s.snapshots;
    const SectionWriter snapshots(ini, kSnapshots);
    snapshots.text("Snapshotdir", sn.directory);
    // Written in a different order from the reads. Reading goes by name, so the order here only
    // decides the layout of the section.
    snapshots.flag("Dateorder", sn.dateOrder);
    snapshots.flag("SNRsnapshot", sn.margin);
    snapshots.flag("Speedsnapshot", sn.speed);
    snapshots.flag("Bitsnapshot", sn.bitloading);
    snapshots.flag("CRCsnapshot", sn.crc);
    snapshots.flag("FECsnapshot", sn.fec);
    snapshots.flag("SNRptsnapshot", sn.snrPerTone);
    snapshots.flag("ExpBitsnapshot", sn.bitloadingExpanded);
    snapshots.flag("Swapsptsnapshot", sn.swapsPerTone);
    snapshots.flag("Swapspmsnapshot", sn.swapsPerMin);
    snapshots.flag("EventlogSnapshot", sn.eventLog);
    snapshots.flag("SnapOnExit", sn.allOnExit);

    // KeepAsRead ignores s.position and keeps the section's lines as they were read, moved to just
    // before misc. If the file has no positions section, none is written.
    if (positionsWanted == Positions::KeepAsRead) {
        ini.moveSectionToEnd(kPositions);
    } else {
        ini.eraseSection(kPositions);
        const SectionWriter positions(ini, kPositions);
        positions.integer("Left", s.position.left);
        positions.integer("Top", s.position.top);
        positions.integer("Width", s.position.width);
        positions.integer("Height", s.position.height);
    }

    const auto& m = s.misc;
    // Misc was emptied above, so writing its first key adds it again at the very end, after
    // positions.
    const SectionWriter misc(ini, kMisc);
    misc.flag("ShowEventlog", m.showEventLog);
    misc.flag("SaveEventLog", m.saveEventLog);
    misc.flag("Confirm close", m.confirmClose);
    misc.flag("Minimise to tray", m.minimiseToTray);
    misc.flag("Minimise on close", m.minimiseOnClose);
    misc.flag("Check updates", m.checkUpdates);
    misc.text("DownloadDir", m.downloadDirectory);
    misc.text("Update server", m.updateServer);
    misc.text("Web site", m.webSite);
    misc.flag("Diagnostics", m.diagnostics);
    misc.flag("Pause on error", m.pauseOnError);
    misc.integer("Averagedays", m.averageDays);
    misc.flag("Notify line changes", m.notifyLineChanges);
    // Only a service of many lines names them: other files stay as they were.
    if (!m.lineName.isEmpty()) {
        misc.text("Line name", m.lineName);
    }
    if (!m.metricsAddress.isEmpty()) {
        misc.text("Metrics address", m.metricsAddress);
    }
    // The user and the hash are written together. If only one is set, the other is still written,
    // with an empty value.
    if (!m.webUser.isEmpty() || !m.webPasswordHash.isEmpty()) {
        misc.text("Web user", m.webUser);
        misc.text("Web password", m.webPasswordHash);
    }
}

} // namespace lumaret
