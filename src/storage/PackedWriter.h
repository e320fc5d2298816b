#pragma once

// The writer of the packed data format's payload (the type table, the string pool and the tree of values),
// under DataLoader::Serialize, which frames it.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/services/Files.h"
#include "storage/DataLoader.h"
#include "util/Record.h"

namespace player::packed {

// Little-endian numbers, and texts as their UTF-8 byte count in 7-bit groups, then the bytes.
class ByteWriter {
public:
    platform::Bytes bytes;
    void U8(uint8_t v) { bytes.push_back(v); }
    void U16(uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        U32(bits);
    }
    void Text(std::string_view s) {
        auto n = static_cast<uint32_t>(s.size());
        while (n >= 0x80) {
            U8(static_cast<uint8_t>(n | 0x80));
            n >>= 7;
        }
        U8(static_cast<uint8_t>(n));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
};

// The payload of `value`, a value of `type`: nothing when it holds more than DataLoader::kMaxTypes record
// types; a record the format cannot hold throws as DataLoader::Serialize says.
std::optional<platform::Bytes> WritePayload(const void* value, const TypeDesc& type, const WriteOptions& options);

}  // namespace player::packed
