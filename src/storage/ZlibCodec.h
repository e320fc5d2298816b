#pragma once

// The zlib facilities the storage formats share: CRC-32 and compressing raw deflate and zlib streams (their
// checked inflate is in PackedPayload.h).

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

}  // namespace player::zlibcodec
