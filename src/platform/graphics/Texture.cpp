/*
 * Stores texture pixels in two buffers: cpu_ holds bytes in the texture's own format, gpu_ holds
 * the RGBA8 levels that GetView hands to sampling. Pixel writes convert from RGBA8 into cpu_ and
 * stay invisible to drawing until Apply calls Upload. For RGBA32 the upload merely shares the
 * buffer, so pixel writers must get their bytes through MutableCpu, which copies a shared buffer
 * first. Level offsets are computed on demand from size, format and level count, so those three
 * must be set before a buffer is sized or addressed.
 */
#include "platform/graphics/Texture.h"

#include <atomic>
#include <cstring>
#include <span>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Sampler.h"
#include "platform/graphics/TextureCodecs.h"

namespace platform {

namespace {

// Atomic, so textures created on different threads still get distinct ids; the first one is 1.
std::atomic<uint64_t> nextTextureId{1};

// 255 / 15 is 17, so 0 stays 0 and 15 becomes exactly 255.
uint8_t Expand4(unsigned v) { return static_cast<uint8_t>(v * 17); }
// The top bits are repeated in the low ones so that the full range is reached: 31 gives 248 | 7 =
// 255, where a plain shift would stop at 248.
uint8_t Expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t Expand6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }
// Scales 0..255 to 0..maxValue, rounding to the nearest step. With maxValue 31, 128 gives (3968 +
// 127) / 255 = 16, which Expand5 turns back into 132, so a round trip is close but not exact.
unsigned Reduce(uint8_t v, unsigned maxValue) { return (v * maxValue + 127) / 255; }

// Counts levels down to 1x1, each side halving with a floor of 1: 8x2, 4x1, 2x1, 1x1 makes four.
int LevelCountFor(int width, int height) {
    int levels = 1;
    while (width > 1 || height > 1) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        ++levels;
    }
    return levels;
}

// A block-compressed level that cannot be decoded (cut short, a PVRTC level that is not a power of two a
// side) draws as this one colour.
constexpr Color32 kCompressedPlaceholder{128, 128, 128, 255};

// Block-compressed formats (DXT, PVRTC, ETC) are decoded to RGBA8 once, when uploaded, for sampling.
void DecodeCompressedLevelForSampling(TextureFormat format, const uint8_t* data, size_t size, int width,
                                      int height, uint8_t* rgba) {
    // rgba must have room for width * height * 4 bytes, which either path below fills completely.
    size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    // A result of the wrong length counts as a failure too, so the copy can't run past the decoded
    // data.
    if (auto decoded = TextureCodecs::DecodeToRgba8(format, width, height, std::span<const uint8_t>(data, size));
        decoded && decoded->size() == n * 4) {
        std::memcpy(rgba, decoded->data(), n * 4);
        return;
    }
    for (size_t i = 0; i < n; ++i) std::memcpy(rgba + i * 4, &kCompressedPlaceholder, 4);
}

}  // namespace

// A 1x1 level is exactly one pixel for uncompressed formats. Blocks have no per-pixel size, hence
// the 0.
size_t BytesPerPixel(TextureFormat format) {
    if (IsBlockCompressed(format)) return 0;
    return TextureLevelSize(format, 1, 1);
}

