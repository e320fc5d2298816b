#pragma once

// The zlib facilities the storage formats share: CRC-32, raw deflate and zlib streams, and a bounded inflate
// for input that comes from disk or the network.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/services/Files.h"

namespace player::zlibcodec {

enum class Framing { Zlib, Raw };  // RFC 1950 stream, or a bare RFC 1951 deflate stream

// The zip/zlib CRC-32 (reflected polynomial EDB88320, initial value and final XOR all ones).
uint32_t Crc32(const uint8_t* data, size_t size);

// Nothing when the compressor fails.
std::optional<platform::Bytes> Compress(const uint8_t* data, size_t size, Framing framing, int level);

// Inflates one stream that must produce exactly `expectedSize` bytes: a stream that would give more, ends
// early, is cut short or is malformed gives nothing. The result is allocated once, at its size, and only
// for a stream that gives exactly that: a large size is first checked by inflating into a small window, so
// a forged size in a header or a damaged stream never allocates memory the data cannot fill.
std::optional<platform::Bytes> InflateExactly(const uint8_t* data, size_t size, Framing framing, size_t expectedSize);

}  // namespace player::zlibcodec
