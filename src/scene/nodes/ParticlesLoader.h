#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/nodes/ParticleEffect.h"
#include "storage/resources/TypedResource.h"

namespace player {

// Loads a particle effect for the resource set from the paths [bundle file, atlas file]: both JSON texts
// through the current resource provider, one after the other, then the atlas image the atlas names (a bare
// file name beside the atlas file, a name with "/" as the resource path it is) with the texture loader.
// Every failure (a path missing, a text missing or not a record, no image name, no texture) completes with
// no result and logs nothing here.
class ParticlesLoader : public TypedResource<ParticleEffect> {
public:
    using LoadedCallback = std::function<void(std::shared_ptr<ParticleEffect>)>;

    // The chain itself: reports the effect, or none, exactly once.
    static void Load(const std::vector<std::string>& paths, LoadedCallback onLoaded);
    // Where the atlas image is: `image` joined to the atlas file's folder unless it holds a "/".
    static std::string ImagePath(const std::string& atlasPath, const std::string& image);

    void Load(const std::vector<std::string>& paths, std::function<void()> onComplete) override;
    // Releases the effect, which destroys its atlas texture.
    void Release() override;
};

}  // namespace player
