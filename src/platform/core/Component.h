#pragma once

#include "platform/core/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Object;
class Transform;

// A part of an object, found on it by type. Made only by Object::AddComponent, which may pass constructor
// arguments; object() already works inside the constructor. Freed at the end of the frame it is destroyed
// in, or with its object.
class Component {
public:
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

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

private:
    friend class Object;
    friend void Destroy(Component* component);
    friend void Destroy(Object* object);
    Object* owner_;
    std::shared_ptr<detail::Liveness> life_ = std::make_shared<detail::Liveness>();
    bool destroyed_ = false;
};

}  // namespace platform
