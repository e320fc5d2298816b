/*
 * Turns a video description into a scene object that plays the video. PreloadNode asks for the
 * resource under the description's path, and CreateNode later looks up the same path, builds the
 * object and its material and starts a player. The object has no mesh or renderer until the
 * player's callback reaches OnVideoLoad, which sizes the quad from the frame. Callback and node
 * share the object, the material, the player and the description, and the callback holds the first
 * three only weakly.
 */
#include "scene/nodes/VideoNode.h"

#include <cmath>

#include "platform/graphics/MeshRenderer.h"
#include "scene/QuadMesh.h"
#include "scene/nodes/NativeVideoPlayer.h"
#include "scene/nodes/VideoBytesLoader.h"
#include "scene/nodes/VideoNodeInstance.h"
#include "scene/shaders/VideoShader.h"
#include "storage/resources/ResourceLookup.h"
#include "storage/resources/ResourceRequests.h"

namespace player {

// The numbers repeat the enum's own values, so a change has to be made in both places and breaks
// stored content.
const EnumInfo& DescribeEnum(VideoNode::SeparateAlpha) {
    static const EnumInfo info{"SeparateAlpha",
                               PLAYER_SCENE_RECORD("VideoNode+SeparateAlpha"),
                               {{"Interleaved", 0}, {"AlphaOnRight", 1}, {"AlphaOnBottom", 2}}};
    return info;
}

PLAYER_DEFINE_RECORD(VideoNode::Description, PLAYER_SCENE_RECORD("VideoNode+Description"), NodeDescription) {
    using D = VideoNode::Description;
    r.field("path", &D::path)
        .field("layer", &D::layer)
        .field("loop", &D::loop)
        .field("x", &D::x)
        .field("y", &D::y)
        .field("w", &D::w)
        .field("h", &D::h)
        .field("r", &D::r)
        .field("g", &D::g)
        .field("b", &D::b)
        .field("a", &D::a)
        .field("separateAlpha", &D::separateAlpha);
}

void VideoNode::PreloadNode(ResourceRequests& preloader, const std::shared_ptr<NodeDescription>& description) {
    auto* d = dynamic_cast<Description*>(description.get());
    // The cast of a null description gives null too, so it ends here along with descriptions of
    // another kind.
    if (!d || d->path.empty()) return;
    if (d->loop)
        preloader.Add<VideoBytesLoader>(d->path, {});
    else
        preloader.Add<VideoFileLoader>(d->path, {});
}

std::shared_ptr<SceneNode> VideoNode::CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                                 const std::shared_ptr<TransformNodeInstance>& parent) {
    auto d = std::dynamic_pointer_cast<Description>(description);
    if (!d || !parent || !d->layer) return nullptr;
    platform::Object* layerObject = parent->GetOrAdd(*d->layer);
    if (!layerObject) return nullptr;
    // The lookup does not say which loader ran: both of them produce a VideoSource, and the
    // source's own fields decide below how it is opened.
    auto source = resources.Get<VideoSource>(d->path, {});
    if (!source) return nullptr;

    platform::Object* object = platform::Object::Create(d->id);
    object->transform().SetParent(&layerObject->transform(), false);
    object->SetLayer(layerObject->layer());
    auto material = platform::Material::Create(_shader ? _shader : VideoShader::Get());
    material->SetInt("_SrcBlend", static_cast<int>(platform::BlendFactor::SrcAlpha));
    material->SetInt("_DstBlend", static_cast<int>(platform::BlendFactor::OneMinusSrcAlpha));
    material->SetInt("_BlendOp", static_cast<int>(platform::BlendOp::Add));
    if (d->separateAlpha == SeparateAlpha::AlphaOnBottom) {
        material->EnableKeyword("SEPARATE_ALPHA");
        material->SetVector("_AlphaOffset", {1, 0.5f, 0, 0.5f});
    } else if (d->separateAlpha == SeparateAlpha::AlphaOnRight) {
        material->EnableKeyword("SEPARATE_ALPHA");
        material->SetVector("_AlphaOffset", {0.5f, 1, 0.5f, 0});
    }

    auto player = std::make_shared<NativeVideoPlayer>();
    // The node does not exist yet, and the player may call back before Load returns: the callback finds
    // its pieces through handles that read as gone once the node is.
    std::weak_ptr<NativeVideoPlayer> weakPlayer = player;
    platform::Ref<platform::Object> objectRef(object);
    std::weak_ptr<platform::Material> weakMaterial = material;
    // The description is held strongly, so it outlives a node that goes before the video is ready.
    // A strong player pointer would instead let a callback stored in the player keep that same
    // player alive.
    auto onLoad = [weakPlayer, objectRef, weakMaterial, d] {
        auto p = weakPlayer.lock();
        auto m = weakMaterial.lock();
        if (p && m) OnVideoLoad(*p, objectRef.get(), m, *d);
    };
    // A place to open wins over bytes. A source with neither, as a failed load leaves it, takes
    // the second branch with null data.
    bool loaded = source->path && !source->path->empty() ? player->Load(*source->path, d->loop, onLoad)
                                                         : player->Load(source->data, d->loop, onLoad);
    if (!loaded) {
        // Nothing of a node that is not made stays under the layer.
        platform::Destroy(object);
        return nullptr;
    }
    player->Play();
    return MakeNode<VideoNodeInstance>(parent, d, object, material, player);
}

