/*
 * Computes world placement from local values and maintains the object tree. Only local position,
 * rotation and scale are stored; each world getter walks up through the parents on every call, and
 * each world setter converts its value back into the parent's space. Child lists and the shared
 * list of roots hold plain pointers, and SetParent keeps parent link, sibling list and scene in
 * step.
 */
#include "platform/core/Transform.h"

#include "platform/services/Log.h"
#include "platform/core/Object.h"
#include "platform/core/WorldState.h"

#include <algorithm>

namespace platform {

const std::shared_ptr<detail::Liveness>& Transform::liveness() const { return owner_->liveness(); }

void Transform::SetLocalRotation(const Quaternion& rotation) {
    // Normalized first, because the angles and every world rotation below are derived from the
    // stored value.
    localRotation_ = rotation.Normalized();
    localEuler_ = localRotation_.EulerAngles();
}

void Transform::SetLocalEulerAngles(Vector3 degrees) {
    localRotation_ = Quaternion::Euler(degrees);
    localEuler_ = NormalizeDegrees(degrees);  // kept as given, so (180, 0, 0) does not read back as (0, 180, 180)
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    // The parent's matrix stands on the left, so a point goes through the local transform first
    // and then outwards to the root.
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    Matrix4x4 inverse;
    localToWorldMatrix().Inverse(inverse);
    return inverse;
}

Vector3 Transform::position() const {
    // The local position is measured in the parent's space. Under an unrotated root parent at (10,
    // 0, 0) with scale 2, a local (1, 0, 0) lies at (12, 0, 0).
    return parent_ ? parent_->localToWorldMatrix().MultiplyPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 position) {
    localPosition_ = parent_ ? parent_->worldToLocalMatrix().MultiplyPoint(position) : position;
}

Quaternion Transform::rotation() const {
    return parent_ ? (parent_->rotation() * localRotation_).Normalized() : localRotation_;
}

void Transform::SetRotation(const Quaternion& rotation) {
    // The inverse cancels the parent's part: rotation() later multiplies the parent's rotation
    // back in and arrives at the requested one.
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * rotation : rotation);
}

Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vector3 Transform::TransformPoint(Vector3 local) const { return localToWorldMatrix().MultiplyPoint(local); }
Vector3 Transform::InverseTransformPoint(Vector3 world) const { return worldToLocalMatrix().MultiplyPoint(world); }
Vector3 Transform::TransformDirection(Vector3 local) const { return rotation() * local; }
Vector3 Transform::InverseTransformDirection(Vector3 world) const {
    return Quaternion::Inverse(rotation()) * world;
}
Vector3 Transform::TransformVector(Vector3 local) const { return localToWorldMatrix().MultiplyVector(local); }
Vector3 Transform::InverseTransformVector(Vector3 world) const {
    return worldToLocalMatrix().MultiplyVector(world);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

std::vector<Transform*>& Transform::Siblings() const {
    // This is the live list, chosen by the current parent_, so the same call gives another list
    // once parent_ changes.
    return parent_ ? parent_->children_ : detail::World().roots;
}

namespace {
// Roots of all scenes share one list; sibling indexes of roots count within the object's own scene.
bool SameGroup(const Transform* a, const Transform* b) {
    // Both arguments come from one sibling list, so when one has a parent they share it, and only
    // roots need their scenes compared.
    return a->parent() || a->object()->scene() == b->object()->scene();
}
}  // namespace

// With roots A (scene 1), B (scene 2) and C (scene 1), C has index 1, because B is not counted. An
// object missing from the list also gets 0.
int Transform::GetSiblingIndex() const {
    int index = 0;
    for (Transform* t : Siblings()) {
        if (t == this) return index;
        if (SameGroup(t, this)) ++index;
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto& list = Siblings();
    auto self = std::find(list.begin(), list.end(), this);
    if (self == list.end()) return;
    // Removed before counting, so the index refers to the order among the remaining siblings.
    list.erase(self);
    if (index < 0) index = 0;
    // The position in the shared list before the index-th member of this one's group.
    size_t pos = 0;
    int seen = 0;
    while (pos < list.size()) {
        if (SameGroup(list[pos], this)) {
            // For A (scene 1), B (scene 2), C (scene 1) and index 1, the walk stops at C and
            // inserts between B and C. An index past the group's end never matches and puts the
            // object last in the list.
            if (seen == index) break;
            ++seen;
        }
        ++pos;
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos), this);
}

void Transform::SetAsLastSibling() {
    auto& list = Siblings();
    auto self = std::find(list.begin(), list.end(), this);
    if (self == list.end()) return;
    list.erase(self);
    // The end of the shared list is also the last place within the object's own scene.
    list.push_back(this);
}

Transform* Transform::Find(std::string_view path) const {
    if (path.empty()) return nullptr;
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (name.empty()) continue;  // "a//b" and a trailing '/' are read as "a/b"
        const Transform* next = nullptr;
        // The first match at each level is final. If two children are named "Panel" and only the
        // second has a "Button", "Panel/Button" finds nothing.
        for (Transform* child : at->children_)
            if (!child->owner_->destroyed() && child->owner_->name() == name) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    // A path made only of slashes never leaves this object and gives null.
    return at == this ? nullptr : const_cast<Transform*>(at);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (owner_->destroyed()) return;
    // IsChildOf is also true for the object itself, so this one test covers both cases. A cycle
    // would keep root() and the world getters from ever ending.
    if (parent && parent->IsChildOf(this)) {
        Log::Error("Cannot make \"" + parent->owner_->name() + "\" the parent of \"" + owner_->name() +
                   "\": it is the object itself or one of its children");
        return;
    }
    if (parent && parent->owner_->destroyed()) {
        Log::Error("Cannot make the destroyed \"" + parent->owner_->name() + "\" the parent of \"" +
                   owner_->name() + "\"");
        return;
    }
    // The world values and the scene must be read before parent_ changes, since they are computed
    // through it.
    Vector3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Vector3 worldScale = lossyScale();
    int scene = owner_->scene();

    auto& old = Siblings();
    // Siblings() follows parent_, so the removal has to come before the assignment and the
    // insertion after it.
    old.erase(std::remove(old.begin(), old.end(), this), old.end());
    parent_ = parent;
    Siblings().push_back(this);

    // A child belongs to its parent's scene; a new root stays in the scene it was in.
    int newScene = parent ? parent->owner_->scene() : scene;
    // Walks the whole subtree, starting with this object, so that no descendant keeps the old
    // scene.
    std::vector<Transform*> stack{this};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->owner_->scene_ = newScene;
        for (Transform* c : t->children_) stack.push_back(c);
    }

    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        Vector3 parentScale = parent ? parent->lossyScale() : Vector3::One();
        // A world scale of 6 under a parent scale of 2 gives a local 3. Where the parent's scale
        // is 0 no local value can restore the world scale, so the old local one is kept.
        auto divide = [](float world, float by, float keep) { return by != 0 ? world / by : keep; };
        localScale_ = {divide(worldScale.x, parentScale.x, localScale_.x),
                       divide(worldScale.y, parentScale.y, localScale_.y),
                       divide(worldScale.z, parentScale.z, localScale_.z)};
    }
    // Comes last, when the parent links and scenes are already the new ones.
    owner_->RefreshActive();
}

}  // namespace platform
