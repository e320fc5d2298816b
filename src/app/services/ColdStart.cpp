/*
 * Drives the start of the player as a chain of asynchronous steps, from reading the settings to
 * the playing story. A step hands its results to the run's members, and the completion made by
 * Then starts the following one, so the order of the calls is the order in which the members
 * become valid. The settings object is shared with the app services, which is how a language
 * chosen during Localize reaches the later steps.
 */
#include "app/services/ColdStart.h"

#include <utility>

#include "data/SaveData.h"
#include "progress/LocalUserSettings.h"
#include "storage/resources/WebResourceProvider.h"

namespace player {

// `next` captures a bare `this`; the `self` held beside it keeps that pointer valid. It is not
// moved out when called, so a completion can run more than once, as SetupSeasons needs.
template <class F>
auto ColdStart::Then(F next) {
    return services_.lifetime().Guard([self = shared_from_this(), next = std::move(next)](auto&&... args) {
        next(std::forward<decltype(args)>(args)...);
    });
}

// Nobody stores the run: after this line it lives on through the pending completion alone.
void ColdStart::Run(AppServices& services) { std::make_shared<ColdStart>(services)->ReadSettings(); }

void ColdStart::ReadSettings() {
    settings_ = LocalUserSettings::Read(LocalUserSettings::kFileName);
    Localize();
}

void ColdStart::Localize() {
    services_.Localize(services_.applicationId(), settings_, Then([this](std::vector<std::string> languages) {
                           languages_ = std::move(languages);
                           Login();
                       }));
}

void ColdStart::Login() {
    services_.Login(services_.applicationId(),
                    Then([this](std::shared_ptr<Drama> drama, ServerConstants constants, LoginData loginData,
                                AppServices::StatusPtr status) {
                        drama_ = std::move(drama);
                        constants_ = std::move(constants);
                        loginData_ = std::move(loginData);
                        status_ = std::move(status);
                        InitUI();
                    }));
}

void ColdStart::InitUI() {
    services_.InitUI(loginData_, status_, constants_, settings_, languages_, Then([this] { SetupShopOffers(); }));
}

void ColdStart::SetupShopOffers() {
    services_.SetupShopOffers(Then([this] { SetupResourcesProvider(); }));
}

void ColdStart::SetupResourcesProvider() {
    // Without a drama the package name is empty; the step is still taken.
    services_.SetupResourcesProvider(drama_ ? drama_->package : std::string(),
                                     Then([this](std::shared_ptr<WebResourceProvider> provider) {
                                         provider_ = std::move(provider);
                                         LoadSaveStore();
                                     }));
}

void ColdStart::LoadSaveStore() {
    // Returns directly, without a completion, and must precede SetupSeasons, which delivers a
    // save.
    services_.LoadSaveStore(status_ ? status_->userId : std::string(), settings_->language);
    SetupSeasons();
}

// The player may pick another season later, from the menu: each pick goes on from here again.
void ColdStart::SetupSeasons() {
    services_.SetupSeasons(drama_, Then([this](std::shared_ptr<SaveData> save) {
                               save_ = std::move(save);
                               LoadResources();
                           }));
}

void ColdStart::LoadResources() {
    std::optional<std::string> episodeId, chapterId;
    // A null save leaves both ids unset, and FindChapter is then asked without a position.
    if (save_) {
        episodeId = save_->episodeId;
        chapterId = save_->chapterId;
    }
    services_.LoadResources(provider_, AppServices::FindChapter(drama_.get(), episodeId, chapterId),
                            Then([this] { Play(); }));
}

// The last step passes no completion, so it does not prolong the run.
void ColdStart::Play() { services_.Play(provider_, drama_, settings_->language); }

}  // namespace player
