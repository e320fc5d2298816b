/*
 * Drives AdsManager through fake ad SDKs, with the test playing the SDK's part by firing load,
 * paid, close and completion events. SetUp installs the fakes before a test calls Make, so the
 * manager finds them when it is created. Answers to Show arrive in a later frame and are collected
 * in a journal, which lets the tests check both what ran and when. The offer wall differs: its
 * callbacks run at once, inside the call or event that decides them.
 */
#include "net/AdsManager.h"

#include <gtest/gtest.h>

#include "platform/core/FrameLoop.h"
#include "platform/core/World.h"
#include "platform/services/CrashMetadata.h"
#include "platform/services/Log.h"

namespace {

using player::AdKind;
using player::AdsManager;

class AdsManagerTest : public ::testing::Test {
protected:
    // World and crash metadata are reset first, so no scheduled work or ad note from an earlier
    // test can leak into the checks.
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        platform::CrashMetadata::Reset();
        rewarded = std::make_shared<platform::FakeRewardedVideoAds>();
        interstitials = std::make_shared<platform::FakeInterstitialAds>();
        offerWall = std::make_shared<platform::FakeOfferWall>();
        platform::RewardedVideoAds::SetCurrent(rewarded);
        platform::InterstitialAds::SetCurrent(interstitials);
        platform::OfferWall::SetCurrent(offerWall);
    }
    void TearDown() override {
        // The manager goes first, while the world and the fakes it works with still exist.
        manager.reset();
        platform::World::Reset();
        platform::ResetAdSdks();
        platform::CrashMetadata::Reset();
        platform::Log::SetQuiet(false);
    }
    // In order: offer wall key, application id, ordinary interstitial unit, segmented interstitial
    // unit and rewarded video game id. Tests switch parts off by passing an empty string in one of
    // these places.
    static AdsManager::Ids AllOn() { return {"wall-key", "app-id", "unit", "segmented-unit", "game-7"}; }
    void Make(AdsManager::Ids ids = AllOn()) { manager = AdsManager::Create("user-uuid", std::move(ids)); }
    static void Frame(float dt = 0.1f) { platform::FrameLoop::Step(dt); }
    // Shows and records which callback ran, and when.
    void ShowAd(AdKind kind, std::vector<std::string>& journal, const std::string& who) {
        // The journal is captured by reference and has to outlive the callbacks, so a test must
        // step the frame before its journal goes out of scope. The name is copied.
        manager->Show(kind, [&journal, who] { journal.push_back(who + " success"); },
                      [&journal, who] { journal.push_back(who + " failure"); });
    }
    // Reads the note that names the ad on screen: "ua" for a rewarded video, "am" and "ams" for
    // the two interstitials, "tjw" for the offer wall, and empty again once a rewarded video or
    // the offer wall has ended.
    static std::optional<std::string> AdNote() { return platform::CrashMetadata::GetMetadata("ad"); }
    // The order matters: initialization is requested a frame after creation, its completion starts
    // the load, and the loaded event then makes the video ready.
    void LoadRewarded() {
        Frame();
        rewarded->CompleteInitialization();
        rewarded->Loaded("rewardedVideo");
    }

    // The tests keep their own pointers to the installed fakes, so they can fire events and read
    // the recorded calls.
    std::shared_ptr<platform::FakeRewardedVideoAds> rewarded;
    std::shared_ptr<platform::FakeInterstitialAds> interstitials;
    std::shared_ptr<platform::FakeOfferWall> offerWall;
    std::shared_ptr<AdsManager> manager;
};

TEST_F(AdsManagerTest, TheRewardedVideoStartsAFrameLaterLoadsAndASkippedShowFailsAndReloads) {
    Make();
    // Make by itself asks nothing of the rewarded SDK; the initialize call belongs to the next
    // frame.
    EXPECT_TRUE(rewarded->calls.empty());
    Frame();
    EXPECT_EQ(rewarded->calls, (std::vector<std::string>{"initialize game-7"}));
    rewarded->CompleteInitialization();
    EXPECT_EQ(rewarded->calls.back(), "load rewardedVideo");
    EXPECT_FALSE(manager->IsReady(AdKind::RewardedVideo));
    rewarded->Loaded("rewardedVideo");
    EXPECT_TRUE(manager->IsReady(AdKind::RewardedVideo));
    EXPECT_EQ(manager->FirstReadyKind(), AdKind::RewardedVideo);

    std::vector<std::string> journal;
    ShowAd(AdKind::RewardedVideo, journal, "a");
    EXPECT_EQ(rewarded->calls.back(), "show rewardedVideo");
    EXPECT_EQ(AdNote(), "ua");
    rewarded->StartShow("rewardedVideo");
    rewarded->CompleteShow("rewardedVideo", platform::ShowCompletionState::Skipped);
    EXPECT_TRUE(journal.empty()) << "never from inside the SDK's event";
    EXPECT_EQ(AdNote(), "");
    // The reload is requested inside the completion event, while the caller's answer waits for the
    // frame. Ad state is therefore already up to date when the callback runs.
    EXPECT_EQ(rewarded->calls.back(), "load rewardedVideo") << "a new load starts";
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a failure"}));

    rewarded->Loaded("rewardedVideo");
    ShowAd(AdKind::RewardedVideo, journal, "b");
    rewarded->CompleteShow("rewardedVideo", platform::ShowCompletionState::Completed);
    Frame();
    EXPECT_EQ(journal.back(), "b success");
}