// The source must hold n whole pixels of the format and d must have room for n * 4 bytes. An
// unhandled format, block-compressed ones included, throws before anything is written.
void DecodeUncompressed(TextureFormat format, const uint8_t* s, size_t n, uint8_t* d) {
    switch (format) {
        case TextureFormat::RGBA32: std::memcpy(d, s, n * 4); return;
        case TextureFormat::Alpha8:
            for (size_t i = 0; i < n; ++i, d += 4) d[0] = d[1] = d[2] = 255, d[3] = s[i];
            return;
        case TextureFormat::RGB24:
            for (size_t i = 0; i < n; ++i, s += 3, d += 4) d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
            return;
        case TextureFormat::ARGB32:
            for (size_t i = 0; i < n; ++i, s += 4, d += 4) d[0] = s[1], d[1] = s[2], d[2] = s[3], d[3] = s[0];
            return;
        case TextureFormat::BGRA32:
            for (size_t i = 0; i < n; ++i, s += 4, d += 4) d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
            return;
        case TextureFormat::RGB565:
            for (size_t i = 0; i < n; ++i, s += 2, d += 4) {
                // The 16-bit formats are stored low byte first and assembled by hand, so the
                // result doesn't depend on the host's byte order. Bytes 00 F8 give 0xF800: red 31,
                // green 0, blue 0, read as opaque 255, 0, 0.
                unsigned w = s[0] | (s[1] << 8);
                d[0] = Expand5(w >> 11), d[1] = Expand6((w >> 5) & 63), d[2] = Expand5(w & 31), d[3] = 255;
            }
            return;
        case TextureFormat::RGBA4444:
            for (size_t i = 0; i < n; ++i, s += 2, d += 4) {
                unsigned w = s[0] | (s[1] << 8);
                d[0] = Expand4(w >> 12), d[1] = Expand4((w >> 8) & 15), d[2] = Expand4((w >> 4) & 15),
                d[3] = Expand4(w & 15);
            }
            return;
        case TextureFormat::ARGB4444:
            for (size_t i = 0; i < n; ++i, s += 2, d += 4) {
                unsigned w = s[0] | (s[1] << 8);
                d[3] = Expand4(w >> 12), d[0] = Expand4((w >> 8) & 15), d[1] = Expand4((w >> 4) & 15),
                d[2] = Expand4(w & 15);
            }
            return;
        default: throw GraphicsError(std::string("Unsupported pixel access for format ") + TextureFormatName(format));
    }
}

// The inverse of DecodeUncompressed, except for what the format can't hold: Alpha8 keeps only
// alpha, RGB24 and RGB565 drop it, and the 16-bit formats round each channel.
void EncodeUncompressed(TextureFormat format, const uint8_t* s, size_t n, uint8_t* d) {
    // Low byte first, matching how the decoder assembles its words.
    auto put16 = [](uint8_t* p, unsigned w) { p[0] = static_cast<uint8_t>(w & 0xFF), p[1] = static_cast<uint8_t>(w >> 8); };
    switch (format) {
        case TextureFormat::RGBA32: std::memcpy(d, s, n * 4); return;
        case TextureFormat::Alpha8:
            for (size_t i = 0; i < n; ++i, s += 4) d[i] = s[3];
            return;
        case TextureFormat::RGB24:
            for (size_t i = 0; i < n; ++i, s += 4, d += 3) d[0] = s[0], d[1] = s[1], d[2] = s[2];
            return;
        case TextureFormat::ARGB32:
            for (size_t i = 0; i < n; ++i, s += 4, d += 4) d[0] = s[3], d[1] = s[0], d[2] = s[1], d[3] = s[2];
            return;
        case TextureFormat::BGRA32:
            for (size_t i = 0; i < n; ++i, s += 4, d += 4) d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
            return;
        case TextureFormat::RGB565:
            for (size_t i = 0; i < n; ++i, s += 4, d += 2)
                put16(d, (Reduce(s[0], 31) << 11) | (Reduce(s[1], 63) << 5) | Reduce(s[2], 31));
            return;
        case TextureFormat::RGBA4444:
            for (size_t i = 0; i < n; ++i, s += 4, d += 2)
                put16(d, (Reduce(s[0], 15) << 12) | (Reduce(s[1], 15) << 8) | (Reduce(s[2], 15) << 4) | Reduce(s[3], 15));
            return;
        case TextureFormat::ARGB4444:
            for (size_t i = 0; i < n; ++i, s += 4, d += 2)
                put16(d, (Reduce(s[3], 15) << 12) | (Reduce(s[0], 15) << 8) | (Reduce(s[1], 15) << 4) | Reduce(s[2], 15));
            return;
        default: throw GraphicsError(std::string("Unsupported pixel access for format ") + TextureFormatName(format));
    }
}

// --- Texture ---------------------------------------------------------------------------------------------

