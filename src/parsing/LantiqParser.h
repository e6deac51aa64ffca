// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Replies of OpenWrt routers with a Lantiq (Intel, MaxLinear) modem: the ubus
// JSON of the DSL daemon and the text of the dsl_control init script.
//
// Each reader fills only the figures its reply gives and leaves the others in
// `into` as they were, so one sample's replies add up in one reading. The
// replies are untrusted: a figure of the wrong type, out of range or missing
// stays empty, and the work is bounded by the reply's length.
//
// While the reply says the line is down, the figures of a trained line (rates,
// attainable rates, margin, attenuation, power, delay, line uptime) are not
// taken: the driver prints zeros for them then, not measurements. The state,
// the counters and the texts still are.

#include "parsing/LineReading.h"

#include <QString>

namespace lumaret {

// `ubus call dsl metrics`: one JSON object. Text around it (the command's
// echo, the prompt) is skipped. A reply cut short gives the top-level members
// that arrived whole.
void readLantiqMetrics(const QString& reply, LineReading& into);

// `ubus call dsl statistics`: per-tone bits, snr, qln and hlog, each either
// per direction ("downstream", "upstream") or combined, as a plain array or
// an object with "data" and "groupsize" (tones per value). Both directions
// are placed by tone number into one set of values per kind; a value out of
// range or a "not measured" placeholder leaves its tone absent.
void readLantiqStatistics(const QString& reply, LineReading& into);

// `/etc/init.d/dsl_control status` in either layout (the tab-separated one
// of OpenWrt 12.09 with "down / up" values, the later one with "Down: … /
// Up: …" and "Near: … / Far: …"), and `dsl_control lucistat` (Lua
// assignments `dsl.key=value`).
void readLantiqStatus(const QString& reply, LineReading& into);

} // namespace lumaret
