/*
 * Turns one texture level of any listed format into tightly packed RGBA bytes on the CPU. The
 * public entry point checks size and data length first, because the decoders below it read their
 * input unchecked. Plain layouts are converted pixel by pixel, while S3TC and ETC levels go block
 * by block through a shared 4x4 buffer that is cropped to the image. PVRTC has no independent
 * blocks: each pixel blends the colours of four neighbouring words, so its decoder works per pixel
 * on the whole level. The helpers keep no state between calls.
 */
#include "platform/graphics/TextureCodecs.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {

namespace {

using Rgba = std::array<uint8_t, 4>;
using Block = std::array<Rgba, 16>;  // texel (x, y) of a 4x4 block at index y * 4 + x

// Widens a 4-bit value to 8 bits by repeating its high bits in the low ones, as the next three do
// for 5, 6 and 7 bits. Zero stays 0 and the maximum becomes 255; a 5-bit 16 gives 128 | 4 = 132.
// Callers must mask the input to its width first.
uint8_t Expand4(uint32_t v) { return uint8_t((v << 4) | v); }
uint8_t Expand5(uint32_t v) { return uint8_t((v << 3) | (v >> 2)); }
uint8_t Expand6(uint32_t v) { return uint8_t((v << 2) | (v >> 4)); }
uint8_t Expand7(uint32_t v) { return uint8_t((v << 1) | (v >> 6)); }
uint8_t Clamp255(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// The first byte lands in bits 63 to 56, which gives ETC and EAC blocks the bit numbers used by
// the decoders below.
uint64_t Load64BE(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

// Used for PVRTC words: the first four bytes become the low half (modulation) and the last four
// the high half (colours).
uint64_t Load64LE(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Both ends are inclusive, so Bits(v, 63, 60) is the top nibble. A field may span at most 32 bits,
// the width of the result.
uint32_t Bits(uint64_t v, int high, int low) { return uint32_t((v >> low) & ((uint64_t{1} << (high - low + 1)) - 1)); }

// ---- S3TC -------------------------------------------------------------------------------------------

// The colour half of a BC1/BC3 block. BC3 always uses the four-colour mode.
void DecodeBc1Colors(const uint8_t* p, bool alwaysFourColors, Block& out) {
    const uint32_t c0 = p[0] | (p[1] << 8), c1 = p[2] | (p[3] << 8);
    // The last byte is cast before shifting, since a value of 128 or more would otherwise move
    // into the sign bit of an int.
    const uint32_t bits = p[4] | (p[5] << 8) | (p[6] << 16) | (uint32_t(p[7]) << 24);
    Rgba colors[4];
    colors[0] = {Expand5(c0 >> 11), Expand6((c0 >> 5) & 0x3F), Expand5(c0 & 0x1F), 255};
    colors[1] = {Expand5(c1 >> 11), Expand6((c1 >> 5) & 0x3F), Expand5(c1 & 0x1F), 255};
    // The order of the raw 16-bit endpoints selects the mode, so they are compared before
    // expansion. With c0 greater, red values 255 and 0 give thirds of 170 and 85. Otherwise, equal
    // endpoints included, entry 2 is the midpoint and entry 3 is transparent black.
    if (c0 > c1 || alwaysFourColors) {
        for (int c = 0; c < 3; ++c) {
            colors[2][c] = uint8_t((2 * colors[0][c] + colors[1][c]) / 3);
            colors[3][c] = uint8_t((colors[0][c] + 2 * colors[1][c]) / 3);
        }
        colors[2][3] = colors[3][3] = 255;
    } else {
        for (int c = 0; c < 3; ++c) colors[2][c] = uint8_t((colors[0][c] + colors[1][c]) / 2);
        colors[2][3] = 255;
        colors[3] = {0, 0, 0, 0};
    }
    for (int i = 0; i < 16; ++i) out[size_t(i)] = colors[(bits >> (2 * i)) & 3];
}

// Writes only the alpha of each texel, so the colour half must be decoded before it. Two endpoint
// bytes are followed by sixteen 3-bit indices. With a0 > a1 there are six steps between them: 255
// and 0 give 218 at index 2. Otherwise there are four steps, and indices 6 and 7 mean exactly 0
// and 255.
void DecodeBc3Alpha(const uint8_t* p, Block& out) {
    const int a0 = p[0], a1 = p[1];
    uint64_t bits = 0;
    for (int i = 5; i >= 0; --i) bits = (bits << 8) | p[2 + i];
    int alphas[8] = {a0, a1};
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i) alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i <= 4; ++i) alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
    }
    for (int i = 0; i < 16; ++i) out[size_t(i)][3] = uint8_t(alphas[(bits >> (3 * i)) & 7]);
}

// ---- ETC --------------------------------------------------------------------------------------------

constexpr int kEtcModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
// Offsets added to and subtracted from a base colour in the T and H modes, chosen by a 3-bit
// index.
constexpr int kEtcDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
// Row chosen by the block's 4-bit table number, column by the texel's 3-bit index; each entry is
// scaled by the block's multiplier before it is added to the base alpha.
constexpr int kEacModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

// Reads three bits as two's complement, range -4 to 3; 5 becomes -3.
int SignExtend3(uint32_t v) { return (v & 4) ? int(v) - 8 : int(v); }

// Pixel indices are stored column by column: texel (x, y) is pixel x * 4 + y, its index bits at 16 + i and i.
uint32_t EtcIndex(uint64_t bits, int x, int y) {
    // Texel (2, 1) is pixel 9, so its high index bit is bit 25 and its low one bit 9.
    int i = x * 4 + y;
    return (Bits(bits, 16 + i, 16 + i) << 1) | Bits(bits, i, i);
}

// Colours are clamped here, so callers may pass sums outside 0 to 255. Alpha is not clamped; the
// callers pass 0 or 255.
void SetTexel(Block& out, int x, int y, int r, int g, int b, int a = 255) {
    out[size_t(y * 4 + x)] = {Clamp255(r), Clamp255(g), Clamp255(b), uint8_t(a)};
}

// The RGB part of ETC1/ETC2 blocks; with punchThrough the differential bit is the block's opaque flag.
void DecodeEtc2Color(uint64_t bits, bool punchThrough, Block& out) {
    const bool diffBit = Bits(bits, 33, 33);
    // Bit 33 has two meanings. Normally it picks differential over individual colours; in
    // punch-through blocks the colours are always differential and the bit says whether index 2 is
    // a real colour or a transparent texel.
    const bool opaque = !punchThrough || diffBit;
    const bool differential = punchThrough || diffBit;
    const bool flip = Bits(bits, 32, 32);
    auto transparentIndex = [&](uint32_t index) { return !opaque && index == 2; };

    int base[2][3];
    if (!differential) {
        for (int c = 0; c < 3; ++c) {
            // Individual mode: each channel byte holds the 4-bit value of the first half in its
            // high nibble and that of the second half in its low nibble.
            base[0][c] = Expand4(Bits(bits, 63 - 8 * c, 60 - 8 * c));
            base[1][c] = Expand4(Bits(bits, 59 - 8 * c, 56 - 8 * c));
        }
    } else {
        int five[3], delta[3];
        for (int c = 0; c < 3; ++c) {
            five[c] = int(Bits(bits, 63 - 8 * c, 59 - 8 * c));
            delta[c] = SignExtend3(Bits(bits, 58 - 8 * c, 56 - 8 * c));
        }
        // A sum outside 0 to 31 is no valid base colour, and ETC2 uses that overflow to signal its
        // extra modes. The order of the tests matters: red is checked first, then green, then
        // blue, because a block in T mode reuses the green and blue bits for other data. For
        // example, red 30 with delta 3 gives 33 and selects T mode.
        const int r = five[0] + delta[0], g = five[1] + delta[1], b = five[2] + delta[2];
        if (r < 0 || r > 31) {  // T mode
            // Red is split around bit 58, which together with bits 63 to 61 is left to the encoder
            // for forcing the red overflow.
            int c1[3] = {Expand4((Bits(bits, 60, 59) << 2) | Bits(bits, 57, 56)), Expand4(Bits(bits, 55, 52)),
                         Expand4(Bits(bits, 51, 48))};
            int c2[3] = {Expand4(Bits(bits, 47, 44)), Expand4(Bits(bits, 43, 40)), Expand4(Bits(bits, 39, 36))};
            // Bit 33 is skipped because it is still the differential or opaque flag.
            int d = kEtcDistances[(Bits(bits, 35, 34) << 1) | Bits(bits, 32, 32)];
            int paint[4][3];
            for (int c = 0; c < 3; ++c) {
                paint[0][c] = c1[c];
                paint[1][c] = c2[c] + d;
                paint[2][c] = c2[c];
                paint[3][c] = c2[c] - d;
            }
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    uint32_t i = EtcIndex(bits, x, y);
                    if (transparentIndex(i)) SetTexel(out, x, y, 0, 0, 0, 0);
                    else SetTexel(out, x, y, paint[i][0], paint[i][1], paint[i][2]);
                }
            return;
        }
        if (g < 0 || g > 31) {  // H mode
            int c1[3] = {Expand4(Bits(bits, 62, 59)), Expand4((Bits(bits, 58, 56) << 1) | Bits(bits, 52, 52)),
                         Expand4((Bits(bits, 51, 51) << 3) | Bits(bits, 49, 47))};
            int c2[3] = {Expand4(Bits(bits, 46, 43)), Expand4(Bits(bits, 42, 39)), Expand4(Bits(bits, 38, 35))};
            // The two colours are packed into integers only to compare them. Their order supplies
            // the lowest bit of the distance index, so swapping the colours in a block changes the
            // distance as well as the paint order.
            int v1 = (c1[0] << 16) | (c1[1] << 8) | c1[2], v2 = (c2[0] << 16) | (c2[1] << 8) | c2[2];
            int d = kEtcDistances[(Bits(bits, 34, 34) << 2) | (Bits(bits, 32, 32) << 1) | (v1 >= v2 ? 1 : 0)];
            int paint[4][3];
            for (int c = 0; c < 3; ++c) {
                paint[0][c] = c1[c] + d;
                paint[1][c] = c1[c] - d;
                paint[2][c] = c2[c] + d;
                paint[3][c] = c2[c] - d;
            }
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    uint32_t i = EtcIndex(bits, x, y);
                    if (transparentIndex(i)) SetTexel(out, x, y, 0, 0, 0, 0);
                    else SetTexel(out, x, y, paint[i][0], paint[i][1], paint[i][2]);
                }
            return;
        }
        if (b < 0 || b > 31) {  // planar mode, always opaque
            // The three colours belong to the origin, to the point four texels right of it and to
            // the point four texels below it. Green has 7 bits, red and blue 6.
            int o[3] = {Expand6(Bits(bits, 62, 57)), Expand7((Bits(bits, 56, 56) << 6) | Bits(bits, 54, 49)),
                        Expand6((Bits(bits, 48, 48) << 5) | (Bits(bits, 44, 43) << 3) | Bits(bits, 41, 39))};
            int h[3] = {Expand6((Bits(bits, 38, 34) << 1) | Bits(bits, 32, 32)), Expand7(Bits(bits, 31, 25)),
                        Expand6(Bits(bits, 24, 19))};
            int v[3] = {Expand6(Bits(bits, 18, 13)), Expand7(Bits(bits, 12, 6)), Expand6(Bits(bits, 5, 0))};
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    int rgb[3];
                    // Linear plane in quarter steps, with 2 added for rounding. With o = 0, h =
                    // 255 and v = 0, x = 3 gives (765 + 2) >> 2 = 191. Steep slopes can leave the
                    // byte range, which SetTexel clamps.
                    for (int c = 0; c < 3; ++c) rgb[c] = (x * (h[c] - o[c]) + y * (v[c] - o[c]) + 4 * o[c] + 2) >> 2;
                    SetTexel(out, x, y, rgb[0], rgb[1], rgb[2]);
                }
            return;
        }
        for (int c = 0; c < 3; ++c) {
            base[0][c] = Expand5(uint32_t(five[c]));
            // All three sums are known to lie in 0 to 31 here, since the overflow cases have
            // returned.
            base[1][c] = Expand5(uint32_t(five[c] + delta[c]));
        }
    }
    const uint32_t tables[2] = {Bits(bits, 39, 37), Bits(bits, 36, 34)};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // The block is two halves, each with its own base colour and modifier table: top and
            // bottom when flip is set, left and right otherwise.
            const int sub = flip ? (y >= 2) : (x >= 2);
            const uint32_t i = EtcIndex(bits, x, y);
            if (transparentIndex(i)) {
                SetTexel(out, x, y, 0, 0, 0, 0);
                continue;
            }
            const int* m = kEtcModifiers[tables[sub]];
            int modifier;
            switch (i) {
                case 0: modifier = m[0]; break;
                case 1: modifier = m[1]; break;
                case 2: modifier = -m[0]; break;
                default: modifier = -m[1]; break;
            }
            // Without the opaque flag the small modifiers are zero.
            if (!opaque && (i == 0 || i == 2)) modifier = 0;
            SetTexel(out, x, y, base[sub][0] + modifier, base[sub][1] + modifier, base[sub][2] + modifier);
        }
}

