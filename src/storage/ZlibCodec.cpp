/*
 * Checksums and compresses whole in-memory buffers with zlib. Its uInt counters can be narrower
 * than size_t, so both functions feed their input in chunks of at most UINT_MAX bytes and carry
 * the running state from one chunk to the next.
 */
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
    // zlib takes a negative window size to mean a bare deflate stream, without the zlib header and
    // checksum trailer.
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
        // Z_FINISH is passed only once the remaining input fits this chunk, and again each turn
        // until Z_STREAM_END, because the output room can run out first.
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

}  // namespace player::zlibcodec