TEST_F(AdsManagerTest, AnInterstitialCountsOnlyWhenPaidAndEitherEventPreparesAFreshOne) {
    Make();
    // No frame is needed here: unlike the rewarded video, both interstitials are created and
    // loading as soon as Make returns.
    auto ad = interstitials->Latest("unit");
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->loads, 1);
    ASSERT_TRUE(interstitials->Latest("segmented-unit"));
    ad->FireLoaded();
    std::vector<std::string> journal;
    ShowAd(AdKind::Interstitial, journal, "a");
    EXPECT_EQ(ad->shows, 1);
    EXPECT_EQ(AdNote(), "am");
    // Paying settles this show as a success. The close that follows finds no caller waiting, so it
    // adds no failure and merely replaces the ad once more.
    ad->FirePaid();
    auto second = interstitials->Latest("unit");
    ASSERT_NE(second, ad) << "paid: a new one loads";
    ad->FireClosed();
    auto third = interstitials->Latest("unit");
    ASSERT_NE(third, second) << "closed: another one, the later ends in the slot";
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"a success"})) << "the first event decides";
    third->FireLoaded();
    EXPECT_TRUE(manager->IsReady(AdKind::Interstitial));
    // This ad has already been replaced by the third. Its late load event must not put it back,
    // which the next show proves: closing the third ad is what answers it.
    second->FireLoaded();

    ShowAd(AdKind::Interstitial, journal, "b");
    third->FireClosed();  // closed without paying
    Frame();
    EXPECT_EQ(journal.back(), "b failure");
}

TEST_F(AdsManagerTest, NotReadyKindsFailAtTheEndOfTheFrame) {
    // Both interstitial units are given while the application id is empty, which shows that a unit
    // alone is not enough to create an ad.
    Make({"", "", "unit", "segmented-unit", ""});
    EXPECT_TRUE(interstitials->created.empty()) << "no application id: interstitials are off";
    for (AdKind kind : {AdKind::Interstitial, AdKind::SegmentedInterstitial, AdKind::RewardedVideo, AdKind::None}) {
        EXPECT_FALSE(manager->IsReady(kind));
        std::vector<std::string> journal;
        ShowAd(kind, journal, "x");
        // Even a refusal known at once is held back until the frame, so a caller of Show can rely
        // on its callbacks not running inside the call.
        EXPECT_TRUE(journal.empty());
        Frame();
        EXPECT_EQ(journal, (std::vector<std::string>{"x failure"}));
    }
    EXPECT_EQ(manager->FirstReadyKind(), AdKind::None);
}

TEST_F(AdsManagerTest, OnlyTheOrdinaryInterstitialIsEverChosenByFirstReadyKind) {
    Make();
    // With just the segmented ad loaded, IsReady says yes and FirstReadyKind still answers None; a
    // caller has to ask for this kind by name.
    interstitials->Latest("segmented-unit")->FireLoaded();
    EXPECT_TRUE(manager->IsReady(AdKind::SegmentedInterstitial));
    EXPECT_EQ(manager->FirstReadyKind(), AdKind::None);
    interstitials->Latest("unit")->FireLoaded();
    EXPECT_EQ(manager->FirstReadyKind(), AdKind::Interstitial);
    std::vector<std::string> journal;
    ShowAd(AdKind::SegmentedInterstitial, journal, "s");
    EXPECT_EQ(AdNote(), "ams");
}