Texture::Texture(int width, int height) : width_(width), height_(height), id_(nextTextureId++) {
    // This runs before the derived constructor sizes its buffers, so no allocation is attempted
    // for a refused size.
    if (width < 1 || height < 1 || width > Texture2D::kMaxSize || height > Texture2D::kMaxSize)
        throw GraphicsError("Invalid texture size " + std::to_string(width) + "x" + std::to_string(height));
}

// The base only sets the flag; a class that owns pixels has to override this to release them.
bool Texture::Destroy() {
    if (IsBuiltin()) return false;
    destroyed_ = true;
    return true;
}

// Fills only wrap and filter; the levels are left to the caller.
void Texture::FillSampler(TextureView& view) const {
    view.wrapU = wrapU_;
    view.wrapV = wrapV_;
    view.filter = filter_;
}

// --- Texture2D -------------------------------------------------------------------------------------------

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Texture(width, height), format_(format), mipCount_(mipChain ? LevelCountFor(width, height) : 1) {
    // Checked before RawDataSize asks for the size of a level. The bound is the last accepted
    // value, so a format numbered after ETC2_RGBA8 needs it raised.
    if (static_cast<int32_t>(format) < 0 || static_cast<int32_t>(format) > static_cast<int32_t>(TextureFormat::ETC2_RGBA8))
        throw GraphicsError("Unknown texture format " + std::to_string(static_cast<int32_t>(format)));
    // Keeps GetView inside the fixed levels array. The largest allowed side, 16384, needs 15
    // levels, so the cap of 16 cuts nothing at present.
    mipCount_ = std::min(mipCount_, TextureView::kMaxLevels);
    cpu_ = std::make_shared<std::vector<uint8_t>>(RawDataSize(), 0);
    // A new texture can be sampled at once, without a first Apply.
    Upload();
}

// cpu_ stays empty, which is what makes built-ins unreadable: pixel access throws, while
// LoadRawTextureData and Reinitialize return false. The pixels go straight to gpu_, since Upload
// would need a CPU copy.
Texture2D::Texture2D(Builtin, Color32 color) : Texture(4, 4), format_(TextureFormat::RGBA32), mipCount_(1) {
    builtin_ = true;
    auto pixels = std::make_shared<std::vector<uint8_t>>(4 * 4 * 4);
    for (int i = 0; i < 16; ++i) std::memcpy(pixels->data() + i * 4, &color, 4);
    gpu_ = pixels;
}

namespace {
// The factory is passed as a pointer because it is private to Texture2D; only the member functions
// below can name it.
std::shared_ptr<Texture2D> MakeBuiltin(const char* name, Color32 color, std::shared_ptr<Texture2D> (*make)(Color32)) {
    auto tex = make(color);
    tex->SetName(name);
    return tex;
}
}  // namespace

std::shared_ptr<Texture2D> Texture2D::MakeBuiltinTexture(Color32 color) {
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<Texture2D>(new Texture2D(Builtin{}, color));
}

const std::shared_ptr<Texture2D>& Texture2D::whiteTexture() {
    // Built once, on first use, and shared by all callers, so a wrap or filter change made on it
    // shows everywhere.
    static const auto t = MakeBuiltin("white", {255, 255, 255, 255}, &MakeBuiltinTexture);
    return t;
}

const std::shared_ptr<Texture2D>& Texture2D::blackTexture() {
    static const auto t = MakeBuiltin("black", {0, 0, 0, 255}, &MakeBuiltinTexture);
    return t;
}

const std::shared_ptr<Texture2D>& Texture2D::grayTexture() {
    static const auto t = MakeBuiltin("gray", {128, 128, 128, 255}, &MakeBuiltinTexture);
    return t;
}

const std::shared_ptr<Texture2D>& Texture2D::clearTexture() {
    static const auto t = MakeBuiltin("clear", {0, 0, 0, 0}, &MakeBuiltinTexture);
    return t;
}

// Both buffers must be released: for RGBA32 they may be the same one, and dropping a single
// reference would free nothing. Pointers in a TextureView filled earlier are not kept alive.
bool Texture2D::Destroy() {
    if (builtin_) return false;
    destroyed_ = true;
    cpu_.reset();
    gpu_.reset();
    return true;
}

