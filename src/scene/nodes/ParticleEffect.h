#pragma once

#include <memory>
#include <string>

#include "particles/AtlasData.h"
#include "particles/BundleData.h"
#include "particles/ParticleSimulation.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Texture.h"

namespace player {

// A loaded particle effect: its bundle, its atlas and the atlas texture, which it owns. It starts running
// simulations of its emitters, each drawing through its own ShaderUniformRendrer; the texture must outlive
// them all (the resource set keeps the effect while the batch that uses it plays).
class ParticleEffect {
public:
    ParticleEffect(std::shared_ptr<const BundleData> bundle, std::shared_ptr<const AtlasData> atlas,
                   std::shared_ptr<platform::Texture2D> texture);

    // A new simulation of the first emitter named `emitter`, under `parent` on its render layer, running;
    // none when the bundle has no emitter of that name. Its draws come from `random`, or the global
    // generator.
    std::unique_ptr<ParticleSimulation> Spawn(const std::string& emitter, platform::Transform* parent,
                                              std::shared_ptr<platform::Random> random = nullptr) const;
    // Destroys the atlas texture and forgets it.
    void Release();

    const std::shared_ptr<const BundleData>& bundle() const { return bundle_; }
    const std::shared_ptr<const AtlasData>& atlas() const { return atlas_; }
    const std::shared_ptr<platform::Texture2D>& texture() const { return texture_; }

private:
    std::shared_ptr<const BundleData> bundle_;
    std::shared_ptr<const AtlasData> atlas_;
    std::shared_ptr<platform::Texture2D> texture_;
};

}  // namespace player
