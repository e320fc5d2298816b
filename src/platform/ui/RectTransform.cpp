/*
 * Turns anchors, pivot, anchored position and size delta into a rectangle and a local position,
 * and maps screen points onto that rectangle. The size is never stored: rect() works it out from
 * the parent chain on each call. The position is stored, in the Transform, and Apply writes it
 * there, so a setter has to end in Apply or Changed for its new value to show. Changed also
 * re-places the rectangles below, whose positions depend on this one's size and pivot.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/graphics/Camera.h"

namespace platform::ui {

RectTransform::RectTransform(const RectTransform& o)
    : Component(o),
      anchorMin_(o.anchorMin_),
      anchorMax_(o.anchorMax_),
      pivot_(o.pivot_),
      anchoredPosition_(o.anchoredPosition_),
      sizeDelta_(o.sizeDelta_),
      drivenByCanvas_(o.drivenByCanvas_) {}

Component* RectTransform::Clone(Object& target) const { return target.AddComponent<RectTransform>(*this); }

RectTransform* RectTransform::parentRectTransform() const {
    Object* p = object()->parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

// Without a parent rectangle this is a default Rect.
Rect RectTransform::parentRect() const {
    RectTransform* p = parentRectTransform();
    return p ? p->rect() : Rect{};
}

// Given in local space with the pivot at the origin. In a parent 400 wide, anchors 0 to 1,
// sizeDelta -20 and pivot 0.5 give a width of 380 and an x of -190.
Rect RectTransform::rect() const {
    Rect pr = parentRect();
    float w = (anchorMax_.x - anchorMin_.x) * pr.width + sizeDelta_.x;
    float h = (anchorMax_.y - anchorMin_.y) * pr.height + sizeDelta_.y;
    return {-pivot_.x * w, -pivot_.y * h, w, h};
}

// Places the pivot at the same fraction between the anchors, then shifts it by the anchored
// position. With a parent spanning -200 to 200, anchors 0 to 1, pivot 0.5 and an anchored x of 10,
// the local x is 10. A root or canvas-driven rectangle keeps the position it has, and z is left
// alone.
void RectTransform::Apply() {
    if (drivenByCanvas_ || !object()->parent()) return;
    Rect pr = parentRect();
    float minX = pr.x + anchorMin_.x * pr.width, maxX = pr.x + anchorMax_.x * pr.width;
    float minY = pr.y + anchorMin_.y * pr.height, maxY = pr.y + anchorMax_.y * pr.height;
    Vector3 p = transform().localPosition();
    p.x = minX + (maxX - minX) * pivot_.x + anchoredPosition_.x;
    p.y = minY + (maxY - minY) * pivot_.y + anchoredPosition_.y;
    transform().SetLocalPosition(p);
}

// The walk stops at a child without a RectTransform, so rectangles further below it are not
// reached.
void RectTransform::ForceUpdateRectTransforms() {
    Apply();
    for (Transform* child : transform().children())
        if (auto* rt = child->object()->GetComponent<RectTransform>()) rt->ForceUpdateRectTransforms();
}

void RectTransform::Changed() { ForceUpdateRectTransforms(); }

void RectTransform::SetAnchorMin(Vector2 v) {
    anchorMin_ = v;
    Changed();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    anchorMax_ = v;
    Changed();
}
// Sets both before updating, so the subtree is walked once and not placed from a half-changed
// pair.
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    Changed();
}
void RectTransform::SetPivot(Vector2 v) {
    pivot_ = v;
    Changed();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    // Moving changes neither size nor pivot, so the children's local positions still hold and
    // Apply alone will do.
    Apply();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    sizeDelta_ = v;
    Changed();
}

// How far the lower left corner lies from the lower left anchor: anchored 10, size 100 and pivot
// 0.5 give 10 - 50 = -40, and offsetMax gives 60.
Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}
Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition_.x + sizeDelta_.x * (1 - pivot_.x), anchoredPosition_.y + sizeDelta_.y * (1 - pivot_.y)};
}

// Moves one corner and holds the opposite one. Going from -40 to -20 with size 100, anchored 10
// and pivot 0.5 makes the size 80 and the anchored position 20, so offsetMax is still 20 + 40 =
// 60.
void RectTransform::SetOffsetMin(Vector2 v) {
    Vector2 d = v - offsetMin();
    sizeDelta_ = sizeDelta_ - d;
    anchoredPosition_ = anchoredPosition_ + Vector2{d.x * (1 - pivot_.x), d.y * (1 - pivot_.y)};
    Changed();
}
// The mirror case: shifting by the pivot's share of the change keeps offsetMin where it was.
void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 d = v - offsetMax();
    sizeDelta_ = sizeDelta_ + d;
    anchoredPosition_ = anchoredPosition_ + Vector2{d.x * pivot_.x, d.y * pivot_.y};
    Changed();
}

void RectTransform::Stretch() {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    anchoredPosition_ = {};
    sizeDelta_ = {};
    Changed();
}

// Solves rect() for sizeDelta: to be 300 wide in a parent of 400 with anchors 0 to 1, it becomes
// -100. The result is fixed to the parent's present size, so stretched anchors make it follow
// later changes of the parent.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Rect pr = parentRect();
    if (axis == Axis::Horizontal) sizeDelta_.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
    else sizeDelta_.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
    Changed();
}

// Both anchors on the axis collapse onto the edge, so sizeDelta becomes the size itself and any
// stretching on that axis ends; the other axis is untouched. From the top, inset 10, size 50 and
// pivot 0.5 give an anchored y of -10 - 25 = -35.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    bool vertical = edge == Edge::Top || edge == Edge::Bottom;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float anchor = end ? 1.0f : 0.0f;
    float& aMin = vertical ? anchorMin_.y : anchorMin_.x;
    float& aMax = vertical ? anchorMax_.y : anchorMax_.x;
    float& sd = vertical ? sizeDelta_.y : sizeDelta_.x;
    float& ap = vertical ? anchoredPosition_.y : anchoredPosition_.x;
    float pv = vertical ? pivot_.y : pivot_.x;
    aMin = aMax = anchor;
    sd = size;
    ap = end ? -inset - size * (1 - pv) : inset + size * pv;
    Changed();
}

// Order: lower left, upper left, upper right, lower right.
std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    Rect r = rect();
    return {Vector3{r.x, r.y, 0}, Vector3{r.x, r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0}, Vector3{r.xMax(), r.y, 0}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    auto c = GetLocalCorners();
    Matrix4x4 m = transform().localToWorldMatrix();
    for (auto& v : c) v = m.MultiplyPoint(v);
    return c;
}

RectTransform* EnsureRectTransform(Object* object) {
    if (!object) return nullptr;
    if (auto* rt = object->GetComponent<RectTransform>()) return rt;
    return object->AddComponent<RectTransform>();
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 world) {
    // With no camera, world units are taken as screen units.
    if (!camera) return world.xy();
    return camera->WorldToScreenPoint(world).xy();
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector2& local) {
    Matrix4x4 toLocal = rect.transform().worldToLocalMatrix();
    Vector3 world = camera ? camera->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0}) : Vector3{screenPoint.x, screenPoint.y, 0};
    if (!camera) {
        local = toLocal.MultiplyPoint(world).xy();
        return true;
    }
    // Orthographic: the ray runs along the camera's forward axis; meet the rectangle's plane.
    Vector3 forward = camera->transform().TransformDirection({0, 0, 1});
    // In local space the rectangle's plane is z = 0, so the hit is where the ray's z reaches 0: an
    // origin z of -10 and a direction z of 2 give t = 5.
    Vector3 origin = toLocal.MultiplyPoint(world);
    Vector3 dir = toLocal.MultiplyVector(forward);
    // The ray runs parallel to the plane, and dividing by dir.z would blow up. It counts as a hit
    // only if the origin already lies in the plane, though local is written either way.
    if (std::fabs(dir.z) < 1e-9f) {
        local = origin.xy();
        return std::fabs(origin.z) < 1e-4f;
    }
    float t = -origin.z / dir.z;
    local = {origin.x + dir.x * t, origin.y + dir.y * t};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Camera* camera) {
    Vector2 p;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, p)) return false;
    Rect r = rect.rect();
    // All four edges count as inside, so a point on the border shared by two touching rectangles
    // is in both.
    return p.x >= r.x && p.x <= r.xMax() && p.y >= r.y && p.y <= r.yMax();
}

}  // namespace platform::ui
