/*
 * Fetches an image's bytes through a ResourceProvider, picks a decoder by their signature and
 * uploads the result as a texture, shrinking it if a size limiter asks for that. The static
 * functions do this work and leave the texture to their caller; the member Load and Release wrap
 * them for a resource set and keep the texture in `asset`. Failures end as an empty texture
 * pointer, so a waiting batch still gets its report.
 */
#include "storage/resources/TextureLoader.h"

#include <algorithm>
#include <exception>

#include "image/BmpDecoder.h"
#include "image/DdsDecoder.h"
#include "image/HeicDecoder.h"
#include "image/KtxDecoder.h"
#include "image/TgaDecoder.h"
#include "image/WebPDecoder.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/services/Log.h"
#include "platform/graphics/RenderTexture.h"

namespace player {

TextureLoader::SizeLimiter TextureLoader::sizeLimiter;

namespace {

// Gives nothing when the pixel data is refused or the graphics layer throws a GraphicsError; other
// exceptions pass through to the catch in Load.
TextureLoader::TexturePtr MakeTexture(const DecodedTexture& d) {
    try {
        auto texture = platform::Texture2D::Create(d.width, d.height, d.format, d.mipCount > 1);
        if (!texture->LoadRawTextureData(d.data)) return nullptr;
        // Uploaded as it stands: the mip levels come from the file; the CPU copy is not kept.
        texture->Apply(false, true);
        return texture;
    } catch (const platform::GraphicsError& e) {
        platform::Log::Warning(std::string("Unable to make a texture: ") + e.what());
        return nullptr;
    }
}

}  // namespace

TextureLoader::TexturePtr TextureLoader::DecodeWithEngine(const platform::Bytes& data) {
    auto image = platform::ImageDecoder::Decode(data);
    if (!image) return nullptr;
    if (image->width == 8 && image->height == 8) {
        // The engine's decoder answers an unreadable picture with an 8x8 placeholder; keep only real ones.
        int w = 0, h = 0;
        // GetResolution reads JPEG and PNG headers only, so an 8x8 result is kept just when such a
        // header says 8x8 as well. An 8x8 picture in another format that reaches this decoder is
        // refused.
        if (!GetResolution(data, w, h) || w != 8 || h != 8) return nullptr;
    }
    // Format and mip count stay at the defaults of DecodedTexture, which therefore have to fit the
    // pixels ImageDecoder returns.
    DecodedTexture d;
    d.width = image->width;
    d.height = image->height;
    d.data = std::move(image->pixels);
    return MakeTexture(d);
}

TextureLoader::TexturePtr TextureLoader::Decode(const std::string& name, const std::optional<platform::Bytes>& data) {
    // Data of 15 bytes or fewer counts as no image; the signature tests below see at least 16.
    if (!data || data->size() <= 15) return nullptr;
    ByteView bytes(*data);
    TexturePtr texture;
    std::optional<DecodedTexture> decoded;
    // The first matching test wins. TGA has no signature at its start, so its test belongs after
    // those of the formats that do; what matches nothing still gets a try with the engine's
    // decoder.
    if (platform::ImageDecoder::IsJpeg(bytes) || platform::ImageDecoder::IsPng(bytes)) {
        texture = DecodeWithEngine(*data);
    } else if (WebPDecoder::IsWebP(bytes)) {
        decoded = WebPDecoder::LoadWebP(bytes);
    } else if (IsHeic(bytes)) {
        decoded = DecodeHeic(bytes);
    } else if (KtxDecoder::IsKtx(bytes)) {
        decoded = KtxDecoder::LoadKtx(bytes);
    } else if (IsDds(bytes)) {
        decoded = DecodeDds(bytes, -1);
    } else if (BmpDecoder::IsBmp(bytes)) {
        decoded = BmpDecoder::LoadBmp(bytes);
    } else if (TgaDecoder::IsTga(bytes)) {
        decoded = TgaDecoder::LoadTga(bytes);
    } else {
        texture = DecodeWithEngine(*data);
    }
    if (decoded) texture = MakeTexture(*decoded);
    if (!texture) return nullptr;
    // The limiter receives the real size and edits it in place. For a 2048x1024 texture, an answer
    // of 1024x512 leads to a downscale, 4096x2048 changes nothing, and a 0 is raised to 1. One
    // smaller side is enough, and then both answered values are used.
    if (sizeLimiter) {
        int w = texture->width(), h = texture->height();
        sizeLimiter(name, w, h);
        w = std::max(w, 1);
        h = std::max(h, 1);
        if (w < texture->width() || h < texture->height()) texture = Downscale(texture, w, h);
    }
    // Named last, so that a downscaled replacement carries the name too.
    texture->SetName(name);
    return texture;
}

// Replaces the texture by a smaller copy and destroys the one passed in, so the caller must go on
// with the result only. The copy goes through a render target because MakeTexture gave up the CPU
// copy of the pixels, which leaves nothing to read from the texture directly.
TextureLoader::TexturePtr TextureLoader::Downscale(const TexturePtr& texture, int width, int height) {
    auto target = platform::RenderTexture::GetTemporary(width, height);
    platform::Graphics::Blit(texture, target);
    // Remembered and put back at the end, so that rendering in progress elsewhere keeps its
    // target.
    auto previous = platform::RenderTexture::active();
    platform::RenderTexture::SetActive(target);
    auto result = platform::Texture2D::Create(target->width(), target->height(), platform::TextureFormat::RGBA32, true);
    result->ReadPixels({0, 0, target->width(), target->height()}, 0, 0);
    result->Apply();
    platform::RenderTexture::ReleaseTemporary(target);
    platform::RenderTexture::SetActive(previous);
    texture->Destroy();
    return result;
}

void TextureLoader::Load(const std::string& name, LoadedCallback onLoaded, std::shared_ptr<ResourceProvider> source) {
    // Owns the name and the callback, since the provider may deliver the data long after this
    // function has returned.
    auto decode = [name, onLoaded = std::move(onLoaded)](std::optional<platform::Bytes> data) {
        // Whatever goes wrong while decoding is a failed load: onLoaded still runs, once.
        TexturePtr texture;
        try {
            texture = Decode(name, data);
        } catch (const std::exception& e) {
            platform::Log::Error("Unable to decode texture " + name + ": " + e.what());
        }
        // Outside the try block, so an exception thrown by the receiver isn't logged as a decoding
        // error.
        if (onLoaded) onLoaded(texture);
    };
    if (source)
        ResourceProvider::LoadData(source, name, ResourceProvider::DataCallback(decode));
    else
        ResourceProvider::LoadData(name, ResourceProvider::DataCallback(decode));
}

void TextureLoader::Release(const TexturePtr& texture) {
    if (!texture) return;
    // Built-in textures are not this loader's to free, so the request is logged and the texture
    // left alone.
    if (texture->IsBuiltin()) {
        platform::Log::Error("Tried to destroy built-in texture");
        return;
    }
    texture->Destroy();
}

bool TextureLoader::GetResolution(const platform::Bytes& data, int& width, int& height) {
    return platform::ImageDecoder::GetResolution(data, width, height);
}

// The loader must be owned by a shared_ptr, as those made by ResourceRequests are; otherwise
// weak_from_this is empty and `asset` is never filled. Only the first path counts, and an empty
// list loads the empty name.
void TextureLoader::Load(const std::vector<std::string>& paths, std::function<void()> onComplete) {
    std::weak_ptr<ResourceLoader> self = weak_from_this();
    std::string path = paths.empty() ? std::string() : paths[0];
    Load(path, [self, onComplete = std::move(onComplete)](TexturePtr texture) {
        // The asset is stored before completion is reported, because the completion may look it up
        // at once. If the loader is gone by then, the report is still made, so the batch's count
        // can reach zero.
        if (auto me = std::static_pointer_cast<TextureLoader>(self.lock())) me->asset = std::move(texture);
        if (onComplete) onComplete();
    });
}

void TextureLoader::Release() {
    Release(asset);
    // Forgetting the pointer makes a second Release harmless: the static Release ignores an empty
    // one.
    asset.reset();
}

}  // namespace player
