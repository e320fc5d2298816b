#include "app/screens/TouchEffect.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/screens/ParticleJson.h"
#include "particles/AtlasData.h"
#include "particles/BundleData.h"
#include "platform/graphics/Texture.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/services/Random.h"
#include "scene/nodes/ParticleEffectRunner.h"

namespace player::app {

namespace {

// One burst, in canvas units: a dozen sparks fly out a little way, shrink, warm from white to gold and
// fade, all within half a second.
std::string Bundle() {
    SparkBurst press{.id = 1, .name = "press", .radius = 4, .countMin = 10, .countMax = 14, .frame = "spark",
                     .durationMin = 0.3f, .durationMax = 0.5f, .distanceMin = 36, .distanceMax = 84,
                     .alphaStartMin = 0.95f, .alphaStartMax = 1.0f, .scaleStartMin = 0.8f, .scaleStartMax = 1.2f,
                     .scaleEndMin = 0.2f, .scaleEndMax = 0.4f, .tintEnd = 16767867};
    return ParticleBundleJson("touch", 64, {SparkBurstJson(press)});
}

std::string Atlas() { return ParticleAtlasJson({{"spark", 0, 0}}, 24, "touch_spark.png", 24, 24); }

// A soft white dot: a bright core that falls off to nothing at the edge.
std::shared_ptr<platform::Texture2D> PaintSpark() {
    constexpr int kSize = 24;
    std::vector<platform::Color32> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            a = a * a * (3 - 2 * a);  // smooth to the edge
            pixels[static_cast<size_t>(y * kSize + x)] = {255, 255, 255, static_cast<uint8_t>(std::lround(a * 255))};
        }
    auto texture = platform::Texture2D::Create(kSize, kSize);
    texture->SetPixels32(pixels);
    texture->SetWrapMode(platform::TextureWrapMode::Clamp);
    texture->Apply(false);
    texture->SetName("touch_spark");
    return texture;
}

}  // namespace

std::shared_ptr<const ParticleEffect> TouchParticles() {
    static std::weak_ptr<const ParticleEffect> shared;
    if (auto effect = shared.lock()) return effect;
    auto effect = std::make_shared<const ParticleEffect>(BundleData::FromJsonText(Bundle()), AtlasData::FromJsonText(Atlas()),
                                                         PaintSpark());
    shared = effect;
    return effect;
}

TouchEffectRaycaster* AddTouchEffect(platform::Object* canvasObject) {
    auto* raycaster = canvasObject->AddComponent<TouchEffectRaycaster>();
    platform::Object* effectObject = platform::Object::Create("TouchEffect", canvasObject);
    effectObject->SetLayer(canvasObject->layer());
    auto* effect = effectObject->AddComponent<platform::ParticleSystem>();
    // Each copy holds the effect, so it lives as long as any copy plays. The sparks draw from a generator
    // of their own: a tap leaves the story's particles as they would have been (a seeded run repeats).
    effect->SetRunnerFactory(ParticleRunnerFactory(TouchParticles(), "press", std::make_shared<platform::Random>()));
    effect->SetStopAction(platform::ParticleSystem::StopAction::Destroy);
    effectObject->SetActive(false);  // a template: only its copies play
    raycaster->effectTemplate = effect;
    raycaster->effectEnabled = true;
    return raycaster;
}

}  // namespace player::app
