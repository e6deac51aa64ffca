// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/ToneCodec.h"

#include <QtEndian>

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace lumaret {

namespace {

constexpr char kVersion = 1;
// Per-tone data never covers more tones than this; a larger count is damage.
constexpr std::size_t kMaxTones = 4096;
// Scales tried in turn; the index + 1 is the format byte, 0 is raw floats.
constexpr int kScales[] = {1, 16, 100};

std::optional<std::vector<std::int64_t>> scaled(const std::vector<float>& values, int scale)
{
    std::vector<std::int64_t> out;
    out.reserve(values.size());
    for (float v : values) {
        if (!std::isfinite(v) || std::fabs(v) * static_cast<float>(scale) > 1e9F) {
            return std::nullopt;
        }
        const auto q = static_cast<std::int64_t>(std::llround(static_cast<double>(v) * scale));
        if (static_cast<float>(static_cast<double>(q) / scale) != v) {
            return std::nullopt;
        }
        out.push_back(q);
    }
    return out;
}

void putVarint(QByteArray& out, std::uint64_t v)
{
    while (v >= 0x80) {
        out.append(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.append(static_cast<char>(v));
}

bool getVarint(const QByteArray& in, qsizetype& pos, std::uint64_t& v)
{
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (pos >= in.size()) {
            return false;
        }
        const auto byte = static_cast<std::uint8_t>(in[pos++]);
        v |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) {
            return true;
        }
    }
    return false;
}

// The largest payload a snapshot can have: format byte, count, one varint
// of at most 10 bytes per tone.
constexpr std::size_t kMaxPayload = 1 + 10 + kMaxTones * 10;

// Inflates a qCompress stream (a 4-byte big-endian length, then zlib) that
// must come out at exactly its stated length, at most kMaxPayload: a stream
// that would give more stops there. Qt's own qUncompress keeps doubling its
// buffer while data comes out, so a small blob could ask for gigabytes.
std::optional<QByteArray> inflateBounded(const QByteArray& in)
{
    if (in.size() < 4) {
        return std::nullopt;
    }
    const quint32 stated = qFromBigEndian<quint32>(in.constData());
    if (stated == 0 || stated > kMaxPayload) {
        return std::nullopt;
    }
    // One byte of room beyond the stated length shows a stream that lies.
    QByteArray out(static_cast<qsizetype>(stated) + 1, Qt::Uninitialized);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return std::nullopt;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData() + 4));
    z.avail_in = static_cast<uInt>(in.size() - 4);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END || produced != stated) {
        return std::nullopt;
    }
    out.truncate(static_cast<qsizetype>(produced));
    return out;
}

std::uint64_t zigzag(std::int64_t v)
{
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

std::int64_t unzigzag(std::uint64_t v)
{
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

} // namespace

QByteArray encodeTones(const std::vector<float>& values)
{
    QByteArray payload;
    bool packed = false;
    for (int i = 0; i < 3 && !packed; ++i) {
        if (const auto q = scaled(values, kScales[i])) {
            payload.append(static_cast<char>(i + 1));
            putVarint(payload, values.size());
            std::int64_t previous = 0;
            for (std::int64_t v : *q) {
                putVarint(payload, zigzag(v - previous));
                previous = v;
            }
            packed = true;
        }
    }
    if (!packed) {
        payload.append('\0');
        putVarint(payload, values.size());
        for (float v : values) {
            char bytes[4];
            qToLittleEndian(v, bytes);
            payload.append(bytes, 4);
        }
    }
    return QByteArray(1, kVersion) + qCompress(payload, 9);
}

std::optional<std::vector<float>> decodeTones(const QByteArray& bytes)
{
    if (bytes.size() < 5 || bytes[0] != kVersion) {
        return std::nullopt;
    }
    const std::optional<QByteArray> inflated = inflateBounded(bytes.mid(1));
    if (!inflated) {
        return std::nullopt;
    }
    const QByteArray& payload = *inflated;
    qsizetype pos = 1;
    std::uint64_t count = 0;
    if (payload.isEmpty() || !getVarint(payload, pos, count) || count > kMaxTones) {
        return std::nullopt;
    }
    const int format = payload[0];
    std::vector<float> values;
    values.reserve(count);
    if (format == 0) {
        if (payload.size() - pos != static_cast<qsizetype>(count * 4)) {
            return std::nullopt;
        }
        for (std::uint64_t i = 0; i < count; ++i, pos += 4) {
            values.push_back(qFromLittleEndian<float>(payload.constData() + pos));
        }
        return values;
    }
    if (format < 1 || format > 3) {
        return std::nullopt;
    }
    const int scale = kScales[format - 1];
    std::int64_t v = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t d = 0;
        if (!getVarint(payload, pos, d)) {
            return std::nullopt;
        }
        // Wrapping arithmetic: damaged deltas give odd values, never UB.
        v = static_cast<std::int64_t>(static_cast<std::uint64_t>(v) +
                                      static_cast<std::uint64_t>(unzigzag(d)));
        values.push_back(static_cast<float>(static_cast<double>(v) / scale));
    }
    if (pos != payload.size()) {
        return std::nullopt;
    }
    return values;
}

} // namespace lumaret
