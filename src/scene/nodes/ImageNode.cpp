/*
 * Builds still images as sprite objects under a layer container of the parent. PreloadNode
 * requests the texture ahead of time, and CreateNode later fetches it by the same path, makes one
 * or two materials for the blend mode, scales a sprite to the described size and hands the object
 * to an ImageNodeInstance. The materials are attached as shared materials, which is where the
 * instance later picks them up for tinting and shader changes.
 */
#include "scene/nodes/ImageNode.h"

#include "platform/graphics/SpriteRenderer.h"
#include "scene/nodes/ImageNodeInstance.h"
#include "scene/shaders/SceneShaders.h"
#include "storage/resources/ResourceLookup.h"
#include "storage/resources/ResourceRequests.h"
#include "storage/resources/TextureLoader.h"
#include "util/Error.h"

namespace player {

int32_t ImageNode::KeepRecentCount = 3;

const EnumInfo& DescribeEnum(ImageBlendMode) {
    // Built on the first call and shared by later ones, so returning a reference is valid.
    static const EnumInfo info{"BlendMode",
                               PLAYER_SCENE_RECORD("ImageNode+BlendMode"),
                               {{"Normal", 0},
                                {"Darken", 1},
                                {"Multiply", 2},
                                {"ColorBurn", 3},
                                {"LinearBurn", 4},
                                {"Lighten", 5},
                                {"Screen", 6},
                                {"ColorDodge", 7},
                                {"LinearDodge", 8},
                                {"Overlay", 9},
                                {"SoftLight", 10},
                                {"HardLight", 11},
                                {"VividLight", 12},
                                {"LinearLight", 13}}};
    return info;
}

PLAYER_DEFINE_RECORD(ImageNode::Description, PLAYER_SCENE_RECORD("ImageNode+Description"), NodeDescription) {
    using D = ImageNode::Description;
    r.field("path", &D::path)
        .field("layer", &D::layer)
        .field("x", &D::x)
        .field("y", &D::y)
        .field("w", &D::w)
        .field("h", &D::h)
        .field("blendMode", &D::blendMode)
        .field("r", &D::r)
        .field("g", &D::g)
        .field("b", &D::b)
        .field("a", &D::a);
}

void ImageNode::PreloadNode(ResourceRequests& preloader, const std::shared_ptr<NodeDescription>& description) {
    // Set before the description is examined, so the retention count applies even if this
    // description requests no texture.
    preloader.SetRetention<TextureLoader>(KeepRecentCount);
    auto* d = dynamic_cast<Description*>(description.get());
    // An empty path means the built-in white texture, which needs no request.
    if (!d || d->path.empty()) return;
    preloader.Add<TextureLoader>(d->path, {});
}

void ImageNode::ApplyBlendSettings(platform::Material& material, const ImageBlend::PassSettings& pass) {
    // A pass without a keyword leaves the material's keywords as they are; the three integers are
    // written in either case.
    if (pass.keyword) material.EnableKeyword(pass.keyword);
    material.SetInt("_SrcBlend", pass.srcBlend);
    material.SetInt("_DstBlend", pass.dstBlend);
    material.SetInt("_BlendOp", pass.blendOp);
}

namespace {

platform::SpriteRenderer* AddSprite(platform::Object* object, const std::shared_ptr<platform::Sprite>& sprite,
                                    platform::Color color, const std::shared_ptr<platform::Material>& material) {
    auto* renderer = object->AddComponent<platform::SpriteRenderer>();
    renderer->SetSprite(sprite);
    renderer->SetColor(color);
    renderer->SetSharedMaterial(material);
    return renderer;
}

}  // namespace

std::shared_ptr<SceneNode> ImageNode::CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                                 const std::shared_ptr<TransformNodeInstance>& parent) {
    auto d = std::dynamic_pointer_cast<Description>(description);
    if (!d) throw Error("ImageNode: the description is not an image");
    if (!parent) throw Error("ImageNode: no parent node");
    // A description without a layer gets no container, and the node is then not created.
    platform::Object* container = d->layer ? parent->GetOrAdd(*d->layer) : nullptr;
    if (!container) return nullptr;
    std::shared_ptr<platform::Texture> texture;
    if (d->path.empty())
        texture = platform::Texture2D::whiteTexture();
    else
        texture = resources.Get<platform::Texture2D>(d->path, {});
    if (!texture) return nullptr;
    // Clamping keeps filtering at the border from blending in texels of the opposite edge. The
    // mode is set on the texture itself, so it holds for other users of the same texture object
    // too.
    texture->SetWrapMode(platform::TextureWrapMode::Clamp);

    auto shader = _shader ? _shader : SceneShaders::Image();
    // The material colour keeps alpha 1; the description's opacity travels in the sprite colour
    // below. ImageNodeInstance::SetLayerTint preserves this material alpha when it changes the
    // rest.
    const platform::Color own{d->r, d->g, d->b, 1};
    auto first = platform::Material::Create(shader);
    first->SetColor(own);
    std::shared_ptr<platform::Material> second;
    // A mode without settings leaves the first material with the blend state of its shader and
    // creates no second pass.
    if (const ImageBlend::ModeSettings* settings = ImageBlend::Settings(d->blendMode)) {
        ApplyBlendSettings(*first, settings->first);
        if (settings->second) {
            second = platform::Material::Create(shader);
            second->SetColor(own);
            ApplyBlendSettings(*second, *settings->second);
        }
    }

    const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    // One pixel per unit with the pivot at the lower left makes the sprite's local coordinates
    // equal to texel coordinates, from (0, 0) to (tw, th). The scale below and
    // ImageNodeInstance::HitTest both depend on this.
    auto sprite = platform::Sprite::Create(texture, {0, 0, tw, th}, {0, 0}, 1.0f, 1, platform::SpriteMeshType::FullRect);
    if (!sprite) return nullptr;
    const platform::Color color{d->r, d->g, d->b, d->a};
    // The object is created only after the last check that can return null, so those exits leave
    // no object behind.
    platform::Object* image = platform::Object::Create(d->id);
    AddSprite(image, sprite, color, first);
    image->transform().SetParent(&container->transform(), false);
    image->SetLayer(container->layer());
    // Converts texels to scene units: a 200 × 100 texture shown at 50 × 50 gets the scale (0.25,
    // 0.5).
    image->transform().SetLocalScale({d->w / tw, d->h / th, 1});
    image->transform().SetLocalPosition({d->x, d->y, 0});
    if (second) {
        platform::Object* pass = platform::Object::Create(d->id + "_add_blend");
        AddSprite(pass, sprite, color, second);
        // As a child of the image, the second pass follows its position, size and visibility, so
        // its own scale stays 1. ImageNodeInstance also expects it there, since it looks for
        // further materials on the direct children.
        pass->transform().SetParent(&image->transform(), false);
        pass->SetLayer(image->layer());
        pass->transform().SetLocalScale({1, 1, 1});
        pass->transform().SetLocalPosition({0, 0, -_blendZOffset});
    }
    return MakeNode<ImageNodeInstance>(parent, image, d);
}

}  // namespace player