// Fills only alpha, so it runs after the colour decoder, which sets alpha itself. Indices run
// column by column from the top bits: pixel 0 is at bits 47 to 45, pixel 15 at bits 2 to 0. Base
// 100, multiplier 3 and a table entry of -9 give 100 - 27 = 73. A multiplier of 0 leaves the whole
// block at the base.
void DecodeEacAlpha(uint64_t bits, Block& out) {
    const int base = int(Bits(bits, 63, 56)), multiplier = int(Bits(bits, 55, 52));
    const int* table = kEacModifiers[Bits(bits, 51, 48)];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            int i = x * 4 + y;
            uint32_t index = Bits(bits, 47 - 3 * i, 45 - 3 * i);
            out[size_t(y * 4 + x)][3] = Clamp255(base + table[index] * multiplier);
        }
}

// ---- block-based decoding ---------------------------------------------------------------------------

std::vector<uint8_t> DecodeBlocks(TextureFormat format, int width, int height, const uint8_t* data) {
    // Sizes round up because a partly covered edge still has a full block in the data. A width of
    // 5 takes two blocks across, and only the first column of the second one is copied.
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const size_t blockBytes = (format == TextureFormat::DXT5 || format == TextureFormat::ETC2_RGBA8) ? 16 : 8;
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
    Block block{};
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx) {
            const uint8_t* p = data + (size_t(by) * size_t(blocksX) + size_t(bx)) * blockBytes;
            switch (format) {
                case TextureFormat::DXT1: DecodeBc1Colors(p, false, block); break;
                case TextureFormat::DXT5:
                    // In 16-byte blocks the alpha half comes first in memory but is decoded last,
                    // as the colour decoder overwrites alpha with 255.
                    DecodeBc1Colors(p + 8, true, block);
                    DecodeBc3Alpha(p, block);
                    break;
                case TextureFormat::ETC_RGB4:
                case TextureFormat::ETC2_RGB: DecodeEtc2Color(Load64BE(p), false, block); break;
                case TextureFormat::ETC2_RGBA1: DecodeEtc2Color(Load64BE(p), true, block); break;
                case TextureFormat::ETC2_RGBA8:
                    DecodeEtc2Color(Load64BE(p + 8), false, block);
                    DecodeEacAlpha(Load64BE(p), block);
                    break;
                default: break;
            }
            for (int y = 0; y < 4; ++y) {
                const int py = by * 4 + y;
                // Texels beyond the right or bottom edge are dropped; copying them would run into
                // the next row or past the buffer.
                if (py >= height) break;
                for (int x = 0; x < 4; ++x) {
                    const int px = bx * 4 + x;
                    if (px >= width) break;
                    std::memcpy(out.data() + (size_t(py) * size_t(width) + size_t(px)) * 4, block[size_t(y * 4 + x)].data(), 4);
                }
            }
        }
    return out;
}

