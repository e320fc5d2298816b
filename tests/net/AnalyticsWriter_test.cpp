/*
 * Tests the queue of analytics records from report to upload text and disk file, together with the
 * referrer lookup and the attribution and social SDKs started by the same class. The fixture
 * points storage at a temporary directory, installs fake SDKs and counts file writes through a
 * hook. Saving is delayed and driven by frames, so tests step time with Frames and then make a
 * second writer to see what reached the disk. SDK faults are expected in the log, not as
 * exceptions, whereas a fault in the native referrer source does reach the caller.
 */
#include "net/AnalyticsWriter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/FrameLoop.h"
#include "platform/core/World.h"
#include "platform/services/AppSdks.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "storage/LocalStorage.h"
#include "support/TestSupport.h"

namespace {

using player::AnalyticsWriter;

class AnalyticsWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        // Writers made within one test share this directory, which is how a second writer stands
        // in for a restart.
        platform::Paths::SetPersistentDataPath(dir.path().string());
        platform::ResetAppSdks();
        attribution = std::make_shared<platform::FakeAttributionSdk>();
        social = std::make_shared<platform::FakeSocialSdk>();
        platform::AttributionSdk::SetCurrent(attribution);
        platform::SocialSdk::SetCurrent(social);
        // Counts a write of anl.dat when its temporary file has been written; other files and
        // other steps are ignored.
        platform::Files::SetFaultHook([this](std::string_view step, const std::string& path) {
            if (step == "temp-written" && path.find("anl.dat") != std::string::npos) ++writes;
            // False lets the write go on, so the hook observes without causing a failure.
            return false;
        });
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture and has to be removed before the fixture is
        // destroyed.
        platform::Files::SetFaultHook({});
        platform::World::Reset();
        platform::ResetAppSdks();
        platform::Paths::Reset();
        platform::Log::SetQuiet(false);
    }
    // The ending of the app name decides the store name, and an empty key switches its SDK off.
    // Tests that want no SDK calls pass {} for the keys.
    std::unique_ptr<AnalyticsWriter> Make(std::string app = "com.sagewell.story.amazon",
                                          AnalyticsWriter::Keys keys = {"dev-key", "social-id"}) {
        return std::make_unique<AnalyticsWriter>(std::move(app), std::move(keys));
    }
    static void Frames(double seconds, float dt = 0.1f) {
        // The small allowance keeps a sum that rounding leaves just short of the target from
        // adding one more frame. Frames(0.5) makes five steps of 0.1.
        for (double t = 0; t < seconds - 1e-6; t += dt) platform::FrameLoop::Step(dt);
    }
    static std::string Value(const AnalyticsWriter& w, size_t i) {
        // The index has to belong to a metrics record: for another type the cast gives null, which
        // is then dereferenced. An index past the end throws.
        return std::dynamic_pointer_cast<player::MetricsAnalyticsData>(w.records().at(i))->value;
    }

    testsupport::TempDir dir;
    platform::LogCapture log;
    std::shared_ptr<platform::FakeAttributionSdk> attribution;
    std::shared_ptr<platform::FakeSocialSdk> social;
    int writes = 0;
};

