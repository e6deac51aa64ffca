// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The router families lumaret speaks to. Broadcom's xdslctl (and Thomson's
// CLI, chosen by its own flag) have their own readers; the others are read
// into a LineReading, and each names what a sample types.

#include "parsing/LineReading.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace lumaret {

enum class RouterFamily { Broadcom, TrendChip, Lantiq };

// "broadcom", "trendchip", "lantiq": the settings file's words.
QString routerFamilyKey(RouterFamily family);
// Anything else (no key, a typo) is Broadcom, as before the key existed.
RouterFamily routerFamilyFromKey(const QString& key);

// The commands of a sample of a family read into a LineReading, in order.
// The first one's reply says whether the line is up.
QStringList familySampleCommands(RouterFamily family, bool wantTones);
// Typed instead of the first when its reply was not understood: Lantiq's
// older firmware has no ubus DSL object, only its status script.
QString familyFallbackCommand(RouterFamily family);

// What the replies (each after the command that asked for it) say.
struct FamilyReply {
    QString command;
    QString text;
};
LineReading readFamilyReplies(RouterFamily family, const std::vector<FamilyReply>& replies);

} // namespace lumaret
