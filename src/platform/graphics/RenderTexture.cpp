/*
 * Keeps a render target's RGBA8 pixels in a vector that is filled on first use and emptied by
 * Release, and lends textures out of one process-wide pool. Writers get the bytes from data(),
 * which allocates on demand, and ResolveFormat then rounds them to the format's precision.
 * GetTemporary and ReleaseTemporary flip an entry's in-use flag, while EndFrame ages the idle
 * entries and drops the old ones. An empty vector is the only mark of a texture that is not
 * created.
 */
#include "platform/graphics/RenderTexture.h"

#include "platform/graphics/FrameBuffer.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

struct PoolEntry {
    std::shared_ptr<RenderTexture> texture;
    bool inUse = false;
    // EndFrame calls since the texture was given back; stays 0 while it is in use.
    int idleFrames = 0;
};

struct PoolState {
    std::vector<PoolEntry> entries;
    std::shared_ptr<RenderTexture> active;
};

PoolState& Pool() {
    static PoolState pool;
    return pool;
}

// Formats stored the same way become equal here, so a request for ARGBHalf can be met by a pooled
// ARGB32 texture, whose format() still says ARGB32.
RenderTextureFormat Normalize(RenderTextureFormat f) {
    return f == RenderTextureFormat::Default || f == RenderTextureFormat::ARGBHalf ? RenderTextureFormat::ARGB32 : f;
}

}  // namespace

bool RenderTexture::SupportsFormat(RenderTextureFormat format) {
    switch (format) {
        case RenderTextureFormat::ARGB32:
        case RenderTextureFormat::ARGBHalf:
        case RenderTextureFormat::RGB565:
        case RenderTextureFormat::ARGB4444:
        case RenderTextureFormat::Default: return true;
        default: return false;
    }
}

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : Texture(width, height), format_(format), depth_(depth) {
    if (!SupportsFormat(format))
        throw GraphicsError("Unsupported render texture format " + std::to_string(static_cast<int32_t>(format)));
}

void RenderTexture::Create() {
    // Existing pixels are kept, so a repeated call does not wipe a drawn target, and a destroyed
    // texture stays empty.
    if (destroyed_ || !pixels_.empty()) return;
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
}

void RenderTexture::Release() {
    pixels_.clear();
    // clear() alone keeps the vector's capacity, so giving the memory back is a separate request.
    pixels_.shrink_to_fit();
}

bool RenderTexture::Destroy() {
    Release();
    destroyed_ = true;
    return true;
}

void RenderTexture::Resize(int width, int height) {
    if (width < 1 || height < 1 || width > Texture2D::kMaxSize || height > Texture2D::kMaxSize)
        throw GraphicsError("Invalid texture size " + std::to_string(width) + "x" + std::to_string(height));
    // Read before Release empties the store. The new size has to be in place before Create, which
    // allocates from it.
    bool created = IsCreated();
    Release();
    width_ = width;
    height_ = height;
    if (created) Create();
}

uint8_t* RenderTexture::data() {
    if (destroyed_) return nullptr;
    Create();
    return pixels_.data();
}