// A side stops at 1 while the other goes on shrinking: level 2 of an 8x2 texture is 2x1.
int Texture2D::LevelWidth(int level) const { return std::max(1, width_ >> level); }
int Texture2D::LevelHeight(int level) const { return std::max(1, height_ >> level); }

// Sums the sizes of all larger levels. For a 4x4 RGBA32 texture level 2 starts at 64 + 16 = 80.
// Passing mipCount_ gives the end of the last level, which RawDataSize relies on.
size_t Texture2D::LevelOffset(int level) const {
    size_t offset = 0;
    for (int i = 0; i < level; ++i) offset += TextureLevelSize(format_, LevelWidth(i), LevelHeight(i));
    return offset;
}

size_t Texture2D::RawDataSize() const { return LevelOffset(mipCount_); }

void Texture2D::RequireReadable(const char* what) const {
    // Tested first because Destroy also empties cpu_, and the message would otherwise say only
    // that the texture is not readable.
    if (destroyed_) throw GraphicsError(std::string(what) + ": texture '" + name() + "' was destroyed");
    if (!cpu_) throw GraphicsError(std::string(what) + ": texture '" + name() + "' is not readable");
}

void Texture2D::RequireUncompressed(const char* what) const {
    if (IsBlockCompressed(format_))
        throw GraphicsError(std::string(what) + ": unsupported for format " + TextureFormatName(format_));
}

// Copy on write: after an RGBA32 upload both pointers name one buffer, and writing to it would
// change what drawing samples before Apply. Needs a non-null cpu_, so callers check readability
// first. The reference is good only until cpu_ is next replaced or dropped.
std::vector<uint8_t>& Texture2D::MutableCpu() {
    if (cpu_.use_count() > 1 || static_cast<const void*>(cpu_.get()) == static_cast<const void*>(gpu_.get()))
        cpu_ = std::make_shared<std::vector<uint8_t>>(*cpu_);
    return *cpu_;
}

bool Texture2D::LoadRawTextureData(const uint8_t* data, size_t size) {
    if (destroyed_ || !cpu_ || size < RawDataSize() || (data == nullptr && RawDataSize() > 0)) return false;
    // A fresh buffer is built instead of overwriting the old one, which may still be shared with
    // gpu_. Drawing keeps the previous pixels until Apply.
    cpu_ = std::make_shared<std::vector<uint8_t>>(data, data + RawDataSize());
    return true;
}

std::vector<uint8_t> Texture2D::GetRawTextureData() const {
    RequireReadable("GetRawTextureData");
    return *cpu_;
}

std::vector<Color32> Texture2D::GetPixels32(int level) const {
    RequireReadable("GetPixels32");
    RequireUncompressed("GetPixels32");
    // Checked before the level sizes are taken, since shifting by a negative level is undefined.
    if (level < 0 || level >= mipCount_) throw GraphicsError("GetPixels32: no mip level " + std::to_string(level));
    size_t n = static_cast<size_t>(LevelWidth(level)) * static_cast<size_t>(LevelHeight(level));
    std::vector<uint8_t> rgba(n * 4);
    DecodeUncompressed(format_, cpu_->data() + LevelOffset(level), n, rgba.data());
    std::vector<Color32> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = {rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]};
    return out;
}

void Texture2D::SetPixels32(const std::vector<Color32>& pixels, int level) {
    if (level < 0 || level >= mipCount_) throw GraphicsError("SetPixels32: no mip level " + std::to_string(level));
    SetPixels32(0, 0, LevelWidth(level), LevelHeight(level), pixels, level);
}

