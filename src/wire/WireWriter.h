#pragma once

// The MessagePack primitives that every wire formatter stands on. Writes go into a growable buffer at an
// offset and return the bytes written; reads take the input and an offset and give the bytes read. The
// byte forms are those the server expects; two reading rules go beyond plain MessagePack: the one byte 90
// (an empty array) reads as an empty map wherever a map header is read, and a float read as an int32 is
// truncated toward zero.
//
// Input is untrusted: every read is bounds-checked and fails with a WireError (see WireError.h).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wire/WireError.h"

namespace player {

using WireBuffer = std::vector<uint8_t>;
using WireBytes = std::span<const uint8_t>;

// A run of bytes inside the input, not copied (a key's UTF-8 bytes).
struct ByteSegment {
    int32_t offset = 0;
    int32_t length = 0;
};

class WireWriter {
public:
    // The largest buffer that writing grows to; a write beyond it fails.
    static constexpr int32_t kMaxBufferSize = 2147483591;
    // How deep nested values are followed by the formatters and the JSON conversion.
    static constexpr int kMaxDepth = 256;

    // ---- Writing: each makes the buffer long enough, never touches bytes before the offset and returns
    // the count written.
    static int32_t WriteNil(WireBuffer& buffer, int32_t offset);
    static int32_t WriteBoolean(WireBuffer& buffer, int32_t offset, bool value);
    // The shortest form; positive values always take the unsigned forms (200 is CC C8).
    static int32_t WriteInt32(WireBuffer& buffer, int32_t offset, int32_t value);
    static int32_t WriteSingle(WireBuffer& buffer, int32_t offset, float value);
    // One byte, 80 + count and 90 + count; counts 0 to 15 only.
    static int32_t WriteFixMapHeader(WireBuffer& buffer, int32_t offset, int32_t count);
    static int32_t WriteFixArrayHeader(WireBuffer& buffer, int32_t offset, int32_t count);
    // The shortest of the fix, 16-bit and 32-bit forms.
    static int32_t WriteMapHeader(WireBuffer& buffer, int32_t offset, size_t count);
    static int32_t WriteArrayHeader(WireBuffer& buffer, int32_t offset, size_t count);
    static int32_t WriteRawBytes(WireBuffer& buffer, int32_t offset, std::span<const uint8_t> bytes);
    // A str of the UTF-8 bytes with the shortest header (A0 + length, D9, DA, DB).
    static int32_t WriteString(WireBuffer& buffer, int32_t offset, std::string_view text);
    // A key as a complete str value, made once and copied with WriteRawBytes.
    static std::vector<uint8_t> EncodeKeyBytes(std::string_view key);

    // ---- Reading
    static bool IsNil(WireBytes bytes, int32_t offset);
    // 80-8F, DE, DF; the one byte 90 reads as 0 entries.
    static int32_t ReadMapHeader(WireBytes bytes, int32_t offset, int32_t& readSize);
    // 90-9F, DC, DD.
    static int32_t ReadArrayHeader(WireBytes bytes, int32_t offset, int32_t& readSize);
    // The UTF-8 bytes of a str in place; nil gives the one byte C0 itself (a key no table holds).
    static ByteSegment ReadStringSegment(WireBytes bytes, int32_t offset, int32_t& readSize);
    // A str decoded as UTF-8 (ill-formed sequences become U+FFFD); nil is not a text here.
    static std::string ReadString(WireBytes bytes, int32_t offset, int32_t& readSize);
    // Any integer form that holds an int32 (not CF or D3), or a float truncated toward zero.
    static int32_t ReadInt32(WireBytes bytes, int32_t offset, int32_t& readSize);
    static bool ReadBoolean(WireBytes bytes, int32_t offset, int32_t& readSize);
    // A float of either width or any integer.
    static float ReadSingle(WireBytes bytes, int32_t offset, int32_t& readSize);
    // The size of the complete value at the offset with everything nested in it. Iterative: nesting depth
    // costs no stack.
    static int32_t SkipValue(WireBytes bytes, int32_t offset);

    // The name MessagePack gives the format of a first byte ("fixmap", "int 64", "(never used)").
    static std::string_view FormatName(uint8_t code);
};

// Counts nesting on the current thread; fails with WireDepthError beyond WireWriter::kMaxDepth.
class WireDepthGuard {
public:
    WireDepthGuard();
    ~WireDepthGuard();
    WireDepthGuard(const WireDepthGuard&) = delete;
    WireDepthGuard& operator=(const WireDepthGuard&) = delete;
};

}  // namespace player
