/*
 * Checks the start-up of the online services, which goes from Uninitialized through Initializing
 * to Initialized or Failed. ScriptInitialization sets how many polls it takes and, given a
 * message, that it fails. Initialize starts it or joins one under way, and Poll counts it down and
 * runs the waiting completions. All of this is state of the process, so the fixture resets it
 * before and after each test.
 */
#include "platform/services/OnlineServices.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/services/Log.h"

namespace {

using platform::OnlineServices;
using State = platform::OnlineServicesState;

class OnlineServicesTest : public ::testing::Test {
protected:
    void SetUp() override { OnlineServices::Reset(); }
    void TearDown() override { OnlineServices::Reset(); }
};

// One entry is added per completion call, so the size of a list tells how often its completion
// ran.
struct Result {
    bool ok;
    std::string error;
};

// The list is captured by reference and must outlive any completion still waiting; the error text
// is copied.
OnlineServices::Completion Record(std::vector<Result>& into) {
    return [&into](bool ok, const std::string& error) { into.push_back({ok, error}); };
}

TEST_F(OnlineServicesTest, InitializationCompletesAfterTheScriptedFrames) {
    OnlineServices::ScriptInitialization(3);
    std::vector<Result> results;
    EXPECT_EQ(OnlineServices::State(), State::Uninitialized);
    OnlineServices::Initialize(Record(results));
    EXPECT_EQ(OnlineServices::State(), State::Initializing);
    OnlineServices::Poll();
    OnlineServices::Poll();
    EXPECT_EQ(OnlineServices::State(), State::Initializing);
    EXPECT_TRUE(results.empty());
    // The third of three polls changes the state and runs the completion before it returns.
    OnlineServices::Poll();
    EXPECT_EQ(OnlineServices::State(), State::Initialized);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].ok);
    EXPECT_EQ(results[0].error, "");

    OnlineServices::Poll();
    EXPECT_EQ(results.size(), 1u) << "a completion runs once";
}

TEST_F(OnlineServicesTest, DefaultTakesOneFrame) {
    std::vector<Result> results;
    // Even the unscripted start is not answered inside the call: the list stays empty until the
    // first poll.
    OnlineServices::Initialize(Record(results));
    EXPECT_TRUE(results.empty());
    OnlineServices::Poll();
    EXPECT_EQ(OnlineServices::State(), State::Initialized);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(OnlineServicesTest, ScriptedFailureCarriesItsMessageAndCanBeRetried) {
    OnlineServices::ScriptInitialization(2, "network unreachable");
    std::vector<Result> results;
    OnlineServices::Initialize(Record(results));
    OnlineServices::Poll();
    OnlineServices::Poll();
    EXPECT_EQ(OnlineServices::State(), State::Failed);
    EXPECT_EQ(OnlineServices::FailureMessage(), "network unreachable");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].ok);
    EXPECT_EQ(results[0].error, "network unreachable");

    // A failure is not final. The next Initialize starts over under the new script and clears the
    // old message at once, before the new outcome is known. The list keeps the first result, so
    // the retry's is at index 1.
    OnlineServices::ScriptInitialization(1);
    OnlineServices::Initialize(Record(results));
    EXPECT_EQ(OnlineServices::State(), State::Initializing);
    EXPECT_EQ(OnlineServices::FailureMessage(), "");
    OnlineServices::Poll();
    EXPECT_EQ(OnlineServices::State(), State::Initialized);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[1].ok);
}

TEST_F(OnlineServicesTest, LaterCallersJoinOrHearAtOnce) {
    OnlineServices::ScriptInitialization(2);
    std::vector<Result> first, second, third;
    OnlineServices::Initialize(Record(first));
    OnlineServices::Poll();
    // One of the two polls is already used. If this call restarted the count, the next poll would
    // leave both lists empty.
    OnlineServices::Initialize(Record(second));  // joins; does not restart the count
    OnlineServices::Poll();
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second.size(), 1u);

    OnlineServices::Initialize(Record(third));
    ASSERT_EQ(third.size(), 1u) << "already initialized: answered inside the call";
    EXPECT_TRUE(third[0].ok);
}

TEST_F(OnlineServicesTest, ZeroFramesCompletesInsideTheCall) {
    // With zero frames the completion runs before Initialize returns, for a failure too, so
    // whatever it uses must be ready before the call.
    OnlineServices::ScriptInitialization(0, "no credentials");
    std::vector<Result> results;
    OnlineServices::Initialize(Record(results));
    EXPECT_EQ(OnlineServices::State(), State::Failed);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].error, "no credentials");
}

TEST_F(OnlineServicesTest, AThrowingCompletionDoesNotStopTheOthers) {
    std::vector<Result> results;
    // The throwing completion is registered first, so the recorded one only runs if Poll carries
    // on past the exception.
    OnlineServices::Initialize([](bool, const std::string&) { throw std::runtime_error("boom"); });
    OnlineServices::Initialize(Record(results));
    OnlineServices::Initialize();  // no completion at all
    // Quiet mode does not keep messages from the capture, which still finds the exception's text
    // below. The setting outlasts the test, so it is switched back after the poll.
    platform::Log::SetQuiet(true);
    platform::LogCapture log;
    OnlineServices::Poll();
    platform::Log::SetQuiet(false);
    // The outcome stands whatever a completion does: the throw does not turn success into failure.
    EXPECT_EQ(OnlineServices::State(), State::Initialized);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_TRUE(log.Contains("boom"));
}

}  // namespace
