#pragma once

#include "platform/core/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class CloneMap;
class Object;
class Transform;

// A part of an object, found on it by type. Made only by Object::AddComponent, which may pass constructor
// arguments; object() already works inside the constructor. Freed at the end of the frame it is destroyed
// in, or with its object.
//
// Copies (Object::Instantiate) are made by Clone, usually `return target.AddComponent<T>(*this);` over a
// copy constructor that copies the settings and none of the run-time state; afterwards every copy's
// RemapReferences points the handles it holds into the copied tree.
class Component {
public:
    virtual ~Component();
    Component& operator=(const Component&) = delete;

    // A copy of this component on `target`, an inactive object that Instantiate is building; none for a
    // kind that cannot be copied (Instantiate leaves it out and says so in the log).
    virtual Component* Clone(Object& target) const;
    // Points handles to objects and components of the copied tree at their copies.
    virtual void RemapReferences(const CloneMap& map);

    Object* object() const { return owner_; }
    Transform& transform() const;
    const std::string& name() const;  // the object's
    bool destroyed() const { return destroyed_; }
    const std::shared_ptr<detail::Liveness>& liveness() const { return life_; }

    // The same lookups as the object's.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

protected:
    Component();
    // For Clone: a new component of the object being built, nothing of the original's identity.
    Component(const Component& other);

private:
    friend class Object;
    friend void Destroy(Component* component);
    friend void Destroy(Object* object);
    Object* owner_;
    std::shared_ptr<detail::Liveness> life_ = std::make_shared<detail::Liveness>();
    bool destroyed_ = false;
};

}  // namespace platform
