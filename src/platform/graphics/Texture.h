#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/math/GraphicsMath.h"
#include "platform/graphics/TextureFormat.h"

namespace platform {

// Raised for caller errors of the drawing layer (bad sizes, unreadable textures, unknown formats).
class GraphicsError : public std::runtime_error {
public:
    explicit GraphicsError(const std::string& message) : std::runtime_error(message) {}
};

enum class FilterMode : int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode : int32_t { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

// One level of a texture as the renderer samples it: RGBA8 bytes, bottom row first, rows packed.
struct TextureLevelView {
    const uint8_t* rgba = nullptr;
    int width = 0;
    int height = 0;
};

// What a draw needs to sample a texture. Valid until the texture is changed, uploaded or destroyed, which
// cannot happen while a draw runs (drawing is synchronous on the main thread).
struct TextureView {
    static constexpr int kMaxLevels = 16;
    TextureLevelView levels[kMaxLevels];
    int levelCount = 0;
    TextureWrapMode wrapU = TextureWrapMode::Repeat;
    TextureWrapMode wrapV = TextureWrapMode::Repeat;
    FilterMode filter = FilterMode::Bilinear;
};

// Base of everything a material can sample: 2D textures and render textures. Shared by reference
// (std::shared_ptr); Destroy frees the pixels at once and the texture then reads as destroyed, so
// materials that still hold it sample their property's default instead.
class Texture {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    Vector2 texelSize() const { return {1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_)}; }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    TextureWrapMode wrapMode() const { return wrapU_; }
    TextureWrapMode wrapModeU() const { return wrapU_; }
    TextureWrapMode wrapModeV() const { return wrapV_; }
    void SetWrapMode(TextureWrapMode mode) { wrapU_ = wrapV_ = mode; }
    void SetWrapModeU(TextureWrapMode mode) { wrapU_ = mode; }
    void SetWrapModeV(TextureWrapMode mode) { wrapV_ = mode; }
    FilterMode filterMode() const { return filter_; }
    void SetFilterMode(FilterMode mode) { filter_ = mode; }

    bool IsDestroyed() const { return destroyed_; }
    // Frees the pixels; false (and nothing happens) for the built-in textures.
    virtual bool Destroy();
    virtual bool IsBuiltin() const { return false; }

    // The pixels to sample, or false when there are none (destroyed, not created).
    virtual bool GetView(TextureView& view) const = 0;

    // A process-wide serial number, for tests and logs.
    uint64_t instanceId() const { return id_; }

protected:
    Texture(int width, int height);
    void FillSampler(TextureView& view) const;

    int width_;
    int height_;
    bool destroyed_ = false;

private:
    std::string name_;
    TextureWrapMode wrapU_ = TextureWrapMode::Repeat;
    TextureWrapMode wrapV_ = TextureWrapMode::Repeat;
    FilterMode filter_ = FilterMode::Bilinear;
    uint64_t id_;
};

// A 2D texture with a CPU copy (while readable) and an uploaded copy that drawing samples. Writes change
// the CPU copy; Apply uploads it. Raw data is bottom row first, rows packed, levels from the largest.
class Texture2D : public Texture {
public:
    static constexpr int kMaxSize = 16384;

    // Throws GraphicsError for a size outside 1..kMaxSize. The pixels start as transparent black, uploaded.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);
    static std::shared_ptr<Texture2D> Create(int width, int height, TextureFormat format = TextureFormat::RGBA32,
                                             bool mipChain = false) {
        return std::make_shared<Texture2D>(width, height, format, mipChain);
    }

    // The engine's built-in 4x4 textures: opaque white, opaque black. Never destroyed, not readable.
    static const std::shared_ptr<Texture2D>& whiteTexture();
    static const std::shared_ptr<Texture2D>& blackTexture();
    // Further built-ins that shader property defaults name: mid grey, transparent black.
    static const std::shared_ptr<Texture2D>& grayTexture();
    static const std::shared_ptr<Texture2D>& clearTexture();

