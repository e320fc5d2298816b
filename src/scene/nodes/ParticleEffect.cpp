/*
 * Starts simulations of a bundle's emitters by name. Spawn looks the emitter up and passes on its
 * id with the shared bundle, atlas and texture, so simulations of one effect load nothing again.
 */
#include "scene/nodes/ParticleEffect.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "scene/nodes/ShaderUniformRendrer.h"
#include "storage/resources/TextureLoader.h"

namespace player {

ParticleEffect::ParticleEffect(std::shared_ptr<const BundleData> bundle, std::shared_ptr<const AtlasData> atlas,
                               std::shared_ptr<platform::Texture2D> texture)
    : bundle_(std::move(bundle)), atlas_(std::move(atlas)), texture_(std::move(texture)) {}

std::unique_ptr<ParticleSimulation> ParticleEffect::Spawn(const std::string& emitter, platform::Transform* parent,
                                                          std::shared_ptr<platform::Random> random) const {
    if (!bundle_) return nullptr;
    // Empty entries are skipped; of two emitters with the same name the first wins.
    auto found = std::find_if(bundle_->emitters.begin(), bundle_->emitters.end(),
                              [&](const auto& e) { return e && e->name == emitter; });
    if (found == bundle_->emitters.end()) return nullptr;
    // Passed as a function because the renderer must be added to the object that the simulation
    // supplies when it calls it.
    auto renderer = [](platform::Object& object, const std::shared_ptr<platform::Texture2D>& texture) -> ParticleRenderer* {
        auto* r = object.AddComponent<ShaderUniformRendrer>();
        r->Setup(texture);
        return r;
    };
    return std::make_unique<ParticleSimulation>((*found)->id, bundle_, atlas_, texture_, parent, renderer,
                                                std::move(random));
}

void ParticleEffect::Release() {
    // Forgetting the texture afterwards makes a second Release do nothing.
    if (texture_) TextureLoader::Release(texture_);
    texture_.reset();
}

}  // namespace player