TEST_F(AdsManagerTest, ASecondShowAnswersTheWaitingCallerWithFailure) {
    Make();
    LoadRewarded();
    interstitials->Latest("unit")->FireLoaded();
    std::vector<std::string> journal;
    ShowAd(AdKind::RewardedVideo, journal, "first");
    // There is one waiting caller at a time. This show pushes out the first, which gets its
    // failure in the next frame, while the second goes on waiting for its own ad.
    ShowAd(AdKind::Interstitial, journal, "second");
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"first failure"}));
    interstitials->Latest("unit")->FirePaid();
    rewarded->CompleteShow("rewardedVideo", platform::ShowCompletionState::Completed);  // late: nobody waits
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"first failure", "second success"}));
}

TEST_F(AdsManagerTest, AFailedInterstitialLoadEmptiesTheSlotAndTriesAgainAfterTenMinutes) {
    Make();
    auto ad = interstitials->Latest("unit");
    // Counted after Make, so both units' first ads are included and one retry shows as exactly
    // made + 1.
    size_t made = interstitials->created.size();
    ad->FireFailedToLoad("no fill");
    EXPECT_TRUE(ad->destroyed);
    EXPECT_FALSE(manager->IsReady(AdKind::Interstitial));
    // Ten minutes are 600 steps of one second. After 599 nothing may have been created; two more
    // steps are then allowed, so the test does not fix which of them starts the retry.
    for (int i = 0; i < 599; ++i) Frame(1.0f);
    EXPECT_EQ(interstitials->created.size(), made);
    Frame(1.0f);
    Frame(1.0f);
    ASSERT_EQ(interstitials->created.size(), made + 1);
    EXPECT_EQ(interstitials->created.back()->unitId(), "unit");
    EXPECT_EQ(interstitials->created.back()->loads, 1);
}

TEST_F(AdsManagerTest, TheOfferWallOpensWhenConnectedAndAnswersOnce) {
    Make();
    std::vector<std::string> journal;
    manager->ShowOfferWall([&] { journal.push_back("dismissed"); }, [&] { journal.push_back("failed"); });
    EXPECT_EQ(journal, (std::vector<std::string>{"failed"})) << "not connected: at once";
    offerWall->Connect();
    EXPECT_EQ(offerWall->userId, "user-uuid") << "set once connected";

    journal.clear();
    // The same call made after connecting asks for content first; the wall is shown when the
    // request succeeds with content available, the true passed below.
    manager->ShowOfferWall([&] { journal.push_back("dismissed"); }, [&] { journal.push_back("failed"); });
    EXPECT_EQ(offerWall->calls.back(), "request OfferWall");
    EXPECT_EQ(AdNote(), "tjw");
    auto listener = offerWall->lockListener();
    ASSERT_TRUE(listener);
    listener->OnRequestSuccess("OfferWall", true);
    EXPECT_EQ(offerWall->calls.back(), "show OfferWall");
    platform::OfferWallActionRequest reward{"OfferWall"};
    // The request has to be marked completed by the listener, even though this manager's caller
    // hears nothing of it.
    listener->OnRewardRequest(reward);
    EXPECT_TRUE(reward.completed);
    listener->OnContentDismiss("OfferWall");
    // A repeated dismissal must not call back again: the callbacks are dropped once one of them
    // has run.
    listener->OnContentDismiss("OfferWall");
    EXPECT_EQ(journal, (std::vector<std::string>{"dismissed"}));
    EXPECT_EQ(AdNote(), "");
    listener->OnEarnedCurrency("ruby", 5);
    EXPECT_EQ(offerWall->calls.back(), "earned-currency alert");

    journal.clear();
    manager->ShowOfferWall([&] { journal.push_back("dismissed"); }, [&] { journal.push_back("failed"); });
    // The request itself succeeds but brings no content, so there will be no dismissal to wait for
    // and the failure callback runs straight away.
    listener->OnRequestSuccess("OfferWall", false);
    EXPECT_EQ(journal, (std::vector<std::string>{"failed"})) << "no content: the caller is not left waiting";
}

TEST_F(AdsManagerTest, TheNullSdksNeverHaveAnythingReady) {
    // Replaces the fakes with the null back ends and therefore has to come before Make.
    platform::ResetAdSdks();
    platform::LogCapture log;
    Make();
    Frame();
    EXPECT_EQ(manager->FirstReadyKind(), AdKind::None);
    std::vector<std::string> journal;
    ShowAd(AdKind::Interstitial, journal, "x");
    Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"x failure"}));
    EXPECT_FALSE(log.Lines().empty()) << "the null back ends say what they were asked";
    // The ids from AllOn were passed in, so the key would appear here if a back end printed it.
    // The log may tell what was asked but must not contain the key.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.find("wall-key"), std::string::npos) << line;
}

}  // namespace
