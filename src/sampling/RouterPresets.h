// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Router presets: the records of routers.dat, the built-in special-login
// presets, and what choosing one of them puts into the login pages. Bytes in,
// values out; the window applies the result to its controls.
//
// routers.dat comes from outside (anyone may hand a user one), so reading it
// never trusts a length byte, a record count or a character: a field holds at
// most what its slot can, at most 50 records are taken, and characters that
// would act at the router's prompt rather than be typed there are dropped.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace lumaret {

// One record of routers.dat.
struct RouterPreset {
    QString maker;
    QString model;
    QString address;
    QString loginName;
    QString password;
    bool needsShellCommand = false;
    QString shellCommand;
    QString cliPrefix;
};

// A scripted login of up to ten prompt/response pairs.
struct SpecialPreset {
    QString maker;
    QString model;
    QString address;
    std::array<QString, 10> prompts;
    std::array<QString, 10> responses;
    QString cliPrefix;
};

inline constexpr qsizetype kRouterRecordSize = 106;
inline constexpr int kMaxRouterPresets = 50;
// Texts of the built-in presets are held to the size of a routers.dat field.
inline constexpr int kSpecialPresetTextMax = 16;

// The records in file order. A trailing part shorter than a record is not a
// record; records past the 50th are ignored.
std::vector<RouterPreset> parseRouterPresets(QByteArrayView bytes);

struct RouterPresetFile {
    enum class Status { Missing, Read, Unreadable };
    Status status = Status::Missing;
    std::vector<RouterPreset> presets;
};
RouterPresetFile readRouterPresetFile(const QString& path);

// The built-in special-login presets as kept in their data file: INI text
// with one section per preset, in order, and the keys Maker, Model, Address,
// CLIPrefix, Prompt1..Prompt10 and Response1..Response10 (any letter case). A
// value in double quotes keeps its blanks. Unknown keys are ignored.
std::vector<SpecialPreset> parseSpecialPresets(QByteArrayView text);

// The list entries. The Login page lists the file's records; the Special
// login page lists the built-in presets, a separator, then the same records.
QString presetEntry(const QString& maker, const QString& model);
QStringList routerBoxEntries(const std::vector<RouterPreset>& records);
QStringList sRouterBoxEntries(const std::vector<SpecialPreset>& builtIn,
                              const std::vector<RouterPreset>& records, bool recordsListed);

// A preset's CLI prefix looked up in the CLI prefix list: the entry to show,
// and the new prefix index when it changes. The first exactly equal entry
// wins; an empty prefix means entry 0; a prefix of no entry shows `fallback`
// and leaves the index as it was.
struct PrefixChoice {
    int shown = 0;
    std::optional<int> index;
};
PrefixChoice choosePrefix(const QString& prefix, int fallback);

// Entry `index` of the Login page's list chosen (its text `entryText`).
struct LoginChoice {
    std::optional<RouterPreset> record; // the fields to fill, when a record was chosen
    PrefixChoice prefix;                // with a record only
    bool thomson = false;               // the Thomson box, whatever was chosen
};
LoginChoice chooseLoginPreset(const std::vector<RouterPreset>& records, int index, const QString& entryText);

// Entry `index` of the Special login page's list chosen; nullopt for the
// first entry and the separator, which change nothing.
struct SpecialChoice {
    std::array<QString, 10> prompts;
    std::array<QString, 10> responses;
    QString address;
    PrefixChoice prefix;
};
std::optional<SpecialChoice> chooseSpecialPreset(const std::vector<SpecialPreset>& builtIn,
                                                 const std::vector<RouterPreset>& records, int index);

} // namespace lumaret