// ---- PVRTC1 -----------------------------------------------------------------------------------------

bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Words are laid out in reflected Morton order: bits of X and Y interleaved, Y in the lower bit of each pair,
// the larger dimension's remaining bits on top.
uint32_t MortonOffset(uint32_t x, uint32_t y, uint32_t wordsX, uint32_t wordsY) {
    // Both dimensions must be powers of two. Bits are interleaved up to the smaller one; above
    // that only the larger coordinate has bits left, so x | y picks them out. In a grid 4 wide and
    // 2 high, word (3, 1) gets 3 from the interleaved pair plus 4 from the rest, offset 7.
    const uint32_t minDim = std::min(wordsX, wordsY);
    uint32_t offset = 0, shift = 0;
    for (uint32_t mask = 1; mask < minDim; mask <<= 1, ++shift) offset |= ((y & mask) | ((x & mask) << 1)) << shift;
    offset |= ((x | y) >> shift) << (shift * 2);
    return offset;
}

// Both endpoint colours of one word, on a common scale so that words of opaque and translucent
// kind can be blended together.
struct PvrtcColors {
    int a[4];  // colour A: R, G, B at 5 bits, alpha at 4 bits
    int b[4];
};

// Colours of one word, with R, G and B widened to 5 bits by bit replication and alpha to 4 bits.
PvrtcColors UnpackPvrtcColors(uint64_t word) {
    PvrtcColors c{};
    const uint32_t hi = uint32_t(word >> 32);
    const uint32_t colorB = hi >> 16, colorA = hi & 0xFFFF;
    // Repeats the high bits: 4-bit 9 becomes 19, and 3-bit 5 becomes 22.
    auto rep4 = [](uint32_t v) { return int((v << 1) | (v >> 3)); };
    auto rep3 = [](uint32_t v) { return int((v << 2) | (v >> 1)); };
    // The top bit of each colour marks it opaque, independently of the other colour. Translucent
    // colours give up colour bits for a 3-bit alpha, which is doubled, so it reaches 14 at most
    // and never the opaque 15.
    if (colorB & 0x8000) {
        c.b[0] = int((colorB >> 10) & 0x1F);
        c.b[1] = int((colorB >> 5) & 0x1F);
        c.b[2] = int(colorB & 0x1F);
        c.b[3] = 15;
    } else {
        c.b[3] = int(((colorB >> 12) & 7) << 1);
        c.b[0] = rep4((colorB >> 8) & 0xF);
        c.b[1] = rep4((colorB >> 4) & 0xF);
        c.b[2] = rep4(colorB & 0xF);
    }
    if (colorA & 0x8000) {
        c.a[0] = int((colorA >> 10) & 0x1F);
        c.a[1] = int((colorA >> 5) & 0x1F);
        // Colour A has one bit less of blue than colour B, because its lowest bit is the word's
        // modulation mode flag.
        c.a[2] = rep4((colorA >> 1) & 0xF);
        c.a[3] = 15;
    } else {
        c.a[3] = int(((colorA >> 12) & 7) << 1);
        c.a[0] = rep4((colorA >> 8) & 0xF);
        c.a[1] = rep4((colorA >> 4) & 0xF);
        c.a[2] = rep3((colorA >> 1) & 0x7);
    }
    return c;
}

