#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/services/AppServices.h"

namespace player {

// One run of the app services' start sequence, from a cold start (or a change of language) to a playing
// story, as named steps: ReadSettings, Localize, Login, InitUI, SetupShopOffers, SetupResourcesProvider,
// LoadSaveStore, SetupSeasons, LoadResources, Play. Each step calls the app services' operation of its
// name and hands over to the next when that reports success; a failing operation shows its own dialog,
// whose OK repeats only that operation, so a run only ever moves forward. The values the steps produce
// are the run's members, set as they are produced. A run lives while a completion of one of its steps is
// pending, and does nothing more once the app services are gone. Main thread only.
class ColdStart : public std::enable_shared_from_this<ColdStart> {
public:
    // Starts a run on `services` from its first step.
    static void Run(AppServices& services);

    explicit ColdStart(AppServices& services) : services_(services) {}

private:
    void ReadSettings();
    void Localize();
    void Login();
    void InitUI();
    void SetupShopOffers();
    void SetupResourcesProvider();
    void LoadSaveStore();
    void SetupSeasons();
    void LoadResources();
    void Play();

    // A completion that runs `next` while the app services live, and keeps this run until then.
    template <class F>
    auto Then(F next);

    AppServices& services_;
    std::shared_ptr<LocalUserSettings> settings_;
    std::vector<std::string> languages_;
    std::shared_ptr<Drama> drama_;
    ServerConstants constants_;
    LoginData loginData_;
    AppServices::StatusPtr status_;
    std::shared_ptr<WebResourceProvider> provider_;
    std::shared_ptr<SaveData> save_;
};

}  // namespace player
