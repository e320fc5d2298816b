#pragma once

#include <memory>
#include <utility>

namespace player {

// The life of an object whose callbacks may arrive after it is gone (server answers, downloads, waits):
// a callback wrapped by Guard runs only while its owner has not ended the lifetime. Main thread only.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    // Guarded callbacks still on their way do nothing from now on.
    void End() { alive_.reset(); }

    template <class F>
    auto Guard(F f) const {
        return [alive = std::weak_ptr<bool>(alive_), f = std::move(f)](auto&&... args) {
            if (!alive.expired()) f(std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace player
