#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace platform {

namespace detail {
// Shared by an object or component and every handle to it; outlives the thing it describes.
struct Liveness {
    bool alive = true;
};
}  // namespace detail

// Thrown when code reaches through a handle whose object or component has been destroyed.
class NullReferenceError : public std::logic_error {
public:
    NullReferenceError() : std::logic_error("The object of this reference has been destroyed or was never set") {}
};

// A handle to an Object, a Component or a Transform that reads as null once its target is destroyed.
// Lookups hand out plain pointers, valid until the end of the frame; keep a Ref for anything longer.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target), life_(target ? target->liveness() : nullptr) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : ptr_(other.ptr_), life_(other.life_) {}

    T* get() const { return ptr_ && life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return get() != nullptr; }

    // The target as U when it is one (and alive), else an empty handle.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }
    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    // Handles compare by what they read as: two handles of destroyed targets are both null, so equal.
    template <class U>
    bool operator==(const Ref<U>& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

private:
    template <class U>
    friend class Ref;
    T* Checked() const {
        T* p = get();
        if (!p) throw NullReferenceError();
        return p;
    }
    T* ptr_ = nullptr;
    std::shared_ptr<const detail::Liveness> life_;
};

}  // namespace platform
