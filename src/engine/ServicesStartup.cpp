#include "engine/ServicesStartup.h"

#include "platform/services/Log.h"
#include "platform/services/OnlineServices.h"

namespace player {

void ServicesStartup::Start() {
    if (platform::OnlineServices::State() != platform::OnlineServicesState::Uninitialized) return;
    platform::OnlineServices::Initialize([](bool ok, const std::string& error) {
        if (!ok) platform::Log::Error("Online services initialization failed: " + error);
    });
}

void ServicesStartup::Update() {
    // The stand-in SDK makes progress only when polled; a real one would run on its own.
    if (platform::OnlineServices::State() == platform::OnlineServicesState::Initializing)
        platform::OnlineServices::Poll();
}

}  // namespace player