TEST_F(AnalyticsWriterTest, AChoiceMetricTakesItsMappedNameOnlyInTheOneCaseThatAsksForIt) {
    auto w = Make();
    // The context is episode 3, chapter 7 and a table of choice names. It is copied into a record
    // when the record is reported, as the checks on the first record show after the context has
    // changed.
    w->setMetricsContext(3, 7, std::map<std::string, std::string>{{"c12", "took the train"}});
    struct Case {
        std::string key;
        std::vector<std::string> values;
        std::string stored;
    } cases[] = {
        {"choice", {"c12"}, "took the train"},
        {"choice", {"c12", "c13"}, "c12;c13"},
        {"choice", {"c99"}, "c99"},
        {"click", {"c12"}, "c12"},
        {"choice", {}, ""},
    };
    // The table is used when the key is "choice", there is a single value and that value is
    // listed. Otherwise the values are joined with semicolons, and no values give an empty string.
    for (size_t i = 0; i < std::size(cases); ++i) {
        w->reportMetric(cases[i].key, cases[i].values);
        EXPECT_EQ(Value(*w, i), cases[i].stored) << i;
    }
    w->setMetricsContext(4, 1, std::nullopt);
    w->reportMetric("choice", {"c12"});
    EXPECT_EQ(Value(*w, std::size(cases)), "c12") << "without a map";
    auto first = std::dynamic_pointer_cast<player::MetricsAnalyticsData>(w->records()[0]);
    EXPECT_EQ(first->episode_id, 3);
    EXPECT_EQ(first->chapter_id, 7);
    EXPECT_EQ(first->key, "choice");
    w->reportAssetDownload(12, 3456);
    w->reportReview(4);
    auto json = nlohmann::json::parse(w->getJson());
    // Five cases, the report without a table, the download and the review make eight records, so
    // the download is at index 6 and the review at 7. The download takes its episode, 4, from the
    // current context.
    ASSERT_EQ(json["list"].size(), std::size(cases) + 3);
    EXPECT_EQ(json["list"][std::size(cases) + 1]["type"], "asset_download");
    EXPECT_EQ(json["list"][std::size(cases) + 1]["episode_id"], 4);
    EXPECT_EQ(json["list"][std::size(cases) + 1]["ms"], 3456);
    EXPECT_EQ(json["list"][std::size(cases) + 2]["star"], 4);
}

TEST_F(AnalyticsWriterTest, TheUploadTextStaysWithinItsLimit) {
    auto w = Make();
    // Two of these records would need over 12000 characters, so a limit of 10000 leaves room for
    // one.
    for (int i = 0; i < 3; ++i) w->reportMetric("ad", {std::string(6000, 'a' + i)});
    auto json = nlohmann::json::parse(w->getJson(10000));
    EXPECT_EQ(json["list"].size(), 1u);
    EXPECT_LE(w->getJson(10000).size(), 10000u);
    // The empty list {"list":[]} is 11 characters long. Below that no valid text fits, and the
    // result is an empty string.
    EXPECT_EQ(w->getJson(10), "");
    EXPECT_EQ(w->getJson(11), "{\"list\":[]}");
    EXPECT_EQ(w->records().size(), 3u) << "a smaller limit asked for drops nothing";
    auto huge = Make();
    huge->reportMetric("ad", {std::string(20000, 'z')});
    huge->reportReview(5);
    // Too large for this limit, the record is merely left out. The call below uses the default
    // limit, where the same record is removed for good so that it cannot block the review behind
    // it.
    huge->getJson(5000);
    EXPECT_EQ(huge->records().size(), 2u);
    EXPECT_NE(huge->getJson().find("\"star\":5"), std::string::npos);
    EXPECT_EQ(huge->records().size(), 1u) << "a record no upload can carry is dropped";
}

TEST_F(AnalyticsWriterTest, DisabledWritersDropNewRecordsAndHaveNothingToSend) {
    auto w = Make();
    w->reportReview(5);
    EXPECT_TRUE(w->hasData());
    w->disable();
    w->reportReview(3);
    // A disabled writer turns records away before looking at them, so even null is accepted here.
    w->addRecord(nullptr);
    // The record from before disable() stays in the queue, but hasData reports nothing to send.
    EXPECT_EQ(w->records().size(), 1u);
    EXPECT_FALSE(w->hasData());
    EXPECT_FALSE(w->HasPending());
}

