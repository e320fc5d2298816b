#include "storage/ZlibCodec.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace player::zlibcodec {

uint32_t Crc32(const uint8_t* data, size_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        uInt chunk = static_cast<uInt>(std::min<size_t>(size, UINT_MAX));
        crc = crc32(crc, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

std::optional<platform::Bytes> Compress(const uint8_t* data, size_t size, Framing framing, int level) {
    z_stream s{};
    int windowBits = framing == Framing::Raw ? -MAX_WBITS : MAX_WBITS;
    if (deflateInit2(&s, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    platform::Bytes out(deflateBound(&s, static_cast<uLong>(size)) + 16);
    s.next_in = const_cast<Bytef*>(data);
    size_t inLeft = size;
    size_t produced = 0;
    int rc = Z_OK;
    for (;;) {
        if (produced == out.size()) out.resize(out.size() * 2);
        uInt inChunk = static_cast<uInt>(std::min<size_t>(inLeft, UINT_MAX));
        s.avail_in = inChunk;
        s.next_out = out.data() + produced;
        s.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - produced, UINT_MAX));
        uInt outBefore = s.avail_out;
        rc = deflate(&s, inChunk == inLeft ? Z_FINISH : Z_NO_FLUSH);
        produced += outBefore - s.avail_out;
        inLeft -= inChunk - s.avail_in;
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    }
    deflateEnd(&s);
    if (rc != Z_STREAM_END) return std::nullopt;
    out.resize(produced);
    return out;
}

namespace {

// Runs one stream through inflate into `out`: straight into it, or (window) over and over into its first
// `outSize` bytes when only the length is wanted. The number of bytes the whole stream gives, or nothing
// for a malformed or unfinished stream, or one that gives more than `limit`.
std::optional<size_t> Inflate(const uint8_t* data, size_t size, Framing framing, uint8_t* out, size_t outSize,
                              bool window, size_t limit) {
    z_stream s{};
    int windowBits = framing == Framing::Raw ? -MAX_WBITS : MAX_WBITS;
    if (inflateInit2(&s, windowBits) != Z_OK) return std::nullopt;
    s.next_in = const_cast<Bytef*>(data);
    size_t inLeft = size;
    size_t produced = 0;
    int rc = Z_OK;
    for (;;) {
        size_t room = window ? outSize : outSize - produced;
        if (room == 0 || produced > limit) break;  // more output than there is room for
        uInt inChunk = static_cast<uInt>(std::min<size_t>(inLeft, UINT_MAX));
        s.avail_in = inChunk;
        s.next_out = window ? out : out + produced;
        s.avail_out = static_cast<uInt>(std::min<size_t>(room, UINT_MAX));
        uInt outBefore = s.avail_out;
        rc = inflate(&s, Z_NO_FLUSH);
        produced += outBefore - s.avail_out;
        inLeft -= inChunk - s.avail_in;
        if (rc == Z_STREAM_END) break;
        if (rc == Z_BUF_ERROR) {
            if (inLeft == 0 && s.avail_in == 0) break;  // the input ends inside the stream
            if (s.avail_out != 0) break;
            continue;
        }
        if (rc != Z_OK) break;
    }
    inflateEnd(&s);
    if (rc != Z_STREAM_END || produced > limit) return std::nullopt;
    return produced;
}

// Up to this size the buffer is allocated at once; a lie costs no more than this.
constexpr size_t kDirectLimit = size_t{1} << 20;
constexpr size_t kWindow = size_t{64} << 10;

}  // namespace

std::optional<platform::Bytes> InflateExactly(const uint8_t* data, size_t size, Framing framing,
                                              size_t expectedSize) {
    if (expectedSize > kDirectLimit) {
        // Large: count what the stream gives before anything of that size is made.
        platform::Bytes window(kWindow);
        auto length = Inflate(data, size, framing, window.data(), window.size(), true, expectedSize);
        if (length != expectedSize) return std::nullopt;
    }
    // One spare byte lets a stream that is too long show itself, and the end of the stream be read after
    // the last byte of output.
    platform::Bytes out(expectedSize + 1);
    auto length = Inflate(data, size, framing, out.data(), out.size(), false, expectedSize);
    if (length != expectedSize) return std::nullopt;
    out.resize(expectedSize);
    return out;
}

}  // namespace player::zlibcodec
