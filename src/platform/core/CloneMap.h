#pragma once

#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

class Object;
class Transform;

// What Object::Instantiate copied: each original object and component with its copy. Components use it in
// RemapReferences to point their handles at the copies: `map(label_);` turns a handle to a label inside
// the copied tree into one to the copied label and leaves a handle to anything outside alone.
class CloneMap {
public:
    Object* Find(const Object* original) const;
    Component* Find(const Component* original) const;
    Transform* Find(const Transform* original) const;

    template <class T>
    void operator()(Ref<T>& ref) const {
        T* target = ref.get();
        if (!target) return;
        if constexpr (std::is_same_v<std::remove_const_t<T>, Object>) {
            if (Object* o = Find(static_cast<const Object*>(target))) ref = Ref<T>(o);
        } else if constexpr (std::is_same_v<std::remove_const_t<T>, Transform>) {
            if (Transform* t = Find(static_cast<const Transform*>(target))) ref = Ref<T>(t);
        } else {
            if (Component* c = Find(static_cast<const Component*>(target))) ref = Ref<T>(dynamic_cast<T*>(c));
        }
    }
    template <class T>
    void operator()(std::vector<Ref<T>>& refs) const {
        for (Ref<T>& r : refs) (*this)(r);
    }

    void Add(const Object* original, Object* copy) { objects_[original] = copy; }
    void Add(const Component* original, Component* copy) { components_[original] = copy; }
    const std::unordered_map<const Component*, Component*>& components() const { return components_; }

private:
    std::unordered_map<const Object*, Object*> objects_;
    std::unordered_map<const Component*, Component*> components_;
};

}  // namespace platform
