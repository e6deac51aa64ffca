// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/ToneCodec.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace lumaret;

namespace {

std::vector<float> tones(int count, float (*f)(int))
{
    std::vector<float> v;
    for (int t = 0; t < count; ++t) {
        v.push_back(f(t));
    }
    return v;
}

TEST(ToneCodec, EveryKindOfValueComesBackExactly)
{
    struct Case {
        const char* name;
        std::vector<float> values;
        int maxBytes; // what a whole VDSL2 picture may cost
    };
    const Case cases[] = {
        {"Empty", {}, 32},
        {"Bits", tones(4096, [](int t) { return static_cast<float>(t % 512 < 64 ? 0 : 2 + (t / 37) % 13); }),
         1500},
        {"SnrTenths", tones(4096, [](int t) { return static_cast<float>((300 + (t * 7) % 251) / 10.0); }),
         9000},
        {"QlnSixteenths", tones(4096, [](int t) { return -140.0F - static_cast<float>(t % 97) / 16.0F; }),
         9000},
        {"HlogNegativeHundredths", tones(512, [](int t) { return -static_cast<float>(t) * 0.13F; }), 3000},
        {"ArbitraryFloats", tones(4096, [](int t) { return 1.0F / static_cast<float>(t + 3); }), 17000},
        {"NotANumber", {1.0F, std::numeric_limits<float>::quiet_NaN(), 2.0F}, 64},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = encodeTones(c.values);
        EXPECT_LE(bytes.size(), c.maxBytes) << c.name;
        const auto back = decodeTones(bytes);
        ASSERT_TRUE(back) << c.name;
        ASSERT_EQ(back->size(), c.values.size()) << c.name;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            // Bitwise: NaN must stay NaN.
            EXPECT_EQ(std::memcmp(&(*back)[i], &c.values[i], sizeof(float)), 0) << c.name << " tone " << i;
        }
    }
}

TEST(ToneCodec, DamagedBytesAreRefusedNotTrusted)
{
    const QByteArray good = encodeTones({1, 2, 3, 4, 5});
    std::vector<QByteArray> bad = {QByteArray(), good.left(3), good.left(good.size() - 2),
                                   QByteArray("\x01\x7f\xff\xff\xff garbage", 13),
                                   QByteArray(1, '\x02') + good.mid(1)};
    QByteArray flipped = good;
    flipped[flipped.size() - 3] = static_cast<char>(flipped[flipped.size() - 3] ^ 0x55);
    bad.push_back(flipped);
    // A stated length that is not the data's: smaller (how a bomb of
    // gigabytes gets past a check of the length alone), and larger.
    for (const int delta : {-1, 1}) {
        QByteArray lying = good;
        lying[4] = static_cast<char>(lying[4] + delta);
        bad.push_back(lying);
    }
    // 4 MB of zeros stating 16 bytes: refused without inflating it all.
    QByteArray bomb = qCompress(QByteArray(4 << 20, '\0'), 1);
    bomb[0] = bomb[1] = bomb[2] = '\0';
    bomb[3] = 16;
    bad.push_back(QByteArray(1, '\x01') + bomb);
    for (const QByteArray& b : bad) {
        EXPECT_FALSE(decodeTones(b)) << b.toHex().toStdString();
    }
    // Random bytes never crash nor return more tones than a line has.
    QRandomGenerator rng(14);
    for (int i = 0; i < 2000; ++i) {
        QByteArray b(static_cast<qsizetype>(rng.bounded(64)), Qt::Uninitialized);
        for (auto& ch : b) {
            ch = static_cast<char>(rng.bounded(256));
        }
        if (!b.isEmpty()) {
            b[0] = '\x01';
        }
        if (const auto v = decodeTones(b)) {
            EXPECT_LE(v->size(), 4096U);
        }
    }
}

} // namespace
