// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files this program cannot use are moved aside, never overwritten: they may
// hold days of someone's record.

#include "core/DateTime.h"

#include <QFileInfo>
#include <QString>

namespace lumaret {

// A name beside file that no file has yet: <base>-set-aside-<time>.<suffix>,
// with "-2", "-3" ... when two starts in one second set a file aside.
QString setAsideName(const QFileInfo& file, DateTime now);

} // namespace lumaret
