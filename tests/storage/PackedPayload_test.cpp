// zlib as the peer of the payload inflater: its CRC-32 agrees with ours over every length and alignment,
// and a stream only counts when it gives exactly the declared bytes.

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "storage/PackedPayload.h"
#include "storage/ZlibCodec.h"

namespace player {
namespace {

using platform::Bytes;

Bytes RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = static_cast<uint8_t>(rng());
    return b;
}

uint32_t ZlibCrc(uint32_t crc, const uint8_t* p, size_t n) {
    return static_cast<uint32_t>(crc32(crc, p, static_cast<uInt>(n)));
}

TEST(PackedPayload, Crc32AgreesWithZlibAtEveryLengthAndOffset) {
    Bytes data = RandomBytes(70000, 7);
    for (size_t offset : {0, 1, 3, 8, 15}) {
        for (size_t n = 0; n <= 300; ++n)
            ASSERT_EQ(PayloadCrc32(0, data.data() + offset, n), ZlibCrc(0, data.data() + offset, n))
                << offset << " " << n;
        for (size_t n : {1023, 4096, 65537, 69000})
            ASSERT_EQ(PayloadCrc32(0, data.data() + offset, n), ZlibCrc(0, data.data() + offset, n)) << n;
    }
    // Continued over pieces of any size, it is the CRC of the whole.
    uint32_t sum = 0;
    for (size_t at = 0, step = 1; at < data.size(); at += step, step = step * 3 % 997 + 1)
        sum = PayloadCrc32(sum, data.data() + at, std::min(step, data.size() - at));
    EXPECT_EQ(sum, ZlibCrc(0, data.data(), data.size()));
}

TEST(PackedPayload, OnlyTheDeclaredLengthAndChecksumAreAccepted) {
    // Noise is inflated straight into its buffer; 3 MB of zeros (and a little noise) from a few kilobytes of
    // stream is more than the input plausibly gives, so its length and checksum are checked first.
    Bytes zeros(3u << 20, 0);
    Bytes noise = RandomBytes(1000, 9);
    std::copy(noise.begin(), noise.end(), zeros.begin() + 2000000);
    for (const Bytes& payload : {RandomBytes(200000, 5), zeros}) {
        uint32_t crc = ZlibCrc(0, payload.data(), payload.size());
        for (auto framing : {zlibcodec::Framing::Zlib, zlibcodec::Framing::Raw}) {
            Bytes stream = *zlibcodec::Compress(payload.data(), payload.size(), framing, 6);
            auto inflated = InflatePayload(stream.data(), stream.size(), framing, payload.size(), crc);
            ASSERT_TRUE(inflated) << payload.size();
            ASSERT_EQ(inflated->size, payload.size());
            EXPECT_TRUE(std::equal(payload.begin(), payload.end(), inflated->data.get()));

            struct Case {
                const char* what;
                size_t streamSize, declared;
                uint32_t crc;
            };
            for (const Case& c : std::initializer_list<Case>{
                     {"one byte more declared", stream.size(), payload.size() + 1, crc},
                     {"one byte less declared", stream.size(), payload.size() - 1, crc},
                     {"another checksum", stream.size(), payload.size(), crc ^ 1},
                     {"stream cut short", stream.size() - 5, payload.size(), crc},
                     {"empty stream", 0, payload.size(), crc},
                 })
                EXPECT_FALSE(InflatePayload(stream.data(), c.streamSize, framing, c.declared, c.crc))
                    << c.what << " " << payload.size();
        }
    }
}

}  // namespace
}  // namespace player
