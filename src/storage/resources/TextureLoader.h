#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Texture.h"
#include "storage/resources/ResourceProvider.h"
#include "storage/resources/TypedResource.h"

namespace player {

// Turns the bytes of an image resource into a texture: the format is recognised by its first bytes and the
// matching decoder runs; JPEG, PNG and everything unrecognised go to the engine's own decoder.
class TextureLoader : public TypedResource<platform::Texture2D> {
public:
    using TexturePtr = std::shared_ptr<platform::Texture2D>;
    using LoadedCallback = std::function<void(TexturePtr texture)>;
    // May lower the size (name, in/out width, in/out height) a texture is kept at. Nothing installs it.
    using SizeLimiter = std::function<void(const std::string& name, int& width, int& height)>;
    static SizeLimiter sizeLimiter;

    // Loads `name` from `source` (none: the current provider) and calls onLoaded once with the texture or
    // nothing. The texture belongs to the caller, who frees it with the static Release.
    static void Load(const std::string& name, LoadedCallback onLoaded,
                     std::shared_ptr<ResourceProvider> source = nullptr);
    static void Release(const TexturePtr& texture);

    // The size written in a JPEG's or PNG's header.
    static bool GetResolution(const platform::Bytes& data, int& width, int& height);

    // The texture decoded from a resource's bytes, named after it, or nothing.
    static TexturePtr Decode(const std::string& name, const std::optional<platform::Bytes>& data);

    // The resource set's slot: loads paths[0] into `asset`.
    void Load(const std::vector<std::string>& paths, std::function<void()> onComplete) override;
    void Release() override;

private:
    static TexturePtr DecodeWithEngine(const platform::Bytes& data);
    static TexturePtr Downscale(const TexturePtr& texture, int width, int height);
};

}  // namespace player
