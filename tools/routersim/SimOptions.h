// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What one routersim process pretends to be: the login style, the line on the
// far side of the modem, and the misbehaviour it shows on request.

#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>

namespace lumaret::sim {

// TrendChip: the EcoNet `wan adsl` CLI of many ZyXEL and TP-Link ADSL routers;
// Lantiq: OpenWrt on a Lantiq modem, read through ubus and dsl_control.
enum class LoginStyle { Broadcom, Thomson, Special, TrendChip, Lantiq };
enum class LineKind { Adsl, Adsl2Plus, Vdsl2 };
enum class Fault {
    None,
    NoShowtime,
    ShortStats,
    Slow,
    Stall,
    Flood,
    Drop,
    Refuse,
    Garbage,
    Hangup,      // a wrong password gets "Login incorrect" and the line is closed
    DropLogin,   // the line is closed, silently, as soon as a password arrives
    FailCommand, // the line is closed when a command holds the word failWord
    // The stats reply holds a line like the prompt whose line end comes only
    // after a pause, as a slow router's output can
    PromptInStats,
    // The same halfway down the bit-loading dump, where a reply read up to
    // the prompt goes on with the next command while the dump's tail is due
    PromptInBits
};

struct SimOptions {
    quint16 port = 0;
    LoginStyle style = LoginStyle::Broadcom;
    LineKind line = LineKind::Vdsl2;
    bool secondStage = false;
    bool crlf = false; // Thomson always uses CR LF
    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("admin");
    QString prefix = QStringLiteral("xdslctl");
    QString replayDir;
    Fault fault = Fault::None;
    QString failWord;
    QString logFile;
    double retrainSeconds = 5.0;
    // A router thinks before each answer at its command prompt: delayMs for
    // every line, or the table's entry for the command's reply ("bits",
    // "qln": real routers take longest over the per-tone dumps).
    int delayMs = 0;
    QMap<QString, int> commandDelayMs;
    // The shell prompt, when not the style's own ("# ", "{user}=>", "TC> ",
    // "root@OpenWrt:~# "); empty
    // means a router that shows no prompt at all.
    std::optional<QString> shellPrompt;
    QString cliPrompt = QStringLiteral(" > "); // Broadcom, before the second stage
    // Prompts in colour, and redrawn (CR, prompt, erase display) when a line
    // arrives, before its echo, as some firmware does.
    bool ansiPrompt = false;
    bool echo = true; // echo the lines typed at the login and command prompts
    // The line stands still at its first moment, so that two runs (or two
    // ways of reading) see the same replies. A retrain then never ends.
    bool stillLine = false;
    std::uint32_t seed = 1;
};

std::optional<LoginStyle> parseStyle(const QString& text);
std::optional<LineKind> parseLine(const QString& text);
// "fail:WORD" also sets failWord.
std::optional<Fault> parseFault(const QString& text, QString* failWord = nullptr);
// "bits=250,qln=300": reply names (stats, bits, snr, qln, hlog, pbparams,
// vendor, uptime, configure, and the TrendChip and Lantiq replies by their
// capture's name: trendchip-perfdata, lantiq-metrics, ...) with
// milliseconds 0..600000.
std::optional<QMap<QString, int>> parseDelayTable(const QString& text);

} // namespace lumaret::sim
