// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every user setting of the main window as one value: what lumaret.ini holds,
// what the configuration pages are filled from and read back into. Members
// start at the values the program has without a settings file (the two
// directories default to the program directory, known only at run time).

#include "core/Colour.h"
#include "parsing/RouterFamily.h"

#include <QString>
#include <array>

namespace lumaret {

class IniFile;

struct AppSettings {
    struct Login {
        QString ipAddress;
        QString name;
        QString password;
        bool secondStage = false;
        QString shellCommand = QStringLiteral("sh");
        QString port = QStringLiteral("23");
        bool annexM = false;
        bool thomson = false;
        // SSH instead of telnet: its port, a private key file, the router's
        // host key fingerprint the user accepted, and the old algorithms
        // some routers still need.
        bool ssh = false;
        QString sshPort = QStringLiteral("22");
        QString sshKeyFile;
        QString sshHostKey;
        bool sshOldAlgorithms = false;
        // The command set a sample types (the Thomson flag still picks
        // Thomson's).
        RouterFamily family = RouterFamily::Broadcom;
    } login;

    struct SpecialLogin {
        std::array<QString, 10> prompts;
        std::array<QString, 10> responses;
        QString ipAddress;
        QString port = QStringLiteral("23");
        bool annexM = false;
        bool enabled = false;
        int maxResponse = 10;
        bool insertDelay = false;
        int delayTime = 100; // milliseconds
    } special;

    // The chosen CLI prefix entries (8 is "Not configured").
    int commandIndex = 8;
    int sCommandIndex = 8;
    // Replies read up to the router's prompt instead of a second of silence.
    bool fastReplies = true;

    // The monitored items.
    struct Items {
        bool margin = true;
        bool bitloading = true;
        bool snrPerTone = false;
        bool snrWithBitloading = false;
        bool bitswaps = false;
        bool swapsPerMin = false;
        bool speed = true;
        bool crc = false;
        bool fec = false;
        bool averages = false;
        bool statsPerBand = false;
        bool qln = false;
        bool hlog = false;
    };

    struct Graphs {
        int sampleInterval = 30000; // milliseconds
        int hoursPerPage = 2;
        int thickness = 1;
        Items items;
        bool bitloadingExpanded = true;
        bool qlnExpanded = true;
        bool hlogExpanded = true;
        bool snrExpanded = true;
        int marginClip = 20;
        int crcClip = 20;
        int fecClip = 100;
        int pmClip = 100;
        bool fecLogY = false;
        bool fecClipping = true;
        // The other counting charts offer the same two choices as FEC; the
        // margin chart can clip but has no logarithmic axis (margins go to
        // zero and below).
        bool crcLogY = false;
        bool crcClipping = true;
        bool pmLogY = false;
        bool pmClipping = true;
        bool marginClipping = true;
        bool marginHideLegend = false;
        bool speedHideLegend = false;
        bool pmHideLegend = false;
        bool crcHideLegend = false;
        bool fecHideLegend = false;
        bool maxAttainableUp = false;
        bool maxAttainableDown = false;
    } graphs;

    struct Colours {
        Colour graph = kChartBackgroundDefault;
        Colour up = kUpColourDefault;
        Colour down = kDownColourDefault;
        Colour other = kOtherColourDefault;
        Colour snr = kSnrColourDefault;
    } colours;

    struct Snapshots {
        QString directory;
        bool margin = false;
        bool speed = false;
        bool bitloading = false;
        bool crc = false;
        bool fec = false;
        bool snrPerTone = false;
        bool swapsPerTone = false;
        bool swapsPerMin = false;
        bool bitloadingExpanded = false;
        bool dateOrder = false;
        bool eventLog = false;
        bool allOnExit = false;
    } snapshots;

    struct Misc {
        bool showEventLog = false;
        bool saveEventLog = false;
        bool confirmClose = true;
        bool minimiseOnClose = false;
        bool minimiseToTray = false;
        bool checkUpdates = true;
        QString downloadDirectory;
        // Empty unless the build names them: then no update check is made
        // and no web site opened.
        QString updateServer = QStringLiteral(LUMARET_UPDATE_URL);
        QString webSite = QStringLiteral(LUMARET_WEBSITE_URL);
        bool diagnostics = true;
        bool pauseOnError = false;
        int averageDays = 1;
        // A desktop notice when the line resyncs or the router is lost.
        bool notifyLineChanges = true;
        // The line's name in a service of many lines (its folder's name
        // when empty).
        QString lineName;
        // "127.0.0.1:9829": this line's metrics for Prometheus are served
        // there; empty serves none.
        QString metricsAddress;
        // The login a service's web view asks for: a name and a salted
        // hash of its password (never the password itself); empty asks
        // none.
        QString webUser;
        QString webPasswordHash;
    } misc;

    // The window's bounds; a width or height of 100 or less means "as
    // designed".
    struct Position {
        int left = 200;
        int top = 200;
        int width = 100;
        int height = 100;
    } position;
};

// Reads every key (missing ones take the defaults above; programDir is the
// default of both directories). Values are taken as stored: fitting them to
// the controls is the pages' business.
AppSettings readSettingsFile(const IniFile& ini, const QString& programDir);

// Empties the program's sections and writes every key into them, in the
// file's order: login, special login, stats, graphs, colours, snapshots,
// positions, misc, after any sections of other programs. A run without a
// window of its own keeps the stored positions as they were read.
enum class Positions { Write, KeepAsRead };
void writeSettingsFile(IniFile& ini, const AppSettings& s, Positions positions = Positions::Write);

} // namespace lumaret
