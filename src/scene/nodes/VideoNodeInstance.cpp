/*
 * Carries the scene's requests over to one video's object, material and player. The object is held
 * through a handle that can become empty, so the methods fetch it anew and skip the work when it
 * is gone. The renderer arrives later than the node, so until then bounds and hit tests answer
 * false, while depth and visibility already act on the object.
 */
#include "scene/nodes/VideoNodeInstance.h"

#include "platform/graphics/MeshRenderer.h"
#include "scene/Scene2D.h"
#include "scene/nodes/NativeVideoPlayer.h"

namespace player {

VideoNodeInstance::VideoNodeInstance(const std::shared_ptr<TransformNodeInstance>&,
                                     std::shared_ptr<VideoNode::Description> d, platform::Object* object,
                                     std::shared_ptr<platform::Material> m, std::shared_ptr<NativeVideoPlayer> p)
    : SceneNode(d->id), description(std::move(d)), nodeObject(object), material(std::move(m)), player(std::move(p)) {}

VideoNodeInstance::~VideoNodeInstance() {
    // A node dropped without Destroy leaves no quad and no open video behind.
    platform::Destroy(nodeObject);
}

// Changes z alone; x and y belong to OnVideoLoad, which in turn keeps the z set here.
void VideoNodeInstance::SetDepth(float z) {
    if (platform::Object* o = nodeObject.get()) {
        platform::Vector3 p = o->transform().localPosition();
        o->transform().SetLocalPosition({p.x, p.y, z});
    }
}

void VideoNodeInstance::SetVisible(bool visible) {
    if (platform::Object* o = nodeObject.get()) o->SetActive(visible);
    if (!player) return;
    if (visible)
        player->Play();
    else
        player->Pause();
}

void VideoNodeInstance::SetLayerTint(const std::string& layer, platform::Color tint, float saturation) {
    if (!description->layer || *description->layer != layer || !material) return;
    // The 1 only fills the alpha slot: c.a is not used below.
    platform::Color c = Scene2D::ApplySaturation({description->r, description->g, description->b, 1}, saturation);
    material->SetColor({tint.r * c.r, tint.g * c.g, tint.b * c.b, material->color().a});
    material->SetFloat("_Saturation", saturation);
}

bool VideoNodeInstance::GetBounds(platform::Bounds& bounds) {
    bounds = {};
    platform::Object* o = nodeObject.get();
    auto* renderer = o ? o->GetComponent<platform::MeshRenderer>() : nullptr;
    if (!renderer) return false;
    bounds = renderer->bounds();
    // A hidden node with a renderer still fills in its box but answers false, so HitTest misses
    // it.
    return o->activeInHierarchy();
}

bool VideoNodeInstance::HitTest(platform::Vector2 point) {
    platform::Bounds bounds;
    if (!GetBounds(bounds)) return false;
    // The point has no depth, so it borrows the box's centre z and only x and y decide.
    return bounds.Contains({point.x, point.y, bounds.center.z});
}

void VideoNodeInstance::Destroy() {
    platform::Destroy(nodeObject);
    if (player) player->Close();
}

}  // namespace player
