// Particle effects come with downloaded content: reading a bundle and its atlas must refuse bad texts
// cleanly, and running what was read must never crash, hang or allocate without bound.
//
// Input: bundle JSON, a NUL byte, atlas JSON (without a NUL, all of it is the bundle). The first emitters
// of the bundle are run by name for a few frames.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "particles/AtlasData.h"
#include "particles/BundleData.h"
#include "platform/core/World.h"
#include "platform/graphics/Texture.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "scene/nodes/ParticleEffect.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(bytes), size);
    size_t split = input.find('\0');
    std::string_view bundleText = split == std::string_view::npos ? input : input.substr(0, split);
    std::string_view atlasText = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    auto bundle = player::BundleData::FromJsonText(bundleText);
    auto atlas = player::AtlasData::FromJsonText(atlasText);
    if (!atlas) atlas = std::make_shared<player::AtlasData>();
    if (bundle) {
        platform::Random::SeedGlobal(1);
        player::ParticleEffect effect(bundle, atlas, platform::Texture2D::Create(8, 8));
        int run = 0;
        for (const auto& emitter : bundle->emitters) {
            if (!emitter || ++run > 3) continue;
            auto simulation = effect.Spawn(emitter->name, nullptr);
            if (!simulation) continue;
            simulation->setTint({1, 0.5f, 0.5f, 0.5f}, 0.5f);
            for (int frame = 0; frame < 3; ++frame) simulation->Update(1.0f / 60);
            simulation->destroy();
        }
    }
    platform::World::Reset();
    return 0;
}
