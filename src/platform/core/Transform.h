#pragma once

#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector.h"

#include <memory>
#include <string_view>
#include <vector>

namespace platform {

class Object;

// Where an object is: position, rotation and scale relative to its parent, and its place among its
// siblings. Every Object has exactly one, for its whole life.
class Transform {
public:
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Object* object() const { return owner_; }
    const std::shared_ptr<detail::Liveness>& liveness() const;  // the object's, for Ref<Transform>

    // Relative to the parent.
    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 position) { localPosition_ = position; }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& rotation);
    Vector3 localEulerAngles() const { return localEuler_; }  // degrees, each in [0, 360)
    void SetLocalEulerAngles(Vector3 degrees);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 scale) { localScale_ = scale; }

    // In the world.
    Vector3 position() const;
    void SetPosition(Vector3 position);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& rotation);
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // The parents' scales times this one, axis by axis (exact unless a rotated parent is scaled unevenly).
    Vector3 lossyScale() const;

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const;  // rotation only
    Vector3 InverseTransformDirection(Vector3 world) const;
    Vector3 TransformVector(Vector3 local) const;     // rotation and scale
    Vector3 InverseTransformVector(Vector3 world) const;

    // Hierarchy. A parent of null makes the object a root of its scene. worldPositionStays keeps the world
    // position, rotation and scale; otherwise the local values are kept. Parenting to itself, to one of
    // its descendants or to a destroyed object is refused with an error in the log.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    bool IsChildOf(const Transform* ancestor) const;  // also true for itself

    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;  // null when out of range
    std::vector<Transform*> children() const { return children_; }  // a snapshot
    // Among roots, the order within the object's scene.
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A child by name, or by a path of names separated by '/', ("Panel/Button"); first match in sibling
    // order, destroyed objects skipped.
    Transform* Find(std::string_view path) const;

private:
    friend class Object;
    friend class World;
    explicit Transform(Object* owner) : owner_(owner) {}

    std::vector<Transform*>& Siblings() const;

    Object* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localEuler_;
    Vector3 localScale_{1, 1, 1};
};

}  // namespace platform