Color32 RenderTexture::GetPixel(int x, int y) const {
    if (pixels_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void RenderTexture::Clear(Color color) {
    uint8_t* p = data();
    if (!p) return;
    Color32 c = ToColor32(color);
    const uint8_t pixel[4] = {c.r, c.g, c.b, c.a};
    FrameBuffer::FillPixels(p, static_cast<size_t>(width_) * height_, pixel);
    // The fill is reduced like a draw: on an RGB565 target, clearing with alpha 0 reads back as
    // alpha 255.
    ResolveFormat();
}

namespace {

// A channel reduced to `bits` and widened back, for every byte value.
struct Reduction {
    uint8_t to[256];
    // Both divisions round to nearest. With 4 bits, 100 becomes (100 * 15 + 127) / 255 = 6 and
    // widens to (6 * 255 + 7) / 15 = 102. 102 maps to itself, so resolving the same pixels again
    // does not make them drift.
    explicit Reduction(unsigned bits) {
        unsigned maxValue = (1u << bits) - 1;
        for (unsigned v = 0; v < 256; ++v) {
            unsigned q = (v * maxValue + 127) / 255;
            to[v] = static_cast<uint8_t>((q * 255 + maxValue / 2) / maxValue);
        }
    }
};

}  // namespace

void RenderTexture::ResolveFormat() {
    if (pixels_.empty()) return;
    static const Reduction four(4), five(5), six(6);
    switch (Normalize(format_)) {
        case RenderTextureFormat::RGB565:
            for (size_t i = 0; i < pixels_.size(); i += 4) {
                pixels_[i] = five.to[pixels_[i]];
                pixels_[i + 1] = six.to[pixels_[i + 1]];
                pixels_[i + 2] = five.to[pixels_[i + 2]];
                // The format has no alpha bits, so its pixels are stored opaque whatever was
                // blended into them.
                pixels_[i + 3] = 255;
            }
            break;
        case RenderTextureFormat::ARGB4444:
            for (uint8_t& v : pixels_) v = four.to[v];
            break;
        default: break;
    }
}

bool RenderTexture::GetView(TextureView& view) const {
    if (destroyed_) return false;
    // A target never drawn into samples as transparent black, like a freshly created one.
    if (pixels_.empty()) const_cast<RenderTexture*>(this)->Create();
    FillSampler(view);
    view.levelCount = 1;
    // The view points straight into pixels_, so it must not be used after Release, Resize or
    // Destroy.
    view.levels[0] = {pixels_.data(), width_, height_};
    return true;
}

const std::shared_ptr<RenderTexture>& RenderTexture::active() { return Pool().active; }
void RenderTexture::SetActive(std::shared_ptr<RenderTexture> target) { Pool().active = std::move(target); }

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth, RenderTextureFormat format) {
    auto& pool = Pool();
    for (auto& e : pool.entries) {
        const RenderTexture& t = *e.texture;
        if (!e.inUse && !t.IsDestroyed() && t.width() == width && t.height() == height && t.depth() == depth &&
            Normalize(t.format()) == Normalize(format)) {
            e.inUse = true;
            e.idleFrames = 0;
            return e.texture;
        }
    }
    auto texture = Create(width, height, depth, format);
    texture->SetName("TempBuffer " + std::to_string(width) + "x" + std::to_string(height));
    // Added only once construction has succeeded, so an unsupported format throws and leaves the
    // pool as it was.
    pool.entries.push_back({texture, true, 0});
    return texture;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) return;
    for (auto& e : Pool().entries)
        if (e.texture == texture) {
            // The pool keeps its reference and the pixels stay allocated, ready for the next
            // matching request.
            e.inUse = false;
            e.idleFrames = 0;
            return;
        }
}

void RenderTexture::EndFrame() {
    auto& entries = Pool().entries;
    for (auto& e : entries)
        if (!e.inUse) ++e.idleFrames;
    // Ageing comes first: with kPoolFrames at 15, a texture survives 15 calls after its release
    // and goes on the 16th. Destroyed textures leave even while in use. Erasing drops only the
    // pool's reference, so other holders keep theirs.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const PoolEntry& e) {
                                     return (!e.inUse && e.idleFrames > kPoolFrames) || e.texture->IsDestroyed();
                                 }),
                  entries.end());
}

size_t RenderTexture::TemporaryCount() { return Pool().entries.size(); }

size_t RenderTexture::TemporaryInUseCount() {
    size_t n = 0;
    for (const auto& e : Pool().entries) n += e.inUse ? 1 : 0;
    return n;
}

void RenderTexture::ResetForTests() {
    Pool().entries.clear();
    Pool().active.reset();
}

}  // namespace platform