// View of a PVRTC level that computes single pixels on demand. It does not own the data, which
// must outlive it and hold wordsX_ * wordsY_ * 8 bytes. The grid is at least 2x2 words, matching
// the minimum in TextureLevelSize, so a small level is the top left part of a larger stored image.
class PvrtcImage {
public:
    PvrtcImage(const uint8_t* data, bool twoBit, int width, int height)
        : data_(data), twoBit_(twoBit), blockW_(twoBit ? 8 : 4),
          wordsX_(std::max(width / blockW_, 2)), wordsY_(std::max(height / 4, 2)) {}

    int fullWidth() const { return wordsX_ * blockW_; }
    int fullHeight() const { return wordsY_ * 4; }

    Rgba Texel(int x, int y) const {
        // Bilinear upscale of the two low-resolution images around the pixel.
        const int xl = FloorDiv(x - blockW_ / 2, blockW_), yl = FloorDiv(y - 2, 4);
        // A word's colour sits at the centre of its area, hence the shift by half a block. In
        // 4bpp, x = 2 falls exactly on word 0, while x = 0 lies halfway between word -1, which
        // wraps to the last one, and word 0.
        const int xr = (x - blockW_ / 2) - blockW_ * xl, yr = (y - 2) - 4 * yl;
        const PvrtcColors c00 = Colors(xl, yl), c10 = Colors(xl + 1, yl), c01 = Colors(xl, yl + 1),
                          c11 = Colors(xl + 1, yl + 1);
        // The four weights add up to blockW_ * 4, which is 16 in 4bpp and 32 in 2bpp; ToByte
        // relies on these sums.
        const int w00 = (blockW_ - xr) * (4 - yr), w10 = xr * (4 - yr), w01 = (blockW_ - xr) * yr, w11 = xr * yr;
        int imageA[4], imageB[4];
        for (int ch = 0; ch < 4; ++ch) {
            int ca = c00.a[ch] * w00 + c10.a[ch] * w10 + c01.a[ch] * w01 + c11.a[ch] * w11;
            int cb = c00.b[ch] * w00 + c10.b[ch] * w10 + c01.b[ch] * w01 + c11.b[ch] * w11;
            imageA[ch] = ToByte(ca, ch == 3);
            imageB[ch] = ToByte(cb, ch == 3);
        }
        // Must start as false, since Weight sets it only for 4bpp words in punch-through mode.
        bool punchThrough = false;
        const int weight = Weight(x, y, punchThrough);
        Rgba out;
        // Weight is in eighths of colour B: A = 255, B = 0 and weight 3 give 255 * 5 / 8 = 159.
        for (int ch = 0; ch < 4; ++ch) out[size_t(ch)] = uint8_t((imageA[ch] * (8 - weight) + imageB[ch] * weight) / 8);
        if (punchThrough) out[3] = 0;
        return out;
    }

private:
    // Rounds towards minus infinity, where plain division would round -2 / 4 to 0 and put pixels
    // left of the first centre in the wrong word.
    static int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
    // Maps negative values into 0 to n - 1 too, so that the image repeats at its edges.
    static int Wrap(int v, int n) { return ((v % n) + n) % n; }