TEST_F(AnalyticsWriterTest, ChangesAreWrittenOnceASecondAfterTheLastAndSurviveARestart) {
    auto w = Make();
    w->reportReview(1);
    Frames(0.5);
    w->reportReview(2);
    // This is 1.4 seconds after the first change but 0.9 after the second. No write yet means that
    // the second change restarted the wait; the next 0.3 seconds bring it to 1.2.
    Frames(0.9);
    EXPECT_EQ(writes, 0);
    Frames(0.3);
    EXPECT_EQ(writes, 1) << "one write, a second after the second change";
    Frames(2);
    EXPECT_EQ(writes, 1);

    std::vector<std::string> ids = {w->records()[0]->id, w->records()[1]->id};
    // An unknown id and a missing list both leave the queue as it is, and an unchanged queue must
    // not cost a disk write.
    w->Remove(std::vector<std::string>{"nothere1"});
    w->Remove(std::nullopt);
    Frames(1.5);
    EXPECT_EQ(writes, 1) << "removing nothing schedules no write";

    auto again = Make();
    ASSERT_EQ(again->records().size(), 2u);
    EXPECT_EQ(again->records()[0]->id, ids[0]);
    // The ids and the concrete record type both come back from the file, so an upload confirmed
    // after a restart can still remove its records by id.
    EXPECT_EQ(again->records()[1]->type(), "review");

    again->Remove(std::vector<std::string>{ids[0]});
    EXPECT_EQ(again->records().size(), 1u);
    Frames(1.2);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(Make()->records().size(), 1u);
}

TEST_F(AnalyticsWriterTest, AWriterGoneBeforeItsWriteStillSavesItsRecords) {
    {
        // The writer is destroyed before a single frame has run, so the delayed save cannot have
        // happened. Its destructor has to write the record that the next writer finds.
        auto w = Make();
        w->reportReview(2);
    }
    EXPECT_EQ(Make()->records().size(), 1u);
    Frames(1.5);  // the stopped routine writes nothing more
}

TEST_F(AnalyticsWriterTest, DamagedOrOversizedFilesStartAnEmptyQueue) {
    ASSERT_TRUE(player::LocalStorage::WriteText("anl.dat", "not a packed list"));
    EXPECT_TRUE(Make()->records().empty());
    // One byte over the limit. As with the damaged text above, the writer starts with an empty
    // queue and does not throw.
    platform::Bytes big(AnalyticsWriter::kFileLimit + 1, 0);
    ASSERT_TRUE(player::LocalStorage::WriteBytes("anl.dat", big));
    EXPECT_TRUE(Make()->records().empty());
}

TEST_F(AnalyticsWriterTest, ADeferredReferrerLinkSetsTheDecodedReferrer) {
    struct Case {
        std::string link;
        std::optional<std::string> referrer;  // none: unchanged
        bool logged;
    } cases[] = {
        {"sagewell://referrer?referrer=utm_source%3Dads%26x%3D%C3%A9", "utm_source=ads&x=\xC3\xA9", false},
        {"sagewell://REFERRER/?referrer=a+b&other=1", "a+b", false},
        {"sagewell://referrer?referrer=before=after", "before", false},
        {"sagewell://referrer?referrer=bad%zzescape", "bad%zzescape", false},
        {"sagewell://elsewhere?referrer=x", std::nullopt, false},
        {"sagewell://referrer?referrer", std::nullopt, false},
        {"sagewell://referrer?referrer=1&referrer=2", std::nullopt, true},
        {"not a link", std::nullopt, true},
        {"", std::nullopt, false},
    };
    for (const auto& c : cases) {
        // A new writer for each link starts without a referrer, so "unchanged" can be checked as
        // no value. Empty keys keep the SDKs from supplying one.
        auto w = Make("com.sagewell.story", {});
        // Cleared after the writer is made, so the log check sees lines from ParseLink alone.
        log.Clear();
        w->ParseLink(c.link);
        // The host is matched without regard to case, and the value ends at a second "=". Escapes
        // are decoded but "+" is kept, and a malformed escape leaves the text as it was. A
        // repeated key is an error: it is logged and sets nothing.
        EXPECT_EQ(w->cachedReferrer(), c.referrer) << c.link;
        EXPECT_EQ(log.HasLine("Error parsing deeplink: " + c.link), c.logged) << c.link;
    }
}

