#pragma once

// The app controller signed in to the story server on loopback, with the menu overlay and the loading views
// as the app builds them (540 × 960, real input), its menu and shop set up: for the store purchases and the
// maker's links. The server is the progress tests' story, or the sample story with its own server data.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/screens/LoadingViews.h"
#include "app/screens/MenuOverlay.h"
#include "app/screens/UiKit.h"
#include "app/services/AppServices.h"
#include "engine/Engine.h"
#include "platform/core/Screen.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/input/Input.h"
#include "platform/services/Log.h"
#include "platform/services/OpenUrl.h"
#include "platform/services/Preferences.h"
#include "platform/services/StoreSdk.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "progress/ProgressFixture.h"
#include "progress/menu/MainMenuController.h"
#include "progress/menu/MinigameRegistry.h"
#include "support/GoldenImage.h"
#include "text/I18N.h"
#include "ui/dialogs/LoadingModalUI.h"
#include "ui/dialogs/MenuModalUI.h"
#include "ui/dialogs/ModalMessage.h"
#include "ui/loading/LoadingUI.h"
#include "ui/menu/MenuUI.h"

namespace progresstest {

class AppMenuTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        store.reset();  // the controller makes its own
        player::I18N::ResetForTests();
        player::LoadingUI::ResetForTests();
        player::LoadingModalUI::ResetForTests();
        player::Engine::ResetForTests();
        player::AppServices::ResetBuildSettings();
        platform::Preferences::Reload();
        platform::UrlOpener::Reset();
        platform::Screen::SetSize(540, 960);
        platform::Object::Create("Engine")->AddComponent<player::Engine>();
        player::app::BuildEventSystem();
        loading = player::app::BuildLoadingViews();
        view = player::app::BuildMenuOverlay();
        testsupport::PumpFramesFor(0.1);
        player::LoadingUI::SetShown(false);  // the story plays: the menu is in front
        testsupport::PumpFramesFor(0.1);
    }
    void TearDown() override {
        app.reset();
        platform::ResetStoreSdk();
        player::MinigameRegistry::Reset();
        platform::UrlOpener::Reset();
        player::LoadingUI::ResetForTests();
        player::LoadingModalUI::ResetForTests();
        player::I18N::ResetForTests();
        player::Engine::ResetForTests();
        player::AppServices::ResetBuildSettings();
        platform::Input::Reset();
        platform::Screen::Reset();
        ProgressTest::TearDown();
        platform::Preferences::Reload();
    }

    // The sample story's server data on the sample story as the build makes it.
    void UseSampleStory() {
        std::ifstream in(testsupport::SourceDir() / "tools/sample-story/server.json");
        StartServerOn(json::parse(in), (testsupport::BuildDir() / "sample-story").string());
    }
    // The sample's store: its products at the store's prices, signing with the server's key.
    static std::shared_ptr<platform::FakeStoreSdk> SampleStore() {
        auto catalogue = json::parse(testsupport::ReadFile(testsupport::SourceDir() / "tools/sample-story/store.json"));
        std::vector<platform::StoreProduct> products;
        for (const auto& p : catalogue.at("products"))
            products.push_back({p.at("id"), p.at("localized_price"), p.at("currency_code"), p.at("price")});
        return std::make_shared<platform::FakeStoreSdk>(kStoreKey, products);
    }

    // The controller signed in as the app `package`, the server's texts installed (or `texts` over the menu's
    // own), its menu and shop set up.
    void StartMenu(const std::string& package, std::optional<player::I18N::Table> texts = std::nullopt) {
        player::ApiService::ResetClientForTests();
        player::AppServices::server = player::ServerSettings{package, server->ApiUrl(), server->TokenUrl(), "2",
                                                             "progress-secret", userName(), "pw"};
        app = std::make_unique<player::AppServices>(player::AppServices::Start::Manually);
        player::ProgressStore& progress = app->progress();
        std::string failure;
        bool step = false;
        auto fail = [&](const std::string& m) {
            failure = m;
            step = true;
        };
        auto wait = [&] {
            ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return step; }));
            ASSERT_EQ(failure, "");
            step = false;
        };
        progress.DownloadLanguageList([&](std::vector<std::string>) { step = true; }, fail);
        wait();
        progress.SetLanguage("English", [&] { step = true; }, fail);
        wait();
        player::LoginData login;
        player::ProgressStore::StatusPtr status;
        progress.Login(
            "acct", package, std::nullopt,
            [&](std::shared_ptr<player::Drama>, player::ServerConstants, player::LoginData data,
                player::ProgressStore::StatusPtr s) {
                login = data;
                status = s;
                step = true;
            },
            fail);
        wait();
        if (texts) {
            player::I18N::Table table = *texts;
            for (auto& [key, text] : player::app::MenuTexts()) table.emplace(key, text);
            player::I18N::SetI18N(table);
        } else {
            progress.DownloadI18N([&](player::ProgressStore::TextMap t) {
                player::I18N::SetI18N(t);
                step = true;
            }, fail);
            wait();
        }
        login.loginBonusRubies = login.loginBonusTickets = 0;  // no bonus dialog over the menu
        rubiesAtStart = status ? status->rubies : 0;
        bool done = false;
        app->InitUI(login, status, player::ServerConstants{}, std::make_shared<player::LocalUserSettings>(), {"English"},
                    [&] { done = true; });
        ASSERT_TRUE(done);
        done = false;
        app->SetupShopOffers([&] { done = true; });
        ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return done; }));
        testsupport::PumpFramesFor(0.1);
    }

    player::MainMenuController* menu() const { return app ? app->menu() : nullptr; }
    player::MenuModalUI* modal() const { return view->_modal.get(); }
    // The menu's message dialog text while it shows, else "".
    std::string Message() const {
        player::ModalMessage* m = modal()->messageView.get();
        return m && m->shown() ? m->_message->text() : std::string();
    }
    int32_t Rubies() const { return menu() && menu()->status() ? menu()->status()->rubies : -1; }

    static platform::Vector2 Centre(const platform::Component* c) {
        auto k = c->GetComponent<platform::ui::RectTransform>()->GetWorldCorners();
        return {(k[0].x + k[2].x) * 0.5f, (k[0].y + k[2].y) * 0.5f};
    }
    void Tap(const platform::Component* target) {
        ASSERT_TRUE(target);
        ASSERT_TRUE(target->object()->activeInHierarchy()) << target->object()->name() << " is not shown";
        platform::InputFeed::PointerMove(Centre(target));
        platform::InputFeed::Tap(Centre(target));
        testsupport::PumpFramesFor(0.1);
    }
    static std::shared_ptr<platform::RenderTexture> Draw() {
        auto t = platform::RenderTexture::Create(platform::Screen::width(), platform::Screen::height());
        t->Clear({0.18f, 0.22f, 0.30f, 1});  // the story behind the overlay
        platform::ui::Canvas::RenderOverlays(t);
        return t;
    }

    player::LoadingUI* loading = nullptr;
    player::MenuUI* view = nullptr;
    std::unique_ptr<player::AppServices> app;
    int32_t rubiesAtStart = 0;
};

}  // namespace progresstest
