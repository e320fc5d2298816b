// Skeleton JSON and atlas text come with downloaded characters: reading them and posing what was read
// (constraints, physics over several frames, clipping, sequences, events) must never crash, hang or
// allocate without bound, only refuse with the runtime's error, and never hand the renderer a number that
// is not finite.
//
// Input: atlas text, a NUL byte, skeleton JSON (without a NUL, all of it is the skeleton).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/World.h"
#include "platform/graphics/Material.h"
#include "platform/services/Log.h"
#include "platform/spine/SkeletonAnimation.h"
#include "platform/spine/SkeletonJson.h"
#include "platform/spine/SpineError.h"
#include "platform/spine/SpineShader.h"

namespace sp = platform::spine;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(bytes), size);
    size_t split = input.find('\0');
    std::string_view atlasText = split == std::string_view::npos ? std::string_view() : input.substr(0, split);
    std::string_view json = split == std::string_view::npos ? input : input.substr(split + 1);
    try {
        static auto shader = sp::RegisterSpineShader();
        auto atlas = std::make_shared<sp::Atlas>(atlasText, std::vector<std::shared_ptr<platform::Texture2D>>{},
                                                 platform::Material::Create(shader));
        auto data = sp::SkeletonJson({atlas}).ReadSkeletonData(json, "fuzz");
        auto* animation = sp::SkeletonAnimation::NewSkeletonAnimationObject(data);
        sp::Skeleton& skeleton = animation->skeleton();
        if (!data->skins.empty()) skeleton.SetSkin(data->skins.back().get());
        skeleton.SetSlotsToSetupPose();
        int track = 0;
        for (const auto& a : data->animations) {
            animation->state().SetAnimation(track % 3, *a, track % 2 == 0)->SetMixDuration(0.1f);
            if (++track == 6) break;
        }
        int events = 0;
        animation->state().onEvent = [&](const sp::TrackEntry&, const sp::Event&) { ++events; };
        animation->state().Apply(skeleton);
        for (float dt : {0.37f, 0.05f, 1.0f / 60, 2.5f}) {
            animation->Update(dt);
            animation->RebuildMesh();
            for (const platform::Vector3& v : animation->mesh()->vertices())
                if (!std::isfinite(v.x) || !std::isfinite(v.y)) __builtin_trap();
        }
    } catch (const sp::SpineError&) {
    }
    platform::World::Reset();
    return 0;
}
