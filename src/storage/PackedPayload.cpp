#include "storage/PackedPayload.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace player {

namespace {

uint32_t ZlibCrc32(uint32_t crc, const uint8_t* data, size_t size) {
    while (size > 0) {
        uInt chunk = static_cast<uInt>(std::min<size_t>(size, UINT_MAX));
        crc = static_cast<uint32_t>(crc32(crc, data, chunk));
        data += chunk;
        size -= chunk;
    }
    return crc;
}

#if defined(__x86_64__)
__attribute__((target("pclmul"))) inline __m128i Load(const uint8_t* q) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

// x·k (its low half times k's low, its high half times k's high) plus the next block.
__attribute__((target("pclmul"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)),
                         next);
}

// Folds 64 bytes at a time in four lanes with carry-less multiplies by x^(512±32) mod P (reflected, one bit
// up), then the lanes and the rest 16 bytes at a time by x^(128±32) mod P. What is left is a 16-byte block
// whose plain CRC, continued over the bytes after it, is the CRC of the whole input.
__attribute__((target("pclmul"))) uint32_t ClmulCrc32(uint32_t crc, const uint8_t* p, size_t n) {
    const __m128i fold512 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i fold128 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    __m128i x0 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(~crc)));
    __m128i x1 = Load(p + 16), x2 = Load(p + 32), x3 = Load(p + 48);
    p += 64;
    n -= 64;
    while (n >= 64) {
        x0 = Fold(x0, fold512, Load(p));
        x1 = Fold(x1, fold512, Load(p + 16));
        x2 = Fold(x2, fold512, Load(p + 32));
        x3 = Fold(x3, fold512, Load(p + 48));
        p += 64;
        n -= 64;
    }
    __m128i x = Fold(Fold(Fold(x0, fold128, x1), fold128, x2), fold128, x3);
    for (; n >= 16; p += 16, n -= 16) x = Fold(x, fold128, Load(p));
    alignas(16) uint8_t block[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(block), x);
    // The block stands for everything before it with the CRC's start already in: a plain CRC from zero.
    return ZlibCrc32(ZlibCrc32(0xFFFFFFFFu, block, sizeof block), p, n);
}

bool HasClmul() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return has;
}
#endif

// The first block: the whole declared size when the input could plausibly give it (32 times the input,
// text compresses about ten to twenty times) or when it is at most 1 MB.
constexpr size_t kDirectFloor = size_t{1} << 20;
constexpr size_t kPlausibleRatio = 32;
// Each inflate call gives at most this much, so its CRC runs over bytes still in the cache.
constexpr size_t kChunk = size_t{128} << 10;

