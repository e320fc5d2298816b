/*
 * Wraps an ordinary image node and animates it through its materials. CreateNode lets the image
 * kind build the image, replaces its shader, writes the constant perspective and scale, and gives
 * the image and its material list to the scroll node. From then on Update accumulates time and
 * writes a wrapped offset to those same materials. The list is taken once, so replacing the
 * image's shader later would leave Update writing to the old materials.
 */
#include "scene/nodes/ImageScrollNode.h"

#include <cmath>

#include "scene/shaders/SceneShaders.h"

namespace player {

PLAYER_DEFINE_RECORD(ImageScrollNode::Description, PLAYER_SCENE_RECORD("ImageScrollNode+Description"),
                     ImageNode::Description) {
    using D = ImageScrollNode::Description;
    r.field("speedx", &D::speedx)
        .field("speedy", &D::speedy)
        .field("perspx", &D::perspx)
        .field("perspy", &D::perspy)
        .field("scalex", &D::scalex)
        .field("scaley", &D::scaley);
}

// Each amount shrinks one of two components depending on its sign, and the others stay 1. With
// perspx 0.3 and perspy -0.2 the result is (0.8, 1, 1, 0.7).
platform::Vector4 ImageScrollNode::Perspective(float perspx, float perspy) {
    return {perspy < 0 ? 1 + perspy : 1, perspx < 0 ? 1 + perspx : 1, perspy > 0 ? 1 - perspy : 1,
            perspx > 0 ? 1 - perspx : 1};
}

float ImageScrollNode::GuardScale(float scale) {
    if (std::abs(scale) >= 0.001f) return scale;
    // The test against 0 is needed because negative zero also has its sign bit set and must give
    // +0.001. A scale of -0.0004 becomes -0.001.
    return std::signbit(scale) && scale != 0 ? -0.001f : 0.001f;
}

void ImageScrollNode::PreloadNode(ResourceRequests& preloader, const std::shared_ptr<NodeDescription>& description) {
    if (ImageNode* image = _imageNode.get()) image->PreloadNode(preloader, description);
}

std::shared_ptr<SceneNode> ImageScrollNode::CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                                       const std::shared_ptr<TransformNodeInstance>& parent) {
    auto d = std::dynamic_pointer_cast<Description>(description);
    ImageNode* kind = _imageNode.get();
    if (!d || !kind || !parent) return nullptr;
    auto image = std::dynamic_pointer_cast<ImageNodeInstance>(kind->CreateNode(resources, description, parent));
    if (!image) return nullptr;
    // The wrapper takes the image's place among the parent's children.
    parent->RemoveChild(image.get());
    // Must come before GetMaterials, since it puts new materials on the renderers and the vectors
    // below have to reach those.
    image->ReplaceShader(_shader ? _shader : SceneShaders::ImageScroll());
    auto materials = image->GetMaterials();
    const platform::Vector4 perspective = Perspective(d->perspx, d->perspy);
    const platform::Vector4 scale{GuardScale(d->scalex), GuardScale(d->scaley), 0, 0};
    for (auto& m : *materials) {
        m->SetVector("_Perspective", perspective);
        m->SetVector("_Scale", scale);
    }
    return MakeNode<ImageScrollNodeInstance>(parent, d->id, std::move(image), std::move(materials), d->speedx, d->speedy);
}

ImageScrollNodeInstance::ImageScrollNodeInstance(const std::shared_ptr<TransformNodeInstance>&, const std::string& id,
                                                 std::shared_ptr<ImageNodeInstance> imageNode,
                                                 std::shared_ptr<MaterialList> materials, float speedx, float speedy)
    : SceneNode(id),
      imageNode(std::move(imageNode)),
      materials(std::move(materials)),
      speed{speedx, speedy},
      offsetProperty(platform::Shader::PropertyToID("_Offset")) {}

void ImageScrollNodeInstance::Update(float dt) {
    elapsed += dt;
    auto wrap = [](float v) {
        // Subtracting the floor makes negative speeds wrap too: -0.25 gives 0.75, and 2.5 gives
        // 0.5. For a tiny negative value the subtraction can round up to exactly 1, which the next
        // line lets through as the upper limit.
        float f = v - std::floor(v);
        return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;  // NaN → 0
    };
    const platform::Vector4 offset{wrap(elapsed * speed.x), wrap(elapsed * speed.y), 0, 0};
    for (auto& m : *materials) m->SetVector(offsetProperty, offset);
}

}  // namespace player
