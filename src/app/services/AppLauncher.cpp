#include "app/services/AppLauncher.h"

#include <memory>

#include "app/services/AppServices.h"
#include "engine/Init.h"

namespace player {

namespace {
std::unique_ptr<AppServices>& Services() {
    static std::unique_ptr<AppServices> services;
    return services;
}
}  // namespace

void AppLauncher::Install() { Init::launcher = [] { Launch(); }; }

void AppLauncher::Launch() {
    if (!Services()) Services() = std::make_unique<AppServices>();
}

AppServices* AppLauncher::services() { return Services().get(); }

void AppLauncher::Reset() { Services().reset(); }

}  // namespace player
