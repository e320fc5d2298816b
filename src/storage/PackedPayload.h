#pragma once

// The payload of a packed data file, inflated with its CRC-32 checked on the way.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "storage/ZlibCodec.h"

namespace player {

// A heap block that is never cleared before it is written: the inflater fills every byte it gives. A block
// of up to kKeptBlock bytes goes back, when freed, to be the next payload's block on the same thread, so
// loading file after file does not map and unmap (or split and merge) a block of their size each time;
// each thread keeps at most one such block, and none larger.
struct PayloadBlockFree {
    size_t capacity = 0;
    void operator()(uint8_t* p) const;
};

struct PayloadBuffer {
    static constexpr size_t kKeptBlock = size_t{4} << 20;
    using Free = PayloadBlockFree;
    std::unique_ptr<uint8_t, Free> data;
    size_t size = 0;

    // A block of at least `bytes` (the kept one when it is large enough), or null when memory ran short.
    static PayloadBuffer Allocate(size_t bytes);
};

// Inflates one stream that must give exactly `declaredSize` bytes whose CRC-32 is `crc`: a stream that
// gives more or less, is cut short or malformed, or whose bytes do not match the CRC gives nothing. The CRC
// is taken chunk by chunk as the bytes come out, while they are still in the cache. A size the input could
// plausibly give (or a small one) is inflated once, straight into a buffer of that size; a larger one is
// first checked by inflating into a small window, so a forged size in a header or a damaged stream never
// allocates memory the data cannot fill.
std::optional<PayloadBuffer> InflatePayload(const uint8_t* data, size_t size, zlibcodec::Framing framing,
                                            size_t declaredSize, uint32_t crc);
// The same into a byte vector, for callers that keep the content as one.
std::optional<platform::Bytes> InflatePayloadBytes(const uint8_t* data, size_t size, zlibcodec::Framing framing,
                                                   size_t declaredSize, uint32_t crc);

// The zip/zlib CRC-32 continued over more bytes (start with 0), with the carry-less multiply of the CPU
// where it has one.
uint32_t PayloadCrc32(uint32_t crc, const uint8_t* data, size_t size);

}  // namespace player