TEST_F(AnalyticsWriterTest, TheSocialSdkStartsAndItsDeferredLinkGivesTheReferrer) {
    // Set before Make, because the link is fetched while the writer is being constructed. Here %20
    // is the space and the 7 is plain text.
    social->deferredLink = "sagewell://referrer?referrer=campaign%207";
    auto w = Make();
    EXPECT_EQ(social->calls, (std::vector<std::string>{"init social-id", "activate", "fetch deferred link"}));
    EXPECT_EQ(w->getReferrer(), "campaign 7");

    social->calls.clear();
    auto noSocial = Make("com.sagewell.story", {"dev-key", ""});
    EXPECT_TRUE(social->calls.empty()) << "an empty id switches the social SDK off";

    // Both flags are needed: the SDK must count as not yet started, and the attempt to start it
    // must then fail. The writer is still created and the failure is logged.
    social->initialized = false;
    social->initSucceeds = false;
    Make();
    EXPECT_TRUE(log.HasLine("The social SDK failed to initialise"));
}

TEST_F(AnalyticsWriterTest, TheReferrerIsAskedOfTheNativePartUntilItAnswers) {
    int asked = 0;
    std::optional<std::string> answer;
    // The source captures local variables, so the test can change the answer between calls and
    // count how often it was asked.
    platform::InstallReferrer::SetSource([&] {
        ++asked;
        return answer;
    });
    auto w = Make("com.sagewell.story", {});
    EXPECT_EQ(w->getReferrer(), "");
    EXPECT_EQ(w->getReferrer(), "");
    EXPECT_EQ(asked, 2) << "a missing answer is not kept";
    answer = "utm_source=store";
    EXPECT_EQ(w->getReferrer(), "utm_source=store");
    EXPECT_EQ(w->getReferrer(), "utm_source=store");
    // The first real answer is kept, so of the four calls so far the last did not ask again.
    EXPECT_EQ(asked, 3);
    platform::InstallReferrer::SetSource([]() -> std::optional<std::string> { throw std::runtime_error("bridge"); });
    // A new writer is needed because the one above already holds an answer and would not ask the
    // source that throws.
    EXPECT_THROW(Make("com.sagewell.story", {})->getReferrer(), std::runtime_error);
}

TEST_F(AnalyticsWriterTest, AttributionGetsItsStartAndEventsAndItsFailuresOnlyReachTheLog) {
    auto w = Make("com.sagewell.story.amazon");
    EXPECT_EQ(attribution->calls, (std::vector<std::string>{"init com.sagewell.story.amazon", "start"}));
    EXPECT_EQ(attribution->storeName, "amazon");
    EXPECT_EQ(Make("com.sagewell.story")->getStoreName(), "googleplay");
    w->reportLogin();
    w->reportChapterCompleted("12");
    w->reportEpisodeCompleted("3");
    // The milestone number becomes part of the event name and is not sent as a parameter, unlike
    // the chapter and episode ids.
    w->reportChapterMilestone(10);
    using Event = platform::FakeAttributionSdk::Event;
    EXPECT_EQ(attribution->events, (std::vector<Event>{{"af_login", {}},
                                                       {"g_chapter_completed", {{"chapterid", "12"}}},
                                                       {"g_episode_completed", {{"episodeid", "3"}}},
                                                       {"g_chapter10_completed", {}}}));
    // From here on the fake fails. Reporting an event and constructing a writer must both carry
    // on, each leaving its own log line.
    attribution->failWith = "attribution down";
    EXPECT_NO_THROW(w->reportLogin());
    EXPECT_TRUE(log.HasLine("Attribution event: attribution down"));
    EXPECT_NO_THROW(Make());
    EXPECT_TRUE(log.HasLine("Unable to start the attribution SDK: attribution down"));

    attribution->failWith.reset();
    attribution->events.clear();
    auto off = Make("com.sagewell.story", {"", ""});
    off->reportLogin();
    EXPECT_TRUE(attribution->events.empty()) << "no developer key: no SDK";
}

}  // namespace