// Every check comes before MutableCpu, so a rejected call changes no pixel and makes no copy. The
// pixels are in rows of bw, bottom row first, and must match the block exactly.
void Texture2D::SetPixels32(int x, int y, int bw, int bh, const std::vector<Color32>& pixels, int level) {
    RequireReadable("SetPixels32");
    RequireUncompressed("SetPixels32");
    if (level < 0 || level >= mipCount_) throw GraphicsError("SetPixels32: no mip level " + std::to_string(level));
    int lw = LevelWidth(level), lh = LevelHeight(level);
    if (bw < 0 || bh < 0 || x < 0 || y < 0 || x + bw > lw || y + bh > lh)
        throw GraphicsError("SetPixels32: block outside the texture");
    if (pixels.size() != static_cast<size_t>(bw) * static_cast<size_t>(bh))
        throw GraphicsError("SetPixels32: " + std::to_string(pixels.size()) + " pixels for a block of " +
                            std::to_string(bw) + "x" + std::to_string(bh));
    auto& raw = MutableCpu();
    size_t bpp = BytesPerPixel(format_);
    uint8_t* base = raw.data() + LevelOffset(level);
    // Each row is packed as RGBA8, then encoded in one call. It lands at ((y + j) * lw + x) * bpp:
    // in an RGB24 level 8 wide, a block at (2, 1) starts at byte (8 + 2) * 3 = 30.
    std::vector<uint8_t> row(static_cast<size_t>(bw) * 4);
    for (int j = 0; j < bh; ++j) {
        for (int i = 0; i < bw; ++i) std::memcpy(&row[static_cast<size_t>(i) * 4], &pixels[static_cast<size_t>(j) * bw + i], 4);
        EncodeUncompressed(format_, row.data(), static_cast<size_t>(bw),
                           base + (static_cast<size_t>(y + j) * lw + x) * bpp);
    }
}

std::vector<Color> Texture2D::GetPixels(int level) const {
    auto p32 = GetPixels32(level);
    std::vector<Color> out(p32.size());
    for (size_t i = 0; i < p32.size(); ++i) out[i] = ToColor(p32[i]);
    return out;
}

// Colours are reduced to Color32 before they are stored. The size and level checks are those of
// SetPixels32, which gets a vector of the same length.
void Texture2D::SetPixels(const std::vector<Color>& pixels, int level) {
    std::vector<Color32> p32(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) p32[i] = ToColor32(pixels[i]);
    SetPixels32(p32, level);
}

Color Texture2D::GetPixel(int x, int y, int level) const {
    RequireReadable("GetPixel");
    RequireUncompressed("GetPixel");
    if (level < 0 || level >= mipCount_) throw GraphicsError("GetPixel: no mip level " + std::to_string(level));
    int lw = LevelWidth(level), lh = LevelHeight(level);
    // Coordinates outside the level read the nearest edge pixel, whatever the wrap mode;
    // GetPixelBilinear wraps its own before calling.
    x = std::clamp(x, 0, lw - 1);
    y = std::clamp(y, 0, lh - 1);
    size_t bpp = BytesPerPixel(format_);
    uint8_t rgba[4];
    DecodeUncompressed(format_, cpu_->data() + LevelOffset(level) + (static_cast<size_t>(y) * lw + x) * bpp, 1, rgba);
    return ToColor(Color32{rgba[0], rgba[1], rgba[2], rgba[3]});
}

void Texture2D::SetPixel(int x, int y, Color color, int level) {
    RequireReadable("SetPixel");
    RequireUncompressed("SetPixel");
    if (level < 0 || level >= mipCount_) throw GraphicsError("SetPixel: no mip level " + std::to_string(level));
    int lw = LevelWidth(level), lh = LevelHeight(level);
    // Only coordinates are forgiven: an unreadable texture, a block-compressed format or a bad
    // level has already thrown. Returning here also avoids a needless buffer copy.
    if (x < 0 || y < 0 || x >= lw || y >= lh) return;
    Color32 c = ToColor32(color);
    uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
    size_t bpp = BytesPerPixel(format_);
    EncodeUncompressed(format_, rgba, 1, MutableCpu().data() + LevelOffset(level) + (static_cast<size_t>(y) * lw + x) * bpp);
}

