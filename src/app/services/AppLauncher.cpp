#include "app/services/AppLauncher.h"

#include <memory>

#include "app/services/AppServices.h"
#include "engine/Init.h"
#include "text/I18N.h"

namespace player {

namespace {
std::unique_ptr<AppServices>& Services() {
    static std::unique_ptr<AppServices> services;
    return services;
}
}  // namespace

void AppLauncher::Install() {
    // The loading views are built and shown before the app services run: they speak the built-in texts
    // from their first frame.
    I18N::SetI18N(AppServices::BuiltInTexts());
    Init::launcher = [] { Launch(); };
}

void AppLauncher::Launch() {
    if (!Services()) Services() = std::make_unique<AppServices>();
}

AppServices* AppLauncher::services() { return Services().get(); }

void AppLauncher::Reset() { Services().reset(); }

}  // namespace player
