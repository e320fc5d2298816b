// The build's identifiers and links in the app: the build settings fill the app's identifier, the maker's
// segment, the store's host and the maker's pages; an app of the maker shows the social buttons, "More
// stories" and the server's cross-promotion banner (held against reviewed pictures); a required update
// opens the configured store page through the URL opener.

#include "app/services/AppMenuFixture.h"
#include "platform/core/FrameLoop.h"
#include "ui/dialogs/ModalAd.h"
#include "ui/menu/MainMenuUI.h"

namespace progresstest {
namespace {

using namespace player;

class AppServicesLinksTest : public AppMenuTest {
protected:
    platform::Object* MainMenuButton(MainMenuUI::ButtonID id) const {
        platform::Object* content = view->_mainMenu->_content->object();
        for (platform::Object* child : content->children())
            if (child->name() == "Btn" + MainMenuUI::ButtonName(id)) return child;
        return nullptr;
    }
    bool Shown(MainMenuUI::ButtonID id) const {
        platform::Object* button = MainMenuButton(id);
        return button && button->activeInHierarchy();
    }
    std::vector<std::string> opened;
};

TEST_F(AppServicesLinksTest, TheBuildSettingsGiveTheIdentifiersTheStoreAndTheMakersPages) {
    auto settings = json::parse(testsupport::ReadFile(testsupport::SourceDir() / "config" / "build-settings.json"));
    EXPECT_EQ(AppServices::defaultApplicationId, settings.at("app_id"));
    EXPECT_EQ(AppServices::fixedNameIdentifier, settings.at("fixed_name_app_id"));
    EXPECT_EQ(AppServices::makerPackageSegment, settings.at("maker_package_segment"));
    const auto& social = ProgressStore::socialSettings;
    EXPECT_EQ(social.storeHost, settings.at("store_host"));
    const auto& pages = settings.at("social_pages");
    const std::pair<const char*, const ProgressStore::SocialPages*> variants[] = {
        {"general", &social.general}, {"male", &social.male}, {"bl", &social.bl}};
    for (auto [name, variant] : variants) {
        SCOPED_TRACE(name);
        const auto& p = pages.at(name);
        EXPECT_EQ(variant->facebookUrl, p.at("facebook_url"));
        EXPECT_EQ(variant->facebookPageNumber, p.at("facebook_page"));
        EXPECT_EQ(variant->instagramUrl, p.at("instagram_url"));
        EXPECT_EQ(variant->instagramAccount, p.at("instagram_account"));
        EXPECT_EQ(variant->twitterUrl, p.at("twitter_url"));
        EXPECT_EQ(variant->twitterAccount, p.at("twitter_account"));
    }
    EXPECT_EQ(social.vkUrl, pages.at("vk_url"));
    EXPECT_EQ(json(ProgressStore::packagesWithoutMetrics), settings.at("packages_without_metrics"));
    // Tests may change them; a reset brings the build's back.
    AppServices::makerPackageSegment = "changed.";
    ProgressStore::socialSettings = {};
    AppServices::ResetBuildSettings();
    ProgressStore::ResetSettings();
    EXPECT_EQ(AppServices::makerPackageSegment, settings.at("maker_package_segment"));
    EXPECT_EQ(ProgressStore::socialSettings.storeHost, settings.at("store_host"));
}

// An app of the maker asks for its social links and banners: its pages and the server's app list show as
// buttons, and the server's banner for the launch is shown from the server's picture.
TEST_F(AppServicesLinksTest, AnAppOfTheMakerShowsItsSocialButtonsMoreStoriesAndTheServersBanner) {
    AppServices::makerPackageSegment = "org.storyplayer.";
    ProgressStore::SocialPages pages{"https://example.org/maker/facebook", "",  "https://example.org/maker/instagram",
                                     "",                                   "https://example.org/maker/twitter", ""};
    ProgressStore::socialSettings.general = pages;
    ProgressStore::socialSettings.vkUrl = "https://example.org/maker/vk";
    platform::UrlOpener::SetCaptureHook([this](const std::string& url) { opened.push_back(url); });
    UseSampleStory();
    StartMenu("org.storyplayer.app");

    view->ShowMainMenu();
    testsupport::PumpFramesFor(0.2);
    using B = MainMenuUI::ButtonID;
    for (B id : {B::MoreStories, B::Facebook, B::Twitter, B::Instagram}) EXPECT_TRUE(Shown(id)) << MainMenuUI::ButtonName(id);
    EXPECT_FALSE(Shown(B::VKGroup));  // English is not language 6
    EXPECT_TRUE(testsupport::MatchesGolden(*Draw(), "menu_main_maker_links", {3, 0.005}));

    Tap(MainMenuButton(B::MoreStories)->GetComponent<platform::ui::RectTransform>());
    ASSERT_EQ(opened.size(), 1u);
    const std::string& userId = *app->progress().state().userId;
    EXPECT_EQ(opened[0], "https://example.org/storyplayer/stories?from=app&appname=org.storyplayer.app&userid=" +
                             UrlQueryBuilder::Escape(userId) + "&lang=1");
    Tap(MainMenuButton(B::Facebook)->GetComponent<platform::ui::RectTransform>());
    ASSERT_EQ(opened.size(), 2u);  // no app link for the page: the page itself at once
    EXPECT_EQ(opened[1], pages.facebookUrl);

    // The launch banner, its picture from the server.
    menu()->HideMenu();
    testsupport::PumpFramesFor(0.2);
    std::optional<bool> clicked;
    menu()->ShowAd(BannerPosition::Launch, [&](bool c) { clicked = c; });
    ModalAd* ad = modal()->_ad.get();
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return ad->shown() && !LoadingUI::busy(); }));
    testsupport::PumpFramesFor(0.2);
    EXPECT_TRUE(testsupport::MatchesGolden(*Draw(), "menu_banner_launch", {3, 0.005}));
    bool fetched = false;
    for (const auto& r : server->Requests()) fetched = fetched || r.path.rfind("/documents/banner-", 0) == 0;
    EXPECT_TRUE(fetched);
    ad->OnOK();
    testsupport::PumpFramesFor(0.1);
    EXPECT_EQ(clicked, true);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[2], "https://example.org/storyplayer/lantern-festival");

    // Other positions have no banner of the sample.
    clicked.reset();
    menu()->ShowAd(BannerPosition::Menu, [&](bool c) { clicked = c; });
    EXPECT_EQ(clicked, false);
}

