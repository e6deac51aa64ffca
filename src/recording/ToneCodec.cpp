#include "recording/ToneCodec.h"

#include <QtEndian>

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
    // qUncompress believes the length in front; a damaged one must not make
    // it reserve gigabytes.
    const quint32 claimed = qFromBigEndian<quint32>(bytes.constData() + 1);
    if (claimed > 1 + 10 + kMaxTones * 10) {
        return std::nullopt;
    }
    const QByteArray payload = qUncompress(reinterpret_cast<const uchar*>(bytes.constData() + 1),
                                           static_cast<qsizetype>(bytes.size() - 1));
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
