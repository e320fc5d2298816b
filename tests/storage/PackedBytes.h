/*
 * Builds byte sequences by hand so that tests can feed a reader exact input. Payload appends
 * values in call order and returns itself, so calls chain and the finished bytes are read from its
 * public field. Container then wraps those bytes in a 14-byte header, while VersionOne uses a
 * 5-byte one. Nothing checks that a payload is well formed, which lets a test produce broken data
 * on purpose.
 */
#pragma once

// Hand-built packed data payloads and containers for tests: what a foreign or damaged file may hold.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/Files.h"
#include "storage/ZlibCodec.h"

namespace storagetest {

using platform::Bytes;

class Payload {
public:
    Bytes bytes;

    Payload& U8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    Payload& I32(int32_t v) {
        auto u = static_cast<uint32_t>(v);
        // Low byte first on any host: 258 becomes 02 01 00 00.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
        return *this;
    }
    Payload& F32(float f) {
        int32_t bits;
        std::memcpy(&bits, &f, 4);
        return I32(bits);
    }
    Payload& Text(std::string_view s) {
        auto n = static_cast<uint32_t>(s.size());
        // The length goes out in 7-bit groups, lowest first, with the high bit set while more
        // follow: 300 bytes gives AC 02.
        while (n >= 0x80) {
            bytes.push_back(static_cast<uint8_t>(n | 0x80));
            n >>= 7;
        }
        bytes.push_back(static_cast<uint8_t>(n));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // A type table entry: name, member count, member names.
    Payload& Type(std::string_view name, std::initializer_list<std::string_view> members) {
        Text(name);
        // The count has a single byte, so at most 255 members fit.
        U8(static_cast<uint8_t>(members.size()));
        for (auto m : members) Text(m);
        return *this;
    }
    Payload& Int(int32_t v) { return U8(248).I32(v); }
    Payload& Float(float v) { return U8(249).F32(v); }
    Payload& Str(std::string_view s) { return U8(250).Text(s); }
    Payload& Null() { return U8(255); }
    // Writes only the tag and count; the caller appends the n elements itself.
    Payload& List(int32_t n) { return U8(252).I32(n); }
    Payload& Map(int32_t n) { return U8(253).I32(n); }
};

inline Bytes Magic() { return {0x54, 0x42, 0x53, 0x44}; }

// A version-2 container around the payload, with its true length and CRC unless told otherwise.
inline Bytes Container(const Bytes& payload, uint8_t compression = 0) {
    Bytes stored = payload;
    // Any value other than 1 or 2 leaves the payload uncompressed but is still written to the
    // header.
    if (compression == 1)
        stored = *player::zlibcodec::Compress(payload.data(), payload.size(), player::zlibcodec::Framing::Zlib, 6);
    if (compression == 2)
        stored = *player::zlibcodec::Compress(payload.data(), payload.size(), player::zlibcodec::Framing::Raw, 6);
    Bytes out = Magic();
    out.push_back(2);
    out.push_back(compression);
    Payload header;
    // Length and CRC describe the payload before compression, not the stored stream.
    header.I32(static_cast<int32_t>(payload.size()));
    header.I32(static_cast<int32_t>(player::zlibcodec::Crc32(payload.data(), payload.size())));
    out.insert(out.end(), header.bytes.begin(), header.bytes.end());
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

inline Bytes VersionOne(const Bytes& payload) {
    // No compression byte, length or checksum here: the payload starts at offset 5.
    Bytes out = Magic();
    out.push_back(1);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline std::string Hex(const Bytes& b) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i) s += ' ';
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
    }
    return s;
}

}  // namespace storagetest
