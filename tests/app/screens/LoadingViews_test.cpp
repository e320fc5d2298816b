// The loading scene's views behind their static facade: the screen, the busy indicator and the start-up
// dialogs, with announcement pictures from a folder.
#include "app/screens/MenuFixture.h"

#include <gmock/gmock.h>

#include <atomic>
#include <filesystem>

#include "app/screens/PictureCaches.h"
#include "net/DeviceInfo.h"
#include "platform/graphics/PngWriter.h"
#include "platform/services/Files.h"
#include "platform/ui/Dropdown.h"
#include "storage/resources/LocalFolderProvider.h"
#include "support/LoopbackHttp.h"
#include "support/TestSupport.h"
#include "support/WebPump.h"

namespace player::menutest {
namespace {

using ::testing::ElementsAre;

// Builds the loading views and drives them through LoadingUI's static functions, then looks at the
// widgets behind them. Tests call Build() themselves because some need the facade to be used
// before an instance exists, or with two of them.
class LoadingViewsTest : public MenuTestBase {
protected:
    // Runs no frame, so the views have not started when it returns. A second call builds a second
    // set and points the three members at it; a test that needs the first must keep its pointer.
    void Build() {
        loading = app::BuildLoadingViews();
        host = loading->_modal.get();
        screen = loading->_loadingScreen.get();
    }
    // Reads whether the indicator is really switched on, which can differ from the flag that
    // LoadingUI::busy() returns: the flag may be set while the loading screen hides the indicator.
    bool Busy() const { return loading->_loadingHUD->activeSelf(); }
    // Gives null if there is no object of that name or it has no button; Tap() then reports a
    // failure instead of following the pointer.
    platform::ui::Button* ButtonIn(const platform::Component* view, const std::string& name) {
        platform::Object* o = Named(view->object(), name);
        return o ? o->GetComponent<platform::ui::Button>() : nullptr;
    }

