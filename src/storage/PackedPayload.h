#pragma once

// The payload of a packed data file, inflated with its CRC-32 checked on the way.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "storage/ZlibCodec.h"

namespace player {

// A heap block that is never cleared before it is written: the inflater fills every byte it gives.
struct PayloadBuffer {
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, Free> data;
    size_t size = 0;
};

// Inflates one stream that must give exactly `declaredSize` bytes whose CRC-32 is `crc`: a stream that
// gives more or less, is cut short or malformed, or whose bytes do not match the CRC gives nothing. The CRC
// is taken chunk by chunk as the bytes come out, while they are still in the cache. A size the input could
// plausibly give (or a small one) is inflated once, straight into a buffer of that size; a larger one is
// first checked by inflating into a small window, so a forged size in a header or a damaged stream never
// allocates memory the data cannot fill.
std::optional<PayloadBuffer> InflatePayload(const uint8_t* data, size_t size, zlibcodec::Framing framing,
                                            size_t declaredSize, uint32_t crc);

// The zip/zlib CRC-32 continued over more bytes (start with 0), with the carry-less multiply of the CPU
// where it has one.
uint32_t PayloadCrc32(uint32_t crc, const uint8_t* data, size_t size);

}  // namespace player