    // Removes the weight sum and widens to 8 bits in one step. A full 4bpp colour is 31 * 16 =
    // 496, giving 248 + 7 = 255; full alpha is 15 * 16 = 240, giving 240 + 15 = 255. The 2bpp sums
    // are twice as large, so each divisor doubles.
    int ToByte(int c, bool alpha) const {
        if (!twoBit_) return alpha ? c + c / 16 : c / 2 + c / 64;
        return alpha ? c / 2 + c / 32 : c / 4 + c / 128;
    }

    uint64_t Word(int wx, int wy) const {
        uint32_t offset = MortonOffset(uint32_t(Wrap(wx, wordsX_)), uint32_t(Wrap(wy, wordsY_)), uint32_t(wordsX_),
                                       uint32_t(wordsY_));
        return Load64LE(data_ + size_t(offset) * 8);
    }
    PvrtcColors Colors(int wx, int wy) const { return UnpackPvrtcColors(Word(wx, wy)); }

    static int PunchWeight(uint32_t v) { return v == 0 ? 0 : v == 3 ? 8 : 4; }
    // The 2-bit values of 2bpp words weigh as in direct 4bpp words; 2bpp has no punch-through.
    static int StoredWeight(uint32_t v) { return v == 0 ? 0 : v == 1 ? 3 : v == 2 ? 5 : 8; }

