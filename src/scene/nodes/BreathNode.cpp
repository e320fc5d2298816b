/*
 * Moves the picture of another image node by feeding four sine waves to the shader on its
 * materials. CreateNode fetches the height map that PreloadNode requested, SetVisible binds the
 * target, and Update writes the offsets. materials_ ties these together: it is null until the
 * binding succeeds, and Update does nothing before that. Hiding the node neither unbinds the
 * target nor stops the waves.
 */
#include "scene/nodes/BreathNode.h"

#include <cmath>

#include "platform/services/Random.h"
#include "scene/shaders/SceneShaders.h"
#include "storage/resources/ResourceLookup.h"
#include "storage/resources/ResourceRequests.h"
#include "storage/resources/TextureLoader.h"

namespace player {

PLAYER_DEFINE_RECORD(BreathNode::Description, PLAYER_SCENE_RECORD("BreathNode+Description"), NodeDescription) {
    using D = BreathNode::Description;
    r.field("target", &D::target)
        .field("heightmap", &D::heightmap)
        .field("weightRX", &D::weightRX)
        .field("weightRY", &D::weightRY)
        .field("speedR", &D::speedR)
        .field("weightGX", &D::weightGX)
        .field("weightGY", &D::weightGY)
        .field("speedG", &D::speedG)
        .field("weightBX", &D::weightBX)
        .field("weightBY", &D::weightBY)
        .field("speedB", &D::speedB)
        .field("weightAX", &D::weightAX)
        .field("weightAY", &D::weightAY)
        .field("speedA", &D::speedA);
}

void BreathNode::PreloadNode(ResourceRequests& preloader, const std::shared_ptr<NodeDescription>& description) {
    auto* d = dynamic_cast<Description*>(description.get());
    if (d && !d->heightmap.empty()) preloader.Add<TextureLoader>(d->heightmap, {});
}

std::shared_ptr<SceneNode> BreathNode::CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                                  const std::shared_ptr<TransformNodeInstance>& parent) {
    auto d = std::dynamic_pointer_cast<Description>(description);
    if (!d) return nullptr;
    auto texture = resources.Get<platform::Texture2D>(d->heightmap, {});
    if (!texture) return nullptr;
    // With clamping, a displaced lookup beyond the map's border reads the edge value instead of
    // wrapping round to the opposite side.
    texture->SetWrapMode(platform::TextureWrapMode::Clamp);
    return MakeNode<BreathNodeInstance>(parent, d, texture, _shader ? _shader : SceneShaders::Breath());
}

BreathNodeInstance::BreathNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                       std::shared_ptr<BreathNode::Description> d,
                                       std::shared_ptr<platform::Texture> heightTexture,
                                       std::shared_ptr<platform::Shader> shader)
    : SceneNode(d->id),
      description(std::move(d)),
      root_(parent ? parent->Root() : nullptr),
      heightTexture_(std::move(heightTexture)),
      shader_(std::move(shader)),
      offsetRG_(platform::Shader::PropertyToID("_OffsetRG")),
      offsetBA_(platform::Shader::PropertyToID("_OffsetBA")) {
    // Each wave starts at its own random angle in radians, over a range wider than a full turn
    // (about 6.28), so the four do not run in step.
    for (float& phase : phases_) phase = platform::Random::Global().RangeFloat(0, 10);
    const auto& s = *description;
    // Speeds are doubled and copied once, so speed 1 advances the angle by 2 radians per unit of
    // time, a full wave about every 3.14. The weights, in contrast, are read from the description
    // at each Update.
    speeds_ = {s.speedR * 2, s.speedG * 2, s.speedB * 2, s.speedA * 2};
}

void BreathNodeInstance::SetVisible(bool visible) {
    // After a successful binding further calls end here; before it, each call that shows the node
    // tries again.
    if (!visible || materials_) return;
    auto root = root_.lock();
    auto target = root ? std::dynamic_pointer_cast<ImageNodeInstance>(root->FindNode(description->target)) : nullptr;
    if (!target || !target->nodeObject) return;
    // The shader is replaced before the materials are fetched, so the list kept for Update is the
    // one in place after the swap.
    target->ReplaceShader(shader_);
    materials_ = target->GetMaterials();
    for (auto& m : *materials_) m->SetTexture("_HeightTex", heightTexture_);
}

void BreathNodeInstance::Update(float dt) {
    if (!materials_) return;
    elapsed_ += dt;
    float s[4];
    for (int i = 0; i < 4; ++i) s[i] = std::sin(phases_[i] + elapsed_ * speeds_[i]);
    const auto& d = *description;
    // Each wave feeds the same component of both vectors: s[0], timed by speedR, drives weightRX
    // and weightBX, and s[1], timed by speedG, drives weightRY and weightBY. With s[0] = 0.5,
    // weightRX = 0.02 and weightBX = 0.04, the x components are 0.01 and 0.02.
    platform::Vector4 rg{s[0] * d.weightRX, s[1] * d.weightRY, s[2] * d.weightGX, s[3] * d.weightGY};
    platform::Vector4 ba{s[0] * d.weightBX, s[1] * d.weightBY, s[2] * d.weightAX, s[3] * d.weightAY};
    for (auto& m : *materials_) {
        m->SetVector(offsetRG_, rg);
        m->SetVector(offsetBA_, ba);
    }
}

}  // namespace player