Color Texture2D::GetPixelBilinear(float u, float v, int level) const {
    RequireReadable("GetPixelBilinear");
    int lw = LevelWidth(level), lh = LevelHeight(level);
    // Texel centres lie at half positions. In a level 4 wide, u = 0.5 gives 1.5, an even mix of
    // texels 1 and 2.
    float fx = u * static_cast<float>(lw) - 0.5f, fy = v * static_cast<float>(lh) - 0.5f;
    // Floor, not truncation: u = 0 gives -0.5, which must become texel -1 with weight 0.5 so that
    // the wrap mode picks the neighbour across the edge.
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    auto at = [&](int x, int y) {
        return GetPixel(WrapTexel(x, lw, wrapModeU()), WrapTexel(y, lh, wrapModeV()), level);
    };
    Color c00 = at(x0, y0), c10 = at(x0 + 1, y0), c01 = at(x0, y0 + 1), c11 = at(x0 + 1, y0 + 1);
    auto mix = [](Color a, Color b, float t) { return a * (1 - t) + b * t; };
    return mix(mix(c00, c10, tx), mix(c01, c11, tx), ty);
}

// Writes the CPU copy only; lower levels and the drawn pixels follow with Apply.
void Texture2D::Fill(Color32 color) {
    std::vector<Color32> pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_), color);
    SetPixels32(pixels, 0);
}

// Block-compressed textures skip the rebuild and upload their lower levels as they were loaded.
void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
    RequireReadable("Apply");
    if (updateMipmaps && mipCount_ > 1 && !IsBlockCompressed(format_)) {
        auto& raw = MutableCpu();
        std::vector<uint8_t> src, dst;
        // Each level is made from the one just above it, so the order must run from large to
        // small. Reading back the encoded bytes means low-precision formats round again at each
        // step.
        for (int level = 1; level < mipCount_; ++level) {
            int sw = LevelWidth(level - 1), sh = LevelHeight(level - 1);
            int dw = LevelWidth(level), dh = LevelHeight(level);
            src.resize(static_cast<size_t>(sw) * sh * 4);
            dst.resize(static_cast<size_t>(dw) * dh * 4);
            DecodeUncompressed(format_, raw.data() + LevelOffset(level - 1), static_cast<size_t>(sw) * sh, src.data());
            for (int y = 0; y < dh; ++y)
                for (int x = 0; x < dw; ++x)
                    for (int c = 0; c < 4; ++c) {
                        // The clamps matter when a side is already 1: both indices become 0 and
                        // the same texel counts twice. An odd side loses its last column or row: 5
                        // wide becomes 2 wide, built from columns 0 to 3.
                        int x0 = std::min(2 * x, sw - 1), x1 = std::min(2 * x + 1, sw - 1);
                        int y0 = std::min(2 * y, sh - 1), y1 = std::min(2 * y + 1, sh - 1);
                        unsigned sum = src[(static_cast<size_t>(y0) * sw + x0) * 4 + c] +
                                       src[(static_cast<size_t>(y0) * sw + x1) * 4 + c] +
                                       src[(static_cast<size_t>(y1) * sw + x0) * 4 + c] +
                                       src[(static_cast<size_t>(y1) * sw + x1) * 4 + c];
                        // Adding 2 rounds to nearest: 10, 10, 11 and 11 sum to 42, giving 44 / 4 =
                        // 11.
                        dst[(static_cast<size_t>(y) * dw + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
                    }
            EncodeUncompressed(format_, dst.data(), static_cast<size_t>(dw) * dh, raw.data() + LevelOffset(level));
        }
    }
    Upload();
    // Must follow Upload, which reads cpu_. For RGBA32 the shared buffer lives on through gpu_. A
    // later Apply throws, as the texture is no longer readable.
    if (makeNoLongerReadable) cpu_.reset();
}

// Needs a non-null cpu_. Replaces all levels at once, whichever of them changed.
void Texture2D::Upload() {
    if (format_ == TextureFormat::RGBA32) {
        gpu_ = cpu_;  // shared until the next write
        return;
    }
    auto rgba = std::make_shared<std::vector<uint8_t>>();
    size_t total = 0;
    // The uploaded copy is always four bytes a pixel, levels packed from the largest, so its
    // offsets differ from LevelOffset: an RGB565 4x4 level takes 32 bytes in cpu_ but 64 here.
    // GetView walks the same layout, and the two must change together.
    for (int i = 0; i < mipCount_; ++i) total += static_cast<size_t>(LevelWidth(i)) * LevelHeight(i) * 4;
    rgba->resize(total);
    size_t out = 0;
    for (int i = 0; i < mipCount_; ++i) {
        int w = LevelWidth(i), h = LevelHeight(i);
        size_t n = static_cast<size_t>(w) * h;
        const uint8_t* src = cpu_->data() + LevelOffset(i);
        if (IsBlockCompressed(format_))
            DecodeCompressedLevelForSampling(format_, src, TextureLevelSize(format_, w, h), w, h, rgba->data() + out);
        else
            DecodeUncompressed(format_, src, n, rgba->data() + out);
        out += n * 4;
    }
    // Assigned only after every level is converted, so an exception on the way leaves the previous
    // upload in place.
    gpu_ = rgba;
}

bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
    // Refusals come before any member changes, so after this or the size check the old contents
    // are intact.
    if (destroyed_ || !cpu_) return false;
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize) return false;
    width_ = width;
    height_ = height;
    format_ = format;
    mipCount_ = std::min(mipChain ? LevelCountFor(width, height) : 1, TextureView::kMaxLevels);
    // RawDataSize reads the size, format and level count, so all of them must already be set.
    // Wrap, filter and name survive.
    cpu_ = std::make_shared<std::vector<uint8_t>>(RawDataSize(), 0);
    Upload();
    return true;
}

