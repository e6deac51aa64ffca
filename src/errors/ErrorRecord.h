// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One error record as errors.dat stores it, and the file of eleven. The file
// predates this program's unsigned counters: each counter is a signed 32-bit
// field, and a counter past 2^31 is kept there as the same 32 bits, so files
// stay interchangeable in both directions.

#include "core/DateTime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace lumaret {

inline constexpr int kErrorRecordSize = 48;
inline constexpr int kErrorRecordCount = 11;
inline constexpr int kErrorFileSize = kErrorRecordSize * kErrorRecordCount; // 528

struct ErrorRecord {
    std::uint32_t crcUp = 0, crcDown = 0;
    std::uint32_t fecUp = 0, fecDown = 0;
    std::uint32_t hecUp = 0, hecDown = 0;
    std::uint32_t esUp = 0, esDown = 0;
    DateTime time = 0.0; // the sample the counters belong to
    bool checkpoint = false;
    // Bytes 41-47: not ours to interpret; kept so a rewrite changes nothing
    // it does not mean to.
    std::array<std::uint8_t, 7> reserved{};

    bool operator==(const ErrorRecord&) const = default;
};

using ErrorRecords = std::array<ErrorRecord, kErrorRecordCount>;

// Little-endian, offsets 0-31 the counters (CRC, FEC, HEC, ES; up before
// down), 32 the time, 40 the checkpoint mark.
QByteArray encodeErrorRecord(const ErrorRecord& r);
// `bytes` must hold kErrorRecordSize bytes.
ErrorRecord decodeErrorRecord(QByteArrayView bytes);

QByteArray encodeErrorFile(const ErrorRecords& records);
// Empty for anything but kErrorFileSize bytes.
std::optional<ErrorRecords> decodeErrorFile(QByteArrayView bytes);

// errors.dat, read whole. Empty when missing, unreadable or not exactly
// kErrorFileSize bytes; a huge file is never read into memory.
std::optional<ErrorRecords> readErrorFile(const QString& path);
// Replaces the file atomically; false when it could not be written.
bool writeErrorFile(const QString& path, const ErrorRecords& records);

} // namespace lumaret
