/*
 * Loads a particle effect as a chain: bundle text, atlas text, then the texture that the atlas
 * names. Each callback captures the results so far, and a failure at any step ends the chain with
 * a null effect. The second Load form wraps the first and stores the result in the loader.
 */
#include "scene/nodes/ParticlesLoader.h"

#include "storage/resources/ResourceProvider.h"
#include "storage/resources/TextureLoader.h"

namespace player {

// With the atlas "fx/fire.json", "fire.png" becomes "fx/fire.png", while "img/fire.png" already
// has a slash and stays as it is.
std::string ParticlesLoader::ImagePath(const std::string& atlasPath, const std::string& image) {
    if (image.find('/') != std::string::npos) return image;
    const size_t slash = atlasPath.find_last_of('/');
    return slash == std::string::npos ? image : atlasPath.substr(0, slash + 1) + image;
}

void ParticlesLoader::Load(const std::vector<std::string>& paths, LoadedCallback onLoaded) {
    auto finish = [onLoaded = std::move(onLoaded)](std::shared_ptr<ParticleEffect> effect) {
        if (onLoaded) onLoaded(std::move(effect));
    };
    if (paths.size() < 2 || paths[0].empty() || paths[1].empty()) return finish(nullptr);
    // Copied because the callbacks may run after the caller's list is gone.
    const std::string atlasPath = paths[1];
    ResourceProvider::LoadText(paths[0], [finish, atlasPath](std::optional<std::string> bundleText) {
        std::shared_ptr<BundleData> bundle = bundleText ? BundleData::FromJsonText(*bundleText) : nullptr;
        if (!bundle) return finish(nullptr);
        ResourceProvider::LoadText(atlasPath, [finish, atlasPath, bundle](std::optional<std::string> atlasText) {
            std::shared_ptr<AtlasData> atlas = atlasText ? AtlasData::FromJsonText(*atlasText) : nullptr;
            if (!atlas || !atlas->meta || atlas->meta->image.empty()) return finish(nullptr);
            const std::string image = ImagePath(atlasPath, atlas->meta->image);
            TextureLoader::Load(image, [finish, bundle, atlas](TextureLoader::TexturePtr texture) {
                if (!texture) return finish(nullptr);
                finish(std::make_shared<ParticleEffect>(bundle, atlas, std::move(texture)));
            });
        });
    });
}

void ParticlesLoader::Load(const std::vector<std::string>& paths, std::function<void()> onComplete) {
    // A weak reference, so a pending load does not keep the loader alive. The loader must be owned
    // by a shared_ptr, or the finished effect is released instead of stored.
    std::weak_ptr<ResourceLoader> self = weak_from_this();
    Load(paths, [self, onComplete = std::move(onComplete)](std::shared_ptr<ParticleEffect> effect) {
        if (auto me = std::static_pointer_cast<ParticlesLoader>(self.lock())) me->asset = std::move(effect);
        else if (effect) effect->Release();  // nobody is left to own it
        // Runs after failures too; asset is then null.
        if (onComplete) onComplete();
    });
}

void ParticlesLoader::Release() {
    // Frees the texture even if others still share the effect, so its simulations must have ended.
    if (asset) asset->Release();
    asset.reset();
}

}  // namespace player
