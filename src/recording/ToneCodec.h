// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Per-tone values packed for the store. Routers report bits as whole numbers
// and SNR, QLN and Hlog in steps of a tenth or a sixteenth of a dB, so most
// snapshots are exact as hundredths or sixteenths: those go as differences
// from tone to tone in variable-length integers, then deflated. Anything
// else goes as raw 32-bit floats. Decoding never trusts the bytes.

#include <QByteArray>

#include <optional>
#include <vector>

namespace lumaret {

QByteArray encodeTones(const std::vector<float>& values);
// Empty when the bytes are not a snapshot this program wrote.
std::optional<std::vector<float>> decodeTones(const QByteArray& bytes);

} // namespace lumaret