    LoadingUI* loading = nullptr;
    LoadingModalUI* host = nullptr;
    LoadingScreenUI* screen = nullptr;
};

TEST(LoadingScreenSize, KilobytesShowAsMegabytesRoundedToTwoDecimalsTiesToEven) {
    struct Case {
        int done, total;
        const char* text;
    };
    // The sizes are divided by 1024, and trailing zeros are dropped. 128 / 1024 = 0.125 and 384 /
    // 1024 = 0.375 are exact ties and go to the even digit: 0.12 and 0.38. 5 KB is 0.0049 and
    // shows as 0, 6 KB is 0.0059 and shows as 0.01. The last row covers a negative amount and the
    // largest int.
    const Case cases[] = {{512, 2048, "0.5MB / 2MB"},     {128, 1024, "0.12MB / 1MB"},   {384, 1024, "0.38MB / 1MB"},
                          {1536, 1024, "1.5MB / 1MB"},    {0, 0, "0MB / 0MB"},           {5, 1, "0MB / 0MB"},
                          {6, 10240, "0.01MB / 10MB"},    {1023, 1048576, "1MB / 1024MB"}, {-512, 2147483647, "-0.5MB / 2097152MB"}};
    for (const Case& c : cases)
        EXPECT_EQ(LoadingScreenUI::Megabytes(c.done) + "MB / " + LoadingScreenUI::Megabytes(c.total) + "MB", c.text)
            << c.done << " " << c.total;
}

TEST_F(LoadingViewsTest, TheScreenShowsAtStartAndTheBusyIndicatorNeverOverIt) {
    LoadingUI::SetShown(false);
    LoadingUI::SetBusy(true);  // recorded before the facade has an instance
    Build();
    // SetShown(false) from before the build still counts here; it is the first frame that
    // overrides it.
    EXPECT_FALSE(screen->object()->activeSelf());
    Frames(1);  // start: the screen always shows, the busy flag applies
    EXPECT_TRUE(screen->object()->activeSelf());
    EXPECT_FALSE(Busy());
    EXPECT_EQ(screen->_version->text(), DeviceInfo::GetAppVersion());
    // The busy flag was kept while the screen covered the indicator, so hiding the screen is
    // enough to bring the indicator up, without another SetBusy call.
    LoadingUI::SetShown(false);
    EXPECT_TRUE(Busy());
    LoadingUI::SetBusy(false);
    EXPECT_FALSE(Busy());
    LoadingUI::SetBusy(true);
    LoadingUI::SetShown(true);
    EXPECT_FALSE(Busy());
}

TEST_F(LoadingViewsTest, AShownScreenKeepsItsBarsUntilItIsHiddenAndShownAgain) {
    Build();
    Frames(1);
    auto* bar = screen->_progressBar.get();
    EXPECT_FALSE(bar->object()->activeSelf());
    LoadingUI::SetDataSize(512, 2048);
    LoadingUI::SetProgress(0.25f);
    EXPECT_EQ(screen->_dataSize->text(), "0.5MB / 2MB");
    EXPECT_FLOAT_EQ(bar->value(), 0.25f);
    // The screen is already shown, so this call must not reset the bar or the size text. Only the
    // change from hidden to shown further down clears them away.
    LoadingUI::SetShown(true);
    EXPECT_TRUE(bar->object()->activeSelf());
    EXPECT_TRUE(screen->_dataSize->object()->activeSelf());
    LoadingUI::SetShown(false);
    LoadingUI::SetShown(true);
    EXPECT_FALSE(bar->object()->activeSelf());
    EXPECT_FALSE(screen->_dataSize->object()->activeSelf());
    LoadingUI::SetVersion("");
    EXPECT_FALSE(screen->_version->object()->activeSelf());
}

TEST_F(LoadingViewsTest, TheFirstLiveInstanceServesTheFacadeAndALaterOneTakesOverWhenItGoes) {
    Build();
    LoadingUI* first = loading;
    // Overwrites `loading` with the second instance, which is why the first was saved above. The
    // facade must go on using the first while it lives.
    Build();
    LoadingUI* second = loading;
    EXPECT_EQ(LoadingUI::current(), first);
    platform::Destroy(first->object());
    // The destroyed object is gone only after the frame has run; the facade is checked after that.
    Frames(1);
    EXPECT_EQ(LoadingUI::current(), second);
    LoadingUI::SetDataSize(1536, 1024);
    EXPECT_EQ(second->_loadingScreen->_dataSize->text(), "1.5MB / 1MB");
}

TEST_F(LoadingViewsTest, WithoutAnInstanceFlagsAreKeptAndDialogsAreDroppedWithAnError) {
    // Build() is not called in this test, so the facade has no instance. The counter would show a
    // callback that was run although its dialog never appeared.
    int ran = 0;
    LoadingUI::SetBusy(true);
    LoadingUI::SetProgress(0.5f);
    LoadingUI::ShowPopup("Caption", "Message", [&] { ++ran; });
    LoadingUI::ShowOptions("Pick", {"a"}, [&](std::optional<std::string>) { ++ran; });
    LoadingUI::ShowAnnouncement("News", "Text", std::nullopt, [&] { ++ran; });
    EXPECT_TRUE(LoadingUI::busy());
    EXPECT_EQ(ran, 0);
    // One error for each of the three dropped dialogs; the busy and progress calls log none.
    EXPECT_EQ(log.Lines(platform::LogLevel::Error).size(), 3u);
    EXPECT_TRUE(log.Contains("No loading screen to show the message on"));
}

TEST_F(LoadingViewsTest, TheLanguageListCannotBeDismissedAndReportsThePickOnce) {
    Build();
    Frames(1);
    std::vector<std::string> picked;
    LoadingUI::ShowOptions(I18N::GetText(I18N(std::string("CHOOSE_LANGUAGE"))), {"English", "Español", "日本語"},
                           [&](std::optional<std::string> v) { picked.push_back(v.value_or("(none)")); });
    Frames(1);
    ModalList* list = host->_list.get();
    EXPECT_FALSE(list->_closeBtn->activeSelf());
    EXPECT_FALSE(list->_backBtn->activeSelf());
    // A back request is refused and the list stays open, so the player can leave it only by
    // confirming a choice.
    EXPECT_FALSE(host->BackModal());
    EXPECT_TRUE(list->shown());
    Tap(list->_dropDown.get());
    // The items are looked up after the tap that opens the dropdown. Index 2 is the third
    // language, the one expected in `picked`.
    Tap(list->_dropDown->ListItems()[2]);
    Tap(ButtonIn(list, "OK"));
    // A second confirmation after the dialog has closed must not report the pick again.
    list->OnOK();
    EXPECT_THAT(picked, ElementsAre("日本語"));
    EXPECT_FALSE(host->HasModal());
}

TEST_F(LoadingViewsTest, AnnouncementsShowTheirPictureOrElseThePlainMessage) {
    testsupport::TempDir folder;
    std::vector<uint8_t> rgba(64 * 32 * 4, 200);
    platform::PngWriter::Write((folder.path() / "news.png").string(), rgba.data(), rgba.size(), 64, 32, true);
    // This file exists but cannot be decoded, whereas missing.png is not there at all; the loop
    // below expects the same plain message for both.
    testsupport::WriteFile(folder.path() / "broken.png", "not a picture");
    int made = 0;
    // Counts how often a picture source is made. The views must keep the first one, so the count
    // is still 1 after several announcements.
    LoadingModalUI::announcementProviderFactory = [&] {
        ++made;
        return std::make_shared<LocalFolderProvider>(folder.path().string());
    };
    Build();
    Frames(1);
    std::vector<std::string> closed;

    for (const char* missing : {"missing.png", "broken.png"}) {
        LoadingUI::ShowAnnouncement("News", "Read all about it", std::string(missing), [&] { closed.push_back("plain"); });
        Frames(1);
        ModalMessage* message = host->messageView.get();
        ASSERT_TRUE(message->shown()) << missing;
        EXPECT_EQ(message->_caption->text(), "News");
        EXPECT_EQ(message->_message->text(), "Read all about it");
        Back();
        EXPECT_TRUE(message->shown());  // the loading scene has no back key: only its button closes it
        Tap(ButtonIn(message, "OK"));
        EXPECT_FALSE(host->HasModal());
    }

    LoadingUI::ShowAnnouncement("News", "Read all about it", std::string("news.png"), [&] { closed.push_back("picture"); });
    Frames(1);
    ModalPrize* prize = host->_announcement.get();
    ASSERT_TRUE(prize->shown());
    // Holding on to the texture lets the test look at it after the dialog has closed.
    auto picture = prize->_customIcon->texture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 64);
    EXPECT_FALSE(prize->_icon->activeSelf());
    Tap(ButtonIn(prize, "OK"));
    // As with the language list, confirming a closed dialog once more must not run the callback
    // again; `closed` would otherwise end with two "picture" entries.
    prize->OnOK();
    EXPECT_THAT(closed, ElementsAre("plain", "plain", "picture"));
    // The dialog destroys its picture when it closes, even though this test still holds a pointer
    // to it.
    EXPECT_TRUE(picture->IsDestroyed());
    EXPECT_EQ(made, 1);  // one source for every announcement