void Texture2D::ReadPixels(RectInt source, int destX, int destY, bool recalculateMipMaps) {
    RequireReadable("ReadPixels");
    if (format_ != TextureFormat::RGBA32 && format_ != TextureFormat::RGB24 && format_ != TextureFormat::ARGB32)
        throw GraphicsError(std::string("ReadPixels: unsupported texture format ") + TextureFormatName(format_));
    std::shared_ptr<RenderTexture> from = RenderTexture::active();
    if (!from) from = Graphics::screen();
    if (!from || from->IsDestroyed()) throw GraphicsError("ReadPixels: no render target to read");
    const uint8_t* src = from->data();
    // A target without pixel data leaves the texture as it was and is not an error.
    if (!src) return;
    auto& raw = MutableCpu();
    size_t bpp = BytesPerPixel(format_);
    // A zero or negative width or height copies nothing.
    for (int j = 0; j < source.height; ++j) {
        int sy = source.y + j, dy = destY + j;
        // Skipping, rather than shifting, keeps the rest aligned: with source.x = -2 and destX =
        // 0, the first two columns are left alone and source column 0 lands in column 2.
        if (sy < 0 || sy >= from->height() || dy < 0 || dy >= height_) continue;
        for (int i = 0; i < source.width; ++i) {
            int sx = source.x + i, dx = destX + i;
            if (sx < 0 || sx >= from->width() || dx < 0 || dx >= width_) continue;
            // The target is read as packed RGBA8. No level offset is added, since the first level
            // starts at byte 0.
            EncodeUncompressed(format_, src + (static_cast<size_t>(sy) * from->width() + sx) * 4, 1,
                               raw.data() + (static_cast<size_t>(dy) * width_ + dx) * bpp);
        }
    }
    (void)recalculateMipMaps;  // lower levels are rebuilt by the next Apply with updateMipmaps
}

// Wrap and filter are read at the time of the call, so changing them needs no Apply, unlike pixel
// changes. On false the view is left untouched.
bool Texture2D::GetView(TextureView& view) const {
    if (destroyed_ || !gpu_) return false;
    FillSampler(view);
    view.levelCount = mipCount_;
    size_t offset = 0;
    for (int i = 0; i < mipCount_; ++i) {
        int w = LevelWidth(i), h = LevelHeight(i);
        view.levels[i] = {gpu_->data() + offset, w, h};
        // Four bytes a pixel whatever format_ is, because gpu_ holds RGBA8; LevelOffset would be
        // wrong here for other formats.
        offset += static_cast<size_t>(w) * h * 4;
    }
    return true;
}

}  // namespace platform
