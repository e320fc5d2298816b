/*
 * Operates the sprite object of one image after creation. Depth, visibility, bounds and hits go to
 * the object, while tints go to a list of materials collected on first use from the image and its
 * direct children. Replacing the shader or destroying the node drops that list, because it would
 * otherwise name materials no longer in use. The object is held by a reference that can be empty,
 * so the methods using it check it first.
 */
#include "scene/nodes/ImageNodeInstance.h"

#include <cmath>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/SpriteRenderer.h"
#include "scene/Scene2D.h"

namespace player {

ImageNodeInstance::ImageNodeInstance(const std::shared_ptr<TransformNodeInstance>&, platform::Object* object,
                                     std::shared_ptr<ImageNode::Description> d)
    : SceneNode(d->id), nodeObject(object), description(std::move(d)) {}

ImageNodeInstance::~ImageNodeInstance() {
    // A node dropped without Destroy leaves no sprite behind.
    platform::Destroy(nodeObject);
}

void ImageNodeInstance::SetDepth(float z) {
    if (platform::Object* o = nodeObject.get()) {
        // Only z changes. A second blend pass is a child and keeps its offset from the image.
        platform::Vector3 p = o->transform().localPosition();
        o->transform().SetLocalPosition({p.x, p.y, z});
    }
}

void ImageNodeInstance::SetVisible(bool visible) {
    if (platform::Object* o = nodeObject.get()) o->SetActive(visible);
}

void ImageNodeInstance::SetLayerTint(const std::string& layer, platform::Color tint, float saturation) {
    if (!description->layer || *description->layer != layer) return;
    // Starts from the description's colour, not the material's current one, so repeated tints do
    // not build up. With an adjusted red of 0.8 and a tint of 0.5, the result is 0.4 however often
    // it is applied.
    platform::Color base = Scene2D::ApplySaturation({description->r, description->g, description->b, 1}, saturation);
    auto materials = GetMaterials();
    if (std::fabs(saturation - 1.0f) > 0.001f && !saturationEnabled) {
        for (auto& m : *materials) m->EnableKeyword("SATURATION");
        saturationEnabled = true;
    }
    for (auto& m : *materials) {
        float alpha = m->color().a;
        m->SetColor({tint.r * base.r, tint.g * base.g, tint.b * base.b, alpha});
        m->SetFloat("_Saturation", saturation);
    }
}

bool ImageNodeInstance::GetBounds(platform::Bounds& bounds) {
    // Cleared first, so the caller gets empty bounds when the object or its renderer is gone. A
    // hidden image can still fill them while the result is false.
    bounds = {};
    platform::Object* o = nodeObject.get();
    if (!o) return false;
    if (auto* renderer = o->GetComponent<platform::SpriteRenderer>()) bounds = renderer->bounds();
    return o->activeInHierarchy();
}

bool ImageNodeInstance::HitTest(platform::Vector2 point) {
    platform::Object* o = nodeObject.get();
    if (!o) return false;
    auto* renderer = o->GetComponent<platform::SpriteRenderer>();
    if (!renderer || !renderer->sprite()) return false;
    const auto& texture = renderer->sprite()->texture();
    // The inverse transform undoes position and scale, giving the point in texels, which is why it
    // is compared with the texture size and not with w and h.
    platform::Vector3 local = o->transform().InverseTransformPoint({point.x, point.y, 0});
    const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    if (!(local.x >= 0 && local.x <= tw && local.y >= 0 && local.y <= th)) return false;
    // The white texture counts as hit everywhere inside the rectangle, which saves the copy below.
    if (texture == platform::Texture2D::whiteTexture()) return true;
    // One texel through a 1 × 1 target: the texture need not be readable.
    auto target = platform::RenderTexture::GetTemporary(1, 1);
    // The scale narrows the source to one texel and the offset moves it to the point. For a 200 ×
    // 100 texture hit at (50, 25) they are (0.005, 0.01) and (0.25, 0.25).
    platform::Graphics::Blit(texture, target, {1 / tw, 1 / th}, {local.x / tw, local.y / th});
    platform::Color32 texel = target->GetPixel(0, 0);
    // Released only after the pixel has been read, since a temporary target can be handed out
    // again.
    platform::RenderTexture::ReleaseTemporary(target);
    return texel.a > 0;
}

std::optional<std::vector<std::string>> ImageNodeInstance::GetLayers() {
    if (!description || !description->layer) return std::nullopt;
    return std::vector<std::string>{*description->layer};
}

void ImageNodeInstance::Destroy() {
    if (platform::Object* o = nodeObject.get()) {
        // Hides the image and its children before they are destroyed.
        o->SetActive(false);
        for (platform::Object* child : o->children()) platform::Destroy(child);
        platform::Destroy(o);
    }
    // With the reference empty, later calls such as SetDepth or HitTest find no object and return
    // early.
    nodeObject.Reset();
    materials_.reset();
}

namespace {

// Carries over the keywords and the three blend integers only. Colours and other properties are
// not copied, so a caller that needs them sets them on the new material.
void SetShader(platform::Object* object, const std::shared_ptr<platform::Shader>& shader) {
    auto* renderer = object->GetComponent<platform::SpriteRenderer>();
    if (!renderer || !renderer->sharedMaterial()) return;
    const auto& old = renderer->sharedMaterial();
    auto replaced = platform::Material::Create(shader);
    for (const std::string& keyword : old->shaderKeywords()) replaced->EnableKeyword(keyword);
    for (const char* name : {"_SrcBlend", "_DstBlend", "_BlendOp"}) replaced->SetInt(name, old->GetInt(name));
    renderer->SetSharedMaterial(replaced);
}

}  // namespace

void ImageNodeInstance::ReplaceShader(const std::shared_ptr<platform::Shader>& newShader) {
    // Lists handed out earlier still hold the old materials, so callers must fetch a new one after
    // this call, as ImageScrollNode::CreateNode does.
    materials_.reset();
    platform::Object* o = nodeObject.get();
    if (!o) return;
    SetShader(o, newShader);
    for (platform::Object* child : o->children()) SetShader(child, newShader);
}

// The result is never null, only empty when the object is gone, so callers can loop over it
// unchecked. The image's own material comes before those of its children.
std::shared_ptr<ImageNodeInstance::MaterialList> ImageNodeInstance::GetMaterials() {
    if (materials_) return materials_;
    materials_ = std::make_shared<MaterialList>();
    platform::Object* o = nodeObject.get();
    if (!o) return materials_;
    auto add = [this](platform::Object* object) {
        if (auto* renderer = object->GetComponent<platform::SpriteRenderer>())
            if (auto m = renderer->sharedMaterial()) materials_->push_back(m);
    };
    add(o);
    for (platform::Object* child : o->children()) add(child);
    return materials_;
}

}  // namespace player