    TextureFormat format() const { return format_; }
    int mipmapCount() const { return mipCount_; }
    bool isReadable() const { return cpu_ != nullptr; }
    bool IsBuiltin() const override { return builtin_; }
    bool Destroy() override;

    // Sizes and byte offsets of the levels in the raw data.
    int LevelWidth(int level) const;
    int LevelHeight(int level) const;
    size_t LevelOffset(int level) const;
    size_t RawDataSize() const;  // all levels

    // Replaces the CPU copy with raw data in the texture's format. Data longer than RawDataSize is accepted
    // and the excess ignored; shorter data, an unreadable texture or a destroyed one give false.
    bool LoadRawTextureData(const uint8_t* data, size_t size);
    bool LoadRawTextureData(const std::vector<uint8_t>& data) { return LoadRawTextureData(data.data(), data.size()); }
    // A copy of the CPU raw data. Throws when not readable.
    std::vector<uint8_t> GetRawTextureData() const;

    // Pixel access on uncompressed formats (converted to and from the format). Throws GraphicsError when
    // the texture is not readable, the format is block-compressed or a size does not match.
    std::vector<Color32> GetPixels32(int level = 0) const;
    void SetPixels32(const std::vector<Color32>& pixels, int level = 0);
    void SetPixels32(int x, int y, int blockWidth, int blockHeight, const std::vector<Color32>& pixels, int level = 0);
    std::vector<Color> GetPixels(int level = 0) const;
    void SetPixels(const std::vector<Color>& pixels, int level = 0);
    Color GetPixel(int x, int y, int level = 0) const;  // clamped to the edge
    void SetPixel(int x, int y, Color color, int level = 0);  // outside: ignored
    Color GetPixelBilinear(float u, float v, int level = 0) const;  // with the texture's wrap mode
    // Fills the whole first level with one colour.
    void Fill(Color32 color);

    // Uploads the CPU copy for drawing. With updateMipmaps, levels below the first are rebuilt from it
    // (2x2 box filter) for uncompressed formats. makeNoLongerReadable drops the CPU copy.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

    // Changes size and format, dropping the contents (transparent black, uploaded). False when not readable.
    bool Reinitialize(int width, int height, TextureFormat format, bool mipChain);

    // Copies pixels from the active render target (RenderTexture::active(), or the screen when none) into
    // the CPU copy at (destX, destY) of the first level; parts outside either side are skipped. RGBA32,
    // RGB24 and ARGB32 textures only. Apply afterwards to draw them.
    void ReadPixels(RectInt source, int destX, int destY, bool recalculateMipMaps = true);

    bool GetView(TextureView& view) const override;

private:
    struct Builtin {};
    Texture2D(Builtin, Color32 color);
    static std::shared_ptr<Texture2D> MakeBuiltinTexture(Color32 color);

    void RequireReadable(const char* what) const;
    void RequireUncompressed(const char* what) const;
    std::vector<uint8_t>& MutableCpu();  // detaches the CPU copy from the uploaded one first
    void Upload();

    TextureFormat format_;
    int mipCount_;
    bool builtin_ = false;
    // The two copies share one buffer until a write (RGBA32 textures only; other formats upload a
    // conversion to RGBA8).
    std::shared_ptr<std::vector<uint8_t>> cpu_;
    std::shared_ptr<const std::vector<uint8_t>> gpu_;
};

// Pixel conversions between a format's bytes and RGBA8. Uncompressed formats only: Alpha8 reads as white
// with its alpha, RGB24 and RGB565 as opaque.
void DecodeUncompressed(TextureFormat format, const uint8_t* src, size_t pixelCount, uint8_t* rgba);
void EncodeUncompressed(TextureFormat format, const uint8_t* rgba, size_t pixelCount, uint8_t* dst);
size_t BytesPerPixel(TextureFormat format);  // 0 for block-compressed formats

}  // namespace platform
