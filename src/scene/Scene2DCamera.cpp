// The scene camera: placement for a position and zoom, between two placements, and the targets of moves
// toward objects and anchors.

#include <cfloat>
#include <cmath>

#include "scene/Scene2D.h"
#include "scene/nodes/AnchorNode.h"

namespace player {

namespace {

// Zero, negative and non-finite zooms leave the camera where it is (a NaN would pass a plain comparison
// and turn every layer NaN).
bool UsableZoom(float zoom) { return std::isfinite(zoom) && zoom >= FLT_MIN; }

// Null when no node has that name or the node found is not an anchor; callers then fall back to
// the object's own placement.
std::shared_ptr<AnchorNodeInstance> FindAnchor(SceneObject& object, const std::string& anchor) {
    return std::dynamic_pointer_cast<AnchorNodeInstance>(object.rootNode->FindNode(anchor));
}

// The command's own record as the target (a copy when nobody shares it).
template <class T>
std::shared_ptr<T> Itself(const T* command) {
    // The result can be the live command, and callers store it as a placement, so it must be
    // treated as read-only.
    if (auto shared = std::const_pointer_cast<Command>(command->weak_from_this().lock()))
        return std::static_pointer_cast<T>(shared);
    return std::make_shared<T>(*command);
}

}  // namespace

// Here p is the offset from the canvas centre of the point to be centred. With a width of 1000,
// zoom 2 and p.x 100, a is -0.5 and the position is -500 - 200 = -700; the point at 600 then lands
// at 1200 - 700 = 500, the middle.
void Scene2D::SetCamera(platform::Vector2 p, float zoom) {
    if (!UsableZoom(zoom) || !cameraNode_) return;
    float a = (1 - zoom) * 0.5f;
    cameraNode_->SetPosition(a * static_cast<float>(canvasWidth_) - p.x * zoom,
                             a * static_cast<float>(canvasHeight_) - p.y * zoom);
    cameraNode_->SetScale(zoom);
}

void Scene2D::LerpCamera(platform::Vector2 p0, float z0, platform::Vector2 p1, float z1, float t) {
    if (!UsableZoom(z0) || !UsableZoom(z1) || !cameraNode_) return;
    float z, u;
    // Nearly equal zooms are blended linearly, since the other branch divides by z1 - z0.
    if (std::fabs(z0 - z1) < 0.01f) {
        z = z0 + (z1 - z0) * t;
        u = t;
    } else {
        // Zoom moves evenly in its logarithm, so equal times multiply it equally. From 1 to 4 at t
        // = 0.5, z is 2, d is 2 and u is (4 - 2) / 3, about 0.67. This u makes z * p change
        // linearly with z, which keeps pan and zoom in step.
        float l0 = std::log10(z0), l1 = std::log10(z1);
        z = std::pow(10.0f, l0 + (l1 - l0) * t);
        float d = std::pow(10.0f, l1 + (l0 - l1) * t);
        u = (z1 - d) / (z1 - z0);
    }
    platform::Vector2 p = p0 + (p1 - p0) * u;
    cameraNode_->SetPosition((1 - z) * 0.5f * static_cast<float>(canvasWidth_) - z * p.x,
                             (1 - z) * 0.5f * static_cast<float>(canvasHeight_) - z * p.y);
    cameraNode_->SetScale(z);
}

// Works out the target afresh on each call, so a move toward an object tracks it while it moves.
// An unknown command type or object gives a default placement.
std::shared_ptr<MoveCameraXY> Scene2D::ResolveCameraTarget(const MoveCamera* command) {
    auto neutral = [] { return std::make_shared<MoveCameraXY>(); };
    if (auto* xy = dynamic_cast<const MoveCameraXY*>(command))
        return Itself(xy);
    auto* byId = dynamic_cast<const MoveCameraID*>(command);
    if (!byId) return neutral();
    auto object = GetObject(byId->targetID);
    if (!object) return neutral();
    auto result = neutral();
    const float halfW = 0.5f * static_cast<float>(canvasWidth_), halfH = 0.5f * static_cast<float>(canvasHeight_);
    if (auto anchor = FindAnchor(*object, byId->anchor)) {
        if (platform::Object* container = cameraNode_ ? cameraNode_->FindLayerObject(anchor->GetAnchorLayer()) : nullptr) {
            platform::Vector3 q = container->transform().InverseTransformPoint(anchor->GetAnchorPoint());
            // Layer coordinates become offsets from the canvas centre, as SetCamera expects: 600
            // on a canvas 1000 wide gives 100.
            result->x = q.x - halfW;
            result->y = q.y - halfH;
            // Dividing by the container's scale takes the layer's current zoom out of the result.
            // The sign is dropped because UsableZoom refuses negative values.
            result->scale = std::fabs(anchor->GetAnchorScale() / container->transform().lossyScale().x);
            return result;
        }
    }
    result->x = object->rootNode->GetX() - halfW;
    result->y = object->rootNode->GetY() - halfH;
    result->scale = object->rootNode->GetScale();
    return result;
}

// Follows the steps of ResolveCameraTarget, but the result stays in layer coordinates with no
// half-canvas offset, because it positions an object and not the camera.
std::shared_ptr<MoveObjectXY> Scene2D::ResolveObjectTarget(const MoveObject* command) {
    auto neutral = [] { return std::make_shared<MoveObjectXY>(); };
    if (auto* xy = dynamic_cast<const MoveObjectXY*>(command))
        return Itself(xy);
    auto* byId = dynamic_cast<const MoveObjectID*>(command);
    if (!byId) return neutral();
    auto target = GetObject(byId->targetID);
    if (!target) return neutral();
    auto result = neutral();
    if (auto anchor = FindAnchor(*target, byId->anchor)) {
        if (platform::Object* container = cameraNode_ ? cameraNode_->FindLayerObject(anchor->GetAnchorLayer()) : nullptr) {
            platform::Vector3 q = container->transform().InverseTransformPoint(anchor->GetAnchorPoint());
            result->x = q.x;
            result->y = q.y;
            // The anchor's own scale is multiplied by that of the target's root; the camera
            // version uses GetAnchorScale instead.
            result->scale = target->rootNode->GetScale() * anchor->GetScale();
            return result;
        }
    }
    result->x = target->rootNode->GetX();
    result->y = target->rootNode->GetY();
    result->scale = target->rootNode->GetScale();
    return result;
}

}  // namespace player
