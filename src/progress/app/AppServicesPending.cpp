// Stand-ins for the steps whose bodies are written in AppServicesUI.cpp and AppServicesPlay.cpp, so that
// the start sequence links and runs before they land: each completes at once or does nothing, and says so
// in the log. Each goes when its real body arrives.
#include "progress/app/AppServices.h"

#include "platform/services/Log.h"

namespace player {

namespace {
void Pending(const char* step) { platform::Log::Info(std::string("AppServices: ") + step + " is not built yet"); }
}  // namespace

std::shared_ptr<EngineBridge> MakeEngineBridge(const std::shared_ptr<AnalyticsWriter>&) {
    Pending("the engine bridge");
    return nullptr;
}

}  // namespace player
