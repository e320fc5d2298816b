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

void AppServices::Localize(const std::string&, const std::shared_ptr<LocalUserSettings>&,
                           Done<std::vector<std::string>> onFinished) {
    Pending("Localize");
    onFinished({});
}

void AppServices::InitUI(const LoginData&, const StatusPtr&, const ServerConstants&,
                         const std::shared_ptr<LocalUserSettings>&, const std::vector<std::string>&,
                         Action onFinished) {
    Pending("InitUI");
    onFinished();
}

void AppServices::SetupShopOffers(Action onFinished) {
    Pending("SetupShopOffers");
    onFinished();
}

std::string AppServices::ConvertCurrency(CurrencyKind) { return {}; }

}  // namespace player
