#pragma once

#include "platform/core/CloneMap.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

// A named scene object: a transform, children, an active flag, a render layer and components. The world
// owns every object; create them with Object::Create and end them with Destroy. Pointers handed out stay
// valid until the end of the frame; keep a Ref<Object> (or Ref<SomeComponent>) across frames.
class Object {
public:
    // A new object, active, as the last child of parent or, without one, as a root of the active scene
    // (of the scene being built while a scene builder runs).
    static Object* Create(std::string name = {}, Transform* parent = nullptr);
    static Object* Create(std::string name, Object* parent) {
        return Create(std::move(name), parent ? &parent->transform() : nullptr);
    }

    // A deep copy of an object and its subtree as the last child of parent (a root without one), with
    // its local placement: names, active flags, layers and every component that can be copied. Handles
    // that pointed into the original's subtree point into the copy; the others are kept. The copy's
    // behaviours wake (Awake, OnEnable) only once the whole copy is made. Null for a null or destroyed
    // original.
    static Object* Instantiate(const Object* original, Transform* parent = nullptr);
    static Object* Instantiate(const Object* original, Object* parent) {
        return Instantiate(original, parent ? &parent->transform() : nullptr);
    }
    // The same for the object of a component; the result is the copy's matching component.
    template <class T>
    static T* Instantiate(const T* original, Transform* parent = nullptr);

    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t id() const { return id_; }  // unique for the run
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    const std::shared_ptr<detail::Liveness>& liveness() const { return life_; }

    // activeSelf is the object's own flag; activeInHierarchy also needs every ancestor active. Changing
    // either runs the OnEnable/OnDisable (and first Awake) of the behaviours concerned before returning.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    int layer() const { return layer_; }
    void SetLayer(int layer);  // 0 to 31; anything else is refused with an error in the log

    int scene() const { return scene_; }  // build index of its scene; -1 when made before any scene
    bool destroyed() const { return destroyed_; }

    // Hierarchy, as on the transform.
    Object* parent() const;
    int childCount() const { return transform_.childCount(); }
    Object* GetChild(int index) const;
    std::vector<Object*> children() const;
    Object* Find(std::string_view path) const;  // see Transform::Find

    // Components. T may pass arguments to its constructor; a Behaviour added to an active object gets
    // Awake and OnEnable before AddComponent returns.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    // Lookups by type (T or derived from it), in the order added, skipping destroyed components. The
    // "InChildren" forms search this object first, then its descendants depth first in sibling order,
    // skipping inactive objects unless asked; "InParent" searches this object, then its ancestors.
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

private:
    friend class Transform;
    friend class Component;
    friend class Behaviour;
    friend class World;
    friend struct ObjectAccess;
    friend void Destroy(Object* object);
    friend void Destroy(Component* component);

    explicit Object(std::string name);
    static Object* InstantiateInto(const Object* original, Transform* parent, CloneMap& map);

    struct Building;  // sets the owner that a component's constructor picks up
    static Object*& ComponentOwnerSlot();
    void Attach(std::unique_ptr<Component> component);
    void RefreshActive();
    void Visit(bool includeInactive, const std::function<void(const Object&)>& visit) const;

    uint64_t id_;
    std::string name_;
    Transform transform_{this};
    std::shared_ptr<detail::Liveness> life_ = std::make_shared<detail::Liveness>();
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    int layer_ = 0;
    int scene_ = -1;
};

// Deactivates at once (OnDisable runs before returning; routines stop), reads as null through every Ref
// from then on, and is freed at the end of the frame (OnDestroy runs then). Destroying an object destroys
// its children and components. Null or already destroyed: nothing happens.
void Destroy(Object* object);
void Destroy(Component* component);
template <class T>
void Destroy(const Ref<T>& ref) {
    Destroy(ref.get());
}

// --- templates ---------------------------------------------------------------------------------------------

struct Object::Building {
    explicit Building(Object* owner) : saved(ComponentOwnerSlot()) { ComponentOwnerSlot() = owner; }
    ~Building() { ComponentOwnerSlot() = saved; }
    Object* saved;
};

template <class T, class... Args>
T* Object::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent makes components");
    std::unique_ptr<T> made;
    {
        Building building(this);
        made = std::make_unique<T>(std::forward<Args>(args)...);
    }
    T* raw = made.get();
    Attach(std::move(made));
    return raw;
}

template <class T>
T* Object::Instantiate(const T* original, Transform* parent) {
    static_assert(std::is_base_of_v<Component, T>, "Instantiate copies objects or components");
    if (!original || original->destroyed()) return nullptr;
    CloneMap map;
    if (!InstantiateInto(original->object(), parent, map)) return nullptr;
    return dynamic_cast<T*>(map.Find(static_cast<const Component*>(original)));
}

template <class T>
T* Object::GetComponent() const {
    for (auto& c : components_)
        if (!c->destroyed_)
            if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    Visit(includeInactive, [&](const Object& o) {
        if (!found) found = o.GetComponent<T>();
    });
    return found;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    Visit(includeInactive, [&](const Object& o) {
        for (T* t : o.GetComponents<T>()) out.push_back(t);
    });
    return out;
}

template <class T>
T* Object::GetComponentInParent(bool includeInactive) const {
    for (const Object* o = this; o; o = o->parent())
        if (includeInactive || o->activeInHierarchy_)
            if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return owner_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return owner_->GetComponentInParent<T>(includeInactive);
}

}  // namespace platform