    // With neither caption, picture nor callback, the plain message is used and the caption's
    // object is switched off.
    LoadingUI::ShowAnnouncement(std::nullopt, "No picture at all", std::nullopt, nullptr);
    EXPECT_TRUE(host->messageView->shown());
    EXPECT_FALSE(host->messageView->_caption->object()->activeSelf());
}

// The app's own source: announcement pictures downloaded once from the server, then read from the
// "announcements" folder of the temporary cache.
TEST_F(LoadingViewsTest, AnnouncementPicturesComeFromTheServerOnceThroughTheDiskCache) {
    testsupport::TempDir dir;
    platform::Paths::SetTemporaryCachePath((dir.path() / "cache").string());
    // The caches are reset once the temporary folder is set and again before the path is restored,
    // so that no cache made under one path is used under the other.
    PictureCaches::Reset();
    std::vector<uint8_t> rgba(48 * 24 * 4, 180);
    auto png = platform::PngWriter::Encode(rgba.data(), rgba.size(), 48, 24);
    ASSERT_TRUE(png);
    std::string body(png->begin(), png->end());
    // Atomic because the handler runs on the server's thread while the test reads the count on its
    // own.
    std::atomic<int> requests{0};
    // Declared after `body` and `requests`, which the handler uses by reference; locals are
    // destroyed in reverse order, so the server goes first.
    testsupport::LoopbackHttp http;
    http.server().Get("/news.png", [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_content(body, "image/png");
    });
    http.Start();
    Build();
    Frames(1);
    ModalPrize* prize = host->_announcement.get();
    int closed = 0;
    // The first round has to download the picture; the second must show the same one without
    // asking the server again, hence two closed dialogs but a single request.
    for (int round = 0; round < 2; ++round) {
        LoadingUI::ShowAnnouncement("News", "Fresh from the server", http.Url("/news.png"), [&] { ++closed; });
        // The picture arrives from the network after an unknown number of frames, so frames are
        // run until the dialog shows. The folder tests get by with one.
        ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return prize->shown(); })) << round;
        ASSERT_TRUE(prize->_customIcon->texture());
        EXPECT_EQ(prize->_customIcon->texture()->width(), 48);
        Tap(ButtonIn(prize, "OK"));
    }
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(requests.load(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "cache" / "announcements"));
    EXPECT_FALSE(std::filesystem::is_empty(dir.path() / "cache" / "announcements"));
    PictureCaches::Reset();
    platform::Paths::Reset();
}

}  // namespace
}  // namespace player::menutest