    // Returns the share of colour B from 0 to 8. The mode flag belongs to the word that contains
    // the pixel, not to the four words whose colours are blended.
    int Weight(int x, int y, bool& punchThrough) const {
        const uint64_t word = Word(FloorDiv(x, blockW_), FloorDiv(y, 4));
        const uint32_t mod = uint32_t(word);
        const bool flag = (word >> 32) & 1;
        const int xo = Wrap(x, blockW_), yo = Wrap(y, 4);
        if (!twoBit_) {
            const uint32_t v = (mod >> (2 * (yo * 4 + xo))) & 3;
            if (!flag) return v == 0 ? 0 : v == 1 ? 3 : v == 2 ? 5 : 8;
            punchThrough = v == 2;
            return PunchWeight(v);
        }
        if (!flag) return ((mod >> (yo * 8 + xo)) & 1) ? 8 : 0;
        // In this mode a 2bpp word stores values in a checkerboard. Block sides are even, so the
        // pattern continues across words and the direct neighbours of a pixel without a value all
        // have one.
        if (((xo + yo) & 1) == 0) return StoredWeight(StoredValue(mod, xo, yo));
        // Pixels without stored modulation take the mean of their neighbours' weights.
        if ((mod & 1) == 0)
            return (NeighbourWeight(x - 1, y) + NeighbourWeight(x + 1, y) + NeighbourWeight(x, y - 1) +
                    NeighbourWeight(x, y + 1) + 2) / 4;
        // Bit 0 being set selects two neighbours instead of four, and bit 20 then picks vertical
        // or horizontal. Means are rounded: weights 3 and 8 give (11 + 1) / 2 = 6.
        if ((mod >> 20) & 1) return (NeighbourWeight(x, y - 1) + NeighbourWeight(x, y + 1) + 1) / 2;
        return (NeighbourWeight(x - 1, y) + NeighbourWeight(x + 1, y) + 1) / 2;
    }

