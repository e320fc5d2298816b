#pragma once

#include <memory>

#include "engine/LifecycleHook.h"

namespace player {

// The app controller. For now it only announces itself and keeps its lifecycle hook; content download,
// menus and playback come with the progress and app-services subsystem.
class AppServices {
public:
    AppServices();

    const LifecycleHook& hook() const { return *hook_; }
    int framesSeen() const { return frames_; }

private:
    std::unique_ptr<LifecycleHook> hook_;
    int frames_ = 0;
};

}  // namespace player