// In a window, a link whose opener fails is not lost in silence: a dialog says it could not be opened and
// names its address, in the sample's words; the opener's own output went to the log.
TEST_F(AppServicesLinksTest, ALinkThatCannotBeOpenedSaysSoWithItsAddress) {
    AppServices::makerPackageSegment = "org.storyplayer.";
    UseSampleStory();
    StartMenu("org.storyplayer.app");
    testsupport::TempDir bin;
    testsupport::WriteFile(bin.path() / "xdg-open",
                           "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    std::filesystem::permissions(bin.path() / "xdg-open", std::filesystem::perms::owner_all);
    platform::UrlOpener::SetWindowInUse(true);
    platform::UrlOpener::SetCommand({(bin.path() / "xdg-open").string()});
    platform::LogCapture log;

    view->ShowMainMenu();
    testsupport::PumpFramesFor(0.2);
    Tap(MainMenuButton(MainMenuUI::ButtonID::MoreStories)->GetComponent<platform::ui::RectTransform>());
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return !Message().empty(); }));
    const std::string& userId = *app->progress().state().userId;
    const std::string url = "https://example.org/storyplayer/stories?from=app&appname=org.storyplayer.app&userid=" +
                            UrlQueryBuilder::Escape(userId) + "&lang=1";
    EXPECT_EQ(Message(), "This link could not be opened:\n" + url);
    EXPECT_TRUE(log.HasLine("xdg-open: xdg-open: no method available for opening '" + url + "'"));
    EXPECT_TRUE(log.Contains("open URL failed: xdg-open ended with status 3"));
}

// A required update: the dialog's OK opens the store page of the app on the configured host, through the
// URL opener, which without a window logs it.
TEST_F(AppServicesLinksTest, ARequiredUpdateOpensTheConfiguredStorePageThroughTheUrlOpener) {
    ASSERT_FALSE(ProgressStore::socialSettings.storeHost.empty());
    platform::LogCapture log;
    player::ApiService::ResetClientForTests();
    AppServices::server = ServerSettings{AppServices::defaultApplicationId, server->ApiUrl(), server->TokenUrl(), "2",
                                         "progress-secret", userName(), "pw"};
    app = std::make_unique<AppServices>(AppServices::Start::Manually);
    storyserver::Fault update;
    update.command = "070001";
    update.xStatus = "3";
    update.count = 10;
    server->AddFault(update);
    app->Localize(AppServices::defaultApplicationId, std::make_shared<LocalUserSettings>(), [](auto) {});
    ModalMessage* dialog = loading->_modal->messageView.get();
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return dialog->shown(); }));
    testsupport::PumpFramesFor(0.1);
    dialog->OnOK();
    testsupport::PumpFramesFor(0.1);
    EXPECT_TRUE(log.HasLine("open URL: " + ProgressStore::socialSettings.storeHost + "/store/apps/details?id=" +
                            UrlQueryBuilder::Escape(AppServices::defaultApplicationId)))
        << testing::PrintToString(log.Lines());
    EXPECT_TRUE(dialog->shown());  // the app cannot go on at this version: the dialog stays
}

}  // namespace
}  // namespace progresstest
