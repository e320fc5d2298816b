/*
 * Announces the app controller in the log and installs a lifecycle hook whose callbacks count
 * frames in this object and log pauses and resumes.
 */
#include "progress/app/AppServices.h"

#include "platform/services/Log.h"

namespace player {

std::optional<ServerSettings> AppServices::server;

AppServices::AppServices() {
    platform::Log::Info("AppServices: started");
    hook_ = std::make_unique<LifecycleHook>(nullptr, [this] { ++frames_; }, nullptr, [](bool paused) {
        platform::Log::Info(paused ? "AppServices: paused" : "AppServices: resumed");
    });
}

AppServices::~AppServices() = default;

}  // namespace player