    // The 2-bit value stored for a pixel with an even offset sum in a 2bpp word of interpolated modulation.
    static uint32_t StoredValue(uint32_t mod, int xo, int yo) {
        // Four values per row: offset (3, 1) is slot 5, bits 10 and 11. Slot 0 lends its low bit
        // to the mode choice, and slot 10 does so when bit 0 is set, so there the remaining bit is
        // stretched to 0 or 3.
        const int s = yo * 4 + xo / 2;
        if (s == 0) return ((mod >> 1) & 1) ? 3 : 0;
        if (s == 10 && (mod & 1)) return ((mod >> 21) & 1) ? 3 : 0;
        return (mod >> (2 * s)) & 3;
    }

    // The weight of a pixel that holds modulation data of its own, in whichever word holds it.
    int NeighbourWeight(int x, int y) const {
        // Wraps at the size of the stored grid, so x = -1 reads the last column.
        const int fx = Wrap(x, fullWidth()), fy = Wrap(y, fullHeight());
        const uint64_t word = Word(fx / blockW_, fy / 4);
        const uint32_t mod = uint32_t(word);
        const int xo = fx % blockW_, yo = fy % 4;
        // The neighbour may lie in a word of the other mode, so that word's own flag decides how
        // it is read.
        if (!((word >> 32) & 1)) return ((mod >> (yo * 8 + xo)) & 1) ? 8 : 0;
        return StoredWeight(StoredValue(mod, xo, yo));
    }

    const uint8_t* data_;
    bool twoBit_;
    int blockW_;
    int wordsX_, wordsY_;
};