void VideoNode::OnVideoLoad(const NativeVideoPlayer& player, platform::Object* object,
                            const std::shared_ptr<platform::Material>& material,
                            const Description& d) {
    const auto& texture = player.texture();
    // The size test also protects the divisions by vw and vh below.
    if (!texture || player.GetWidth() == 0 || player.GetHeight() == 0 || !object || !material) return;
    float x = d.x, y = d.y, w = d.w, h = d.h;
    const float vw = static_cast<float>(player.GetWidth()), vh = static_cast<float>(player.GetHeight());
    // Automatic width follows the frame's proportions: h = 2 with a 1920×1080 frame gives w =
    // 3.56, and x moves left by 1.78 so that the given x ends up in the middle.
    if (std::fabs(w) < 0.01f) {
        w = h / vh * vw;
        x = x - w / 2;
    }
    if (std::fabs(h) < 0.01f) {
        // Reads d.w because w may just have been derived from h. A width of 4 with a 1920×1080
        // frame gives h = 2.25 and lowers y by 1.125. With both sizes 0, both stay 0 and the quad
        // has no area.
        h = d.w / vw * vh;
        y = y - h / 2;
    }
    material->SetMainTexture(texture);
    // Decoders pad frames to whole 16-pixel blocks; frames of other sizes keep a texel and a half off the
    // right and bottom edges, where such padding would show.
    platform::Vector2 uvMin{0, 0}, uvMax{1, 1};
    // For 1920×1080 the width is a multiple of 16 and uvMax.x stays 1, while 1080 leaves a
    // remainder of 8, so uvMin.y becomes 1.5 / 1080, about 0.0014.
    if (player.GetWidth() % 16 != 0) uvMax.x = 1 - 1.5f / vw;
    if (player.GetHeight() % 16 != 0) uvMin.y = 1.5f / vh;
    object->AddComponent<platform::MeshFilter>()->SetSharedMesh(QuadMesh::Create(w, h, {0, 0}, uvMin, uvMax));
    // The alpha set here is the one SetLayerTint reads back from the material and keeps.
    material->SetColor({d.r, d.g, d.b, d.a});
    object->AddComponent<platform::MeshRenderer>()->SetSharedMaterial(material);
    // The depth the scene gave the node meanwhile stays.
    object->transform().SetLocalPosition({x, y, object->transform().localPosition().z});
}

}  // namespace player
