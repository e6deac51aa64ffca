// SPDX-License-Identifier: GPL-3.0-or-later
#include "errors/ErrorRecord.h"

#include "core/SaveFile.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <bit>
#include <cstring>

namespace lumaret {

namespace {

// The eight 4-byte counters fill bytes 0-31, the 8-byte time 32-39, the mark byte 40, and the
// seven reserved bytes 41-47, for 48 in all.
constexpr int kTimeOffset = 32;
constexpr int kCheckpointOffset = 40;
constexpr int kReservedOffset = 41;

// Writes 4 bytes little-endian whatever the host's byte order.
void put32(char* at, std::uint32_t v)
{
    qToLittleEndian(v, at);
}

std::uint32_t get32(const char* at)
{
    return qFromLittleEndian<std::uint32_t>(at);
}

} // namespace

QByteArray encodeErrorRecord(const ErrorRecord& r)
{
    QByteArray out(kErrorRecordSize, '\0');
    char* p = out.data();
    const std::uint32_t counters[] = {r.crcUp, r.crcDown, r.fecUp, r.fecDown,
                                      r.hecUp, r.hecDown, r.esUp,  r.esDown};
    // Counter i goes at byte 4*i: crcUp at 0, crcDown at 4, and so on up to esDown at 28.
    for (std::size_t i = 0; i < 8; ++i) {
        put32(p + 4 * i, counters[i]);
    }
    // The double's bits are stored as a little-endian 64-bit integer, so the bytes match on any
    // host.
    qToLittleEndian(std::bit_cast<std::uint64_t>(r.time), p + kTimeOffset);
    p[kCheckpointOffset] = r.checkpoint ? 1 : 0;
    std::memcpy(p + kReservedOffset, r.reserved.data(), r.reserved.size());
    return out;
}

ErrorRecord decodeErrorRecord(QByteArrayView bytes)
{
    // No size is checked here; decodeErrorFile passes exactly kErrorRecordSize bytes per slice.
    const char* p = bytes.data();
    ErrorRecord r;
    std::uint32_t* counters[] = {&r.crcUp, &r.crcDown, &r.fecUp, &r.fecDown,
                                 &r.hecUp, &r.hecDown, &r.esUp,  &r.esDown};
    for (std::size_t i = 0; i < 8; ++i) {
        *counters[i] = get32(p + 4 * i);
    }
    r.time = std::bit_cast<double>(qFromLittleEndian<std::uint64_t>(p + kTimeOffset));
    // Any mark but 0 counts as set, as a Boolean field is read.
    r.checkpoint = p[kCheckpointOffset] != 0;
    std::memcpy(r.reserved.data(), p + kReservedOffset, r.reserved.size());
    return r;
}

QByteArray encodeErrorFile(const ErrorRecords& records)
{
    QByteArray out;
    out.reserve(kErrorFileSize);
    for (const ErrorRecord& r : records) {
        out += encodeErrorRecord(r);
    }
    return out;
}

std::optional<ErrorRecords> decodeErrorFile(QByteArrayView bytes)
{
    // Only exactly 528 bytes count as a file; shorter and longer both give no records.
    if (bytes.size() != kErrorFileSize) {
        return std::nullopt;
    }
    ErrorRecords records;
    for (int i = 0; i < kErrorRecordCount; ++i) {
        records[static_cast<std::size_t>(i)] =
            decodeErrorRecord(bytes.sliced(i * kErrorRecordSize, kErrorRecordSize));
    }
    return records;
}

std::optional<ErrorRecords> readErrorFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // One byte more than a whole file tells a longer file from a whole one
    // without reading what could be gigabytes.
    const QByteArray bytes = file.read(kErrorFileSize + 1);
    return decodeErrorFile(bytes);
}

bool writeErrorFile(const QString& path, const ErrorRecords& records)
{
    // QSaveFile writes to a temporary file, so the old errors.dat stays until the commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray bytes = encodeErrorFile(records);
    if (file.write(bytes) != bytes.size()) {
        // A short write is cancelled, which leaves the existing file as it was.
        file.cancelWriting();
        return false;
    }
    return commitWhole(file);
}

} // namespace lumaret