std::vector<uint8_t> DecodePvrtc(const uint8_t* data, bool twoBit, bool opaque, int width, int height) {
    PvrtcImage image(data, twoBit, width, height);
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgba t = image.Texel(x, y);
            // Also overrides the zero alpha of punch-through pixels in the RGB formats.
            if (opaque) t[3] = 255;
            std::memcpy(out.data() + (size_t(y) * size_t(width) + size_t(x)) * 4, t.data(), 4);
        }
    return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> TextureCodecs::DecodeToRgba8(TextureFormat format, int width, int height,
                                                                 std::span<const uint8_t> level) {
    if (width < 1 || height < 1) return std::nullopt;
    // Must come after the size test, because TextureLevelSize counts a side below 1 as 1.
    // Everything after this line reads the level without further bounds checks.
    if (level.size() < TextureLevelSize(format, width, height)) return std::nullopt;
    const size_t count = size_t(width) * size_t(height);
    const uint8_t* p = level.data();
    std::vector<uint8_t> out;
    // Runs a per-pixel conversion over the level; the callback gets the pixel index and does its
    // own byte addressing.
    auto each = [&](auto&& pixel) {
        out.resize(count * 4);
        for (size_t i = 0; i < count; ++i) {
            Rgba c = pixel(i);
            std::memcpy(out.data() + i * 4, c.data(), 4);
        }
    };
    // Assembles the 16-bit pixel from bytes, so the result does not depend on the byte order of
    // the machine.
    auto word = [&](size_t i) { return uint32_t(p[i * 2] | (p[i * 2 + 1] << 8)); };
    switch (format) {
        case TextureFormat::Alpha8: each([&](size_t i) { return Rgba{255, 255, 255, p[i]}; }); break;
        case TextureFormat::RGB24: each([&](size_t i) { return Rgba{p[i * 3], p[i * 3 + 1], p[i * 3 + 2], 255}; }); break;
        case TextureFormat::RGBA32: out.assign(p, p + count * 4); break;
        case TextureFormat::ARGB32:
            each([&](size_t i) { return Rgba{p[i * 4 + 1], p[i * 4 + 2], p[i * 4 + 3], p[i * 4]}; });
            break;
        case TextureFormat::BGRA32:
            each([&](size_t i) { return Rgba{p[i * 4 + 2], p[i * 4 + 1], p[i * 4], p[i * 4 + 3]}; });
            break;
        case TextureFormat::RGB565:
            each([&](size_t i) {
                uint32_t v = word(i);
                return Rgba{Expand5(v >> 11), Expand6((v >> 5) & 0x3F), Expand5(v & 0x1F), 255};
            });
            break;
        case TextureFormat::RGBA4444:
            each([&](size_t i) {
                uint32_t v = word(i);
                return Rgba{Expand4(v >> 12), Expand4((v >> 8) & 0xF), Expand4((v >> 4) & 0xF), Expand4(v & 0xF)};
            });
            break;
        case TextureFormat::ARGB4444:
            each([&](size_t i) {
                uint32_t v = word(i);
                return Rgba{Expand4((v >> 8) & 0xF), Expand4((v >> 4) & 0xF), Expand4(v & 0xF), Expand4(v >> 12)};
            });
            break;
        case TextureFormat::DXT1:
        case TextureFormat::DXT5:
        case TextureFormat::ETC_RGB4:
        case TextureFormat::ETC2_RGB:
        case TextureFormat::ETC2_RGBA1:
        case TextureFormat::ETC2_RGBA8: out = DecodeBlocks(format, width, height, p); break;
        case TextureFormat::PVRTC_RGB2:
        case TextureFormat::PVRTC_RGBA2:
        case TextureFormat::PVRTC_RGB4:
        case TextureFormat::PVRTC_RGBA4: {
            // The Morton layout and the wrapping grid are defined here only for power-of-two
            // sides, which need not be equal.
            if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) return std::nullopt;
            const bool twoBit = format == TextureFormat::PVRTC_RGB2 || format == TextureFormat::PVRTC_RGBA2;
            const bool opaque = format == TextureFormat::PVRTC_RGB2 || format == TextureFormat::PVRTC_RGB4;
            out = DecodePvrtc(p, twoBit, opaque, width, height);
            break;
        }
    }
    return out;
}

}  // namespace platform
