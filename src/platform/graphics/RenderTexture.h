#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Texture.h"

namespace platform {

// Colour formats of render targets. Pixels are kept as RGBA8; the 16-bit formats are reduced to their
// precision at the end of every draw into them, so what is read back is what such a target holds.
enum class RenderTextureFormat : int32_t {
    ARGB32 = 0,
    Depth = 1,  // not supported as a colour target
    ARGBHalf = 2,  // kept at 8 bits per channel here
    RGB565 = 4,
    ARGB4444 = 5,
    Default = 7,  // ARGB32
};

// A texture that cameras and blits draw into, and that materials can sample. Depth buffers are accepted
// and ignored: the renderer orders its draws instead of testing depth.
class RenderTexture : public Texture {
public:
    // Throws GraphicsError for a size outside 1..Texture2D::kMaxSize or an unsupported format.
    RenderTexture(int width, int height, int depth = 0, RenderTextureFormat format = RenderTextureFormat::Default);
    static std::shared_ptr<RenderTexture> Create(int width, int height, int depth = 0,
                                                 RenderTextureFormat format = RenderTextureFormat::Default) {
        return std::make_shared<RenderTexture>(width, height, depth, format);
    }

    static bool SupportsFormat(RenderTextureFormat format);

    RenderTextureFormat format() const { return format_; }
    int depth() const { return depth_; }

    // The pixel store is made on first use (Create or any draw) and freed by Release; a released texture
    // is made again, transparent black, when next used.
    void Create();
    bool IsCreated() const { return !pixels_.empty(); }
    void Release();
    bool Destroy() override;

    // Changes the size; the contents are lost. Not for a texture taken from the temporary pool.
    void Resize(int width, int height);

    // RGBA8 pixels, bottom row first; created on demand. Null once destroyed.
    uint8_t* data();
    const uint8_t* data() const { return pixels_.empty() ? nullptr : pixels_.data(); }
    Color32 GetPixel(int x, int y) const;  // (0,0,0,0) outside or when not created
    void Clear(Color color);
    // Reduces stored pixels to the format's precision (renderer, after drawing into the texture).
    void ResolveFormat();

    bool GetView(TextureView& view) const override;

    // The target that ReadPixels reads (none: the screen).
    static const std::shared_ptr<RenderTexture>& active();
    static void SetActive(std::shared_ptr<RenderTexture> target);

    // The temporary pool: a released texture of the same size, depth and format is handed out again
    // (with its old contents); one unused for kPoolFrames frames is freed.
    static constexpr int kPoolFrames = 15;
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depth = 0,
                                                       RenderTextureFormat format = RenderTextureFormat::Default);
    // Gives a temporary texture back; none, or one not from the pool, does nothing.
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    // Ages the pool by one frame (the frame loop calls it after rendering).
    static void EndFrame();
    static size_t TemporaryCount();      // in the pool, in use or not
    static size_t TemporaryInUseCount();
    static void ResetForTests();         // empties the pool, clears the active target

private:
    RenderTextureFormat format_;
    int depth_;
    std::vector<uint8_t> pixels_;
};

}  // namespace platform
