/*
 * Turns the camera's scale into an alpha and writes it to the materials of the target images at
 * each Update. The target list is a cache: SetVisible and SetVariables drop it, and the next
 * Update that finds a camera resolves the ids again from the object's root.
 */
#include "scene/nodes/CameraAlphaNode.h"

#include <algorithm>

#include "util/Error.h"

namespace player {

PLAYER_DEFINE_RECORD(CameraAlphaNode::Description, PLAYER_SCENE_RECORD("CameraAlphaNode+Description"), NodeDescription) {
    using D = CameraAlphaNode::Description;
    r.field("targets", &D::targets)
        .field("scaleFrom", &D::scaleFrom)
        .field("scaleAlphaFrom", &D::scaleAlphaFrom)
        .field("scaleTo", &D::scaleTo)
        .field("scaleAlphaTo", &D::scaleAlphaTo);
}

std::shared_ptr<SceneNode> CameraAlphaNode::CreateNode(ResourceLookup&, const std::shared_ptr<NodeDescription>& description,
                                                       const std::shared_ptr<TransformNodeInstance>& parent) {
    auto d = std::dynamic_pointer_cast<Description>(description);
    if (!d) throw Error("CameraAlphaNode: the description is not a camera alpha");
    return MakeNode<CameraAlphaNodeInstance>(parent, d);
}

CameraAlphaNodeInstance::CameraAlphaNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                                 std::shared_ptr<CameraAlphaNode::Description> d)
    : SceneNode(d->id), description(std::move(d)), root_(parent ? parent->Root() : nullptr) {}

void CameraAlphaNodeInstance::SetVisible(bool) {
    targets_.reset();
    Update(0);
}

void CameraAlphaNodeInstance::SetVariables(const NodeVariables&) {
    targets_.reset();
    Update(0);
}

float CameraAlphaNodeInstance::AlphaAt(float zoom) const {
    const auto& d = *description;
    float t;
    // Equal zooms would divide by zero below, so they are handled as a step.
    if (d.scaleTo == d.scaleFrom)
        t = zoom >= d.scaleTo ? 1.0f : 0.0f;
    else
        t = std::clamp((zoom - d.scaleFrom) / (d.scaleTo - d.scaleFrom), 0.0f, 1.0f);
    // From zoom 1 with alpha 0 to zoom 2 with alpha 0.8, zoom 1.5 gives t = 0.5 and alpha 0.4, and
    // zoom 3 clamps to 0.8. A range with scaleTo below scaleFrom works too, since both differences
    // change sign.
    return d.scaleAlphaFrom + (d.scaleAlphaTo - d.scaleAlphaFrom) * t;
}

void CameraAlphaNodeInstance::ResolveTargets() {
    // The list is created before the early return because Update dereferences it right after this
    // call. An empty list counts as resolved and is not looked up again, unlike an unset one.
    targets_.emplace();
    auto root = root_.lock();
    if (!root || !description->targets) return;
    for (const std::string& id : *description->targets) {
        auto node = root->FindNode(id);
        // An unknown id gives a null node that fails both casts and is skipped. An image named
        // both directly and through its group is listed twice, which only writes the same alpha
        // twice.
        if (auto image = std::dynamic_pointer_cast<ImageNodeInstance>(node)) {
            targets_->push_back(image);
        } else if (auto group = std::dynamic_pointer_cast<TransformNodeInstance>(node)) {
            for (auto& child : group->Children())
                if (auto image = std::dynamic_pointer_cast<ImageNodeInstance>(child)) targets_->push_back(image);
        }
    }
}

void CameraAlphaNodeInstance::Update(float) {
    auto root = root_.lock();
    // The zoom is read from the node above the object's root. Without that node the materials keep
    // their alpha.
    auto camera = root ? root->parent() : nullptr;
    if (!camera) return;
    if (!targets_) ResolveTargets();
    float alpha = AlphaAt(camera->GetScale());
    for (auto& weak : *targets_) {
        auto image = weak.lock();
        if (!image || !image->nodeObject) continue;
        for (auto& material : *image->GetMaterials()) {
            // The colour is read back first so that red, green and blue survive; the alpha is
            // replaced, not multiplied.
            platform::Color c = material->color();
            c.a = alpha;
            material->SetColor(c);
        }
    }
}

}  // namespace player