// Runs one stream through inflate into `out`: straight into it, or (window) over and over into it when only
// the length and CRC are wanted. The number of bytes the whole stream gives, with their CRC in `sum`, or
// nothing for a malformed or unfinished stream, or one that gives more than `limit`.
std::optional<size_t> Run(const uint8_t* data, size_t size, zlibcodec::Framing framing, uint8_t* out,
                          size_t outSize, bool window, size_t limit, uint32_t& sum) {
    z_stream s{};
    int windowBits = framing == zlibcodec::Framing::Raw ? -MAX_WBITS : MAX_WBITS;
    if (inflateInit2(&s, windowBits) != Z_OK) return std::nullopt;
    s.next_in = const_cast<Bytef*>(data);
    size_t inLeft = size;
    size_t produced = 0;
    sum = 0;
    int rc = Z_OK;
    for (;;) {
        size_t room = window ? outSize : outSize - produced;
        if (room == 0 || produced > limit) break;  // more output than there is room for
        uInt inChunk = static_cast<uInt>(std::min<size_t>(inLeft, UINT_MAX));
        uint8_t* at = window ? out : out + produced;
        s.avail_in = inChunk;
        s.next_out = at;
        s.avail_out = static_cast<uInt>(std::min(room, kChunk));
        uInt outBefore = s.avail_out;
        rc = inflate(&s, Z_NO_FLUSH);
        size_t got = outBefore - s.avail_out;
        sum = PayloadCrc32(sum, at, got);
        produced += got;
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

}  // namespace

namespace {

// The block a thread keeps between loads, freed with the thread. A payload freed after that (by another
// thread-local object going) is freed at once: no capacity is above the one left here.
struct KeptBlock {
    uint8_t* data = nullptr;
    size_t capacity = 0;
    ~KeptBlock() {
        std::free(data);
        data = nullptr;
        capacity = SIZE_MAX;
    }
};
thread_local KeptBlock kept;

}  // namespace

void PayloadBlockFree::operator()(uint8_t* p) const {
    if (capacity > PayloadBuffer::kKeptBlock || capacity <= kept.capacity) {
        std::free(p);
        return;
    }
    // The larger block is the more useful one to keep.
    std::free(kept.data);
    kept.data = p;
    kept.capacity = capacity;
}

PayloadBuffer PayloadBuffer::Allocate(size_t bytes) {
    PayloadBuffer buffer;
    if (kept.data && kept.capacity >= bytes) {
        buffer.data.get_deleter().capacity = kept.capacity;
        buffer.data.reset(kept.data);
        kept.data = nullptr;
        kept.capacity = 0;
        return buffer;
    }
    auto* p = static_cast<uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes));
    if (!p) return buffer;
    buffer.data.get_deleter().capacity = bytes;
    buffer.data.reset(p);
    return buffer;
}

uint32_t PayloadCrc32(uint32_t crc, const uint8_t* data, size_t size) {
#if defined(__x86_64__)
    if (size >= 64 && HasClmul()) return ClmulCrc32(crc, data, size);
#endif
    return ZlibCrc32(crc, data, size);
}

namespace {

// The checked inflate shared by every caller: `allocate(room)` gives the block the payload goes into (at
// least `room` bytes), once the stream is known to be worth it.
template <class Allocate>
bool InflateChecked(const uint8_t* data, size_t size, zlibcodec::Framing framing, size_t declaredSize,
                    uint32_t crc, Allocate&& allocate) {
    // One spare byte lets a stream that is too long show itself, and the end of the stream be read after
    // the last byte of output.
    const size_t room = declaredSize + 1;
    size_t plausible = size > SIZE_MAX / kPlausibleRatio ? SIZE_MAX : size * kPlausibleRatio;
    uint32_t sum = 0;
    if (room > std::max(plausible, kDirectFloor)) {
        // More than the input plausibly gives: the stream is first run through a small window, so a forged
        // size never allocates memory the data cannot fill.
        std::unique_ptr<uint8_t[]> window(new uint8_t[kChunk]);
        auto length = Run(data, size, framing, window.get(), kChunk, true, declaredSize, sum);
        if (length != declaredSize || sum != crc) return false;
    }
    uint8_t* out = allocate(room);
    if (!out) return false;
    auto length = Run(data, size, framing, out, room, false, declaredSize, sum);
    return length == declaredSize && sum == crc;
}

}  // namespace

std::optional<PayloadBuffer> InflatePayload(const uint8_t* data, size_t size, zlibcodec::Framing framing,
                                            size_t declaredSize, uint32_t crc) {
    PayloadBuffer buffer;
    bool ok = InflateChecked(data, size, framing, declaredSize, crc, [&](size_t room) {
        buffer = PayloadBuffer::Allocate(room);
        return buffer.data.get();
    });
    if (!ok) return std::nullopt;
    buffer.size = declaredSize;
    return buffer;
}

std::optional<platform::Bytes> InflatePayloadBytes(const uint8_t* data, size_t size, zlibcodec::Framing framing,
                                                   size_t declaredSize, uint32_t crc) {
    platform::Bytes bytes;
    bool ok = InflateChecked(data, size, framing, declaredSize, crc, [&](size_t room) {
        bytes.resize(room);
        return bytes.data();
    });
    if (!ok) return std::nullopt;
    bytes.resize(declaredSize);
    return bytes;
}

}  // namespace player
