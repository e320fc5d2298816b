#pragma once

// Shared by the fuzz targets of packed data: wraps a fuzzed payload in a version-2 container with the right
// length and checksum, so that the fuzzer gets past the container and into the payload.

#include <cstddef>
#include <cstdint>

#include "platform/services/Files.h"
#include "storage/ZlibCodec.h"

namespace packedfuzz {

inline platform::Bytes Wrap(const uint8_t* data, size_t size, bool compress) {
    platform::Bytes out{0x54, 0x42, 0x53, 0x44, 2, static_cast<uint8_t>(compress ? 1 : 0)};
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(static_cast<uint32_t>(size));
    put(player::zlibcodec::Crc32(data, size));
    if (compress) {
        auto z = player::zlibcodec::Compress(data, size, player::zlibcodec::Framing::Zlib, 1);
        if (z) out.insert(out.end(), z->begin(), z->end());
    } else {
        out.insert(out.end(), data, data + size);
    }
    return out;
}

}  // namespace packedfuzz
