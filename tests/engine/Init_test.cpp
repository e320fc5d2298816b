/*
 * Runs the start-up sequence against the platform without a display and checks the order in which
 * scenes are built and the launcher is called. Scene builders and a replaced launcher write to one
 * event list, so a single comparison covers both. Scenes have to be registered before the boot,
 * since it builds scene 0 and the setup then asks for the others. The later tests cover two
 * helpers, the online services start-up and the object that relays lifecycle calls to callbacks.
 */
#include "engine/Init.h"

#include <gtest/gtest.h>

#include "engine/LifecycleHook.h"
#include "engine/ServicesStartup.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Object.h"
#include "platform/core/Scenes.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/services/CrashMetadata.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "platform/services/OnlineServices.h"
#include "platform/services/Preferences.h"
#include "support/TestSupport.h"

namespace player {

using platform::Scenes;

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::World::Reset();
        platform::CrashMetadata::Reset();
        platform::OnlineServices::Reset();
        platform::Paths::SetBuiltinDataPath(dir.path().string());
        // The app services keep the device's identity and settings there.
        platform::Paths::SetPersistentDataPath((dir.path() / "data").string());
        platform::Paths::SetTemporaryCachePath((dir.path() / "cache").string());
        platform::Preferences::Reload();
        Init::Reset();
        // Stands in for the real launch and notes which scene is active at that moment. It
        // captures the fixture, so it must not be called once the test is over.
        Init::launcher = [this] {
            events.push_back("launch active=" + std::to_string(Scenes::activeScene()));
        };
    }
    void TearDown() override {
        Init::Reset();
        platform::World::Reset();
        platform::Preferences::Reload();
        // The paths point into the temporary directory, a member that goes after this method, so
        // they are reset while it still exists.
        platform::Paths::Reset();
        platform::OnlineServices::Reset();
    }
    void RegisterScene(int index) {
        // The index is captured by value because the builder runs later, when the scene loads, and
        // the parameter is gone by then.
        Scenes::Register(index, "scene" + std::to_string(index), [this, index] {
            events.push_back("build " + std::to_string(index));
            platform::Object::Create("root" + std::to_string(index));
        });
    }

    testsupport::TempDir dir;
    platform::LogCapture log;
    std::vector<std::string> events;
};

TEST_F(StartupTest, LoadsEveryOtherSceneInTurnThenLaunches) {
    testsupport::WriteFile(dir.path() / "build-info.json", R"({"buildID":"3","date":"d","gitCommit":"c"})");
    // Scene 0 asks for scene 2 itself, so scene 2 is loaded when its turn comes and is skipped.
    Scenes::Register(0, "startup", [this] {
        events.push_back("build 0");
        Scenes::LoadSceneAsync(2);
    });
    RegisterScene(1);
    RegisterScene(2);
    RegisterScene(3);
    Init::Install();
    platform::HeadlessDriver::Run(6);
    // Scene 2 comes before scene 1 because scene 0 requested it while being built. When its turn
    // comes it is already there, so it is not built twice, and scene 3 is the last one made
    // active.
    EXPECT_EQ(events, (std::vector<std::string>{"build 0", "build 2", "build 1", "build 3", "launch active=3"}));
    EXPECT_TRUE(log.HasLine("BuildInfo: 3 commit c date d"));
    EXPECT_EQ(platform::Time::targetFrameRate(), 30);
    EXPECT_EQ(platform::Time::vSyncCount(), -1);
}

TEST_F(StartupTest, AnAlreadyLoadedSceneDoesNotBecomeActive) {
    Scenes::Register(0, "startup", [this] { events.push_back("build 0"); });
    RegisterScene(1);
    RegisterScene(2);
    // Takes the place of the registration above for the same index, so the event list holds one
    // entry for scene 2.
    Scenes::Register(2, "scene2", [this] { events.push_back("build 2"); });
    Init::Install();
    platform::FrameLoop::Boot();  // scene 0; Setup asks for scene 1
    Scenes::LoadSceneAsync(2);    // scene 2 arrives in the same frame as scene 1
    platform::HeadlessDriver::Run(4);
    // Scene 2 arrived by the test's own request, so its turn is skipped and scene 1 stays active
    // even though scene 2 was built later.
    EXPECT_EQ(events, (std::vector<std::string>{"build 0", "build 1", "build 2", "launch active=1"}));
}

TEST_F(StartupTest, ASingleSceneBuildLaunchesAtOnce) {
    Scenes::Register(0, "startup", [this] { events.push_back("build 0"); });
    Init::Install();
    platform::FrameLoop::Boot();  // Setup runs in the boot; the routine's first step inside its start
    // No frame has been run after the boot: with no other scene to wait for, the launch happens
    // inside it.
    EXPECT_EQ(events, (std::vector<std::string>{"build 0", "launch active=0"}));
}

TEST_F(StartupTest, ServicesStartupInitializesOnceAndLogsAFailure) {
    struct Case {
        std::optional<std::string> failure;
        bool initialized;
    } cases[] = {{std::nullopt, true}, {std::string("no network"), false}};
    for (auto& c : cases) {
        // Each case needs a fresh world too, or the start-up object of the previous case would
        // still be there.
        platform::World::Reset();
        platform::OnlineServices::Reset();
        log.Clear();
        platform::OnlineServices::ScriptInitialization(2, c.failure);
        platform::Object::Create("services")->AddComponent<ServicesStartup>();
        platform::HeadlessDriver::Run(4);
        EXPECT_EQ(platform::OnlineServices::State() == platform::OnlineServicesState::Initialized, c.initialized);
        EXPECT_EQ(log.HasLine("Online services initialization failed: no network"), !c.initialized);
    }
    // Already initialized: a second start-up object leaves the SDK alone.
    platform::OnlineServices::Reset();
    platform::OnlineServices::ScriptInitialization(0);
    platform::OnlineServices::Initialize();
    // Cleared after the direct initialization, so any line found below comes from the second
    // start-up object.
    log.Clear();
    platform::Object::Create("again")->AddComponent<ServicesStartup>();
    platform::HeadlessDriver::Run(2);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(StartupTest, LifecycleHookRelaysEveryCall) {
    std::vector<std::string> calls;
    // The enabled callback runs before the constructor returns, so whatever the callbacks use has
    // to exist already, as the vector above does.
    LifecycleHook hook([&] { calls.push_back("start"); }, [&] { calls.push_back("update"); },
                       [&](bool on) { calls.push_back(on ? "enabled" : "disabled"); },
                       [&](bool paused) { calls.push_back(paused ? "paused" : "resumed"); });
    EXPECT_EQ(calls, std::vector<std::string>{"enabled"});  // inside the constructor
    platform::HeadlessDriver::Run(2);
    // Pausing and resuming are relayed within the call, with no frame needed between them.
    platform::FrameLoop::SetPaused(true);
    platform::FrameLoop::SetPaused(false);
    hook.object()->SetActive(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"enabled", "start", "update", "update", "paused", "resumed",
                                               "disabled"}));
    // Empty callbacks are skipped.
    LifecycleHook quiet(nullptr, nullptr, nullptr, nullptr);
    platform::HeadlessDriver::Run(1);
    platform::FrameLoop::SetPaused(true);
    platform::FrameLoop::SetPaused(false);
}

TEST_F(StartupTest, ALifecycleHookStopsRelayingWhenItIsDestroyed) {
    // The owner's callbacks capture the owner: once the hook goes with it, nothing may call them.
    struct Owner {
        int updates = 0;
        std::vector<std::string>* calls;
        // Declared last, so it is destroyed before the other members that its callbacks use.
        std::unique_ptr<LifecycleHook> hook;
        explicit Owner(std::vector<std::string>* c) : calls(c) {
            // Created in the body, after calls is set, because the constructor already runs the
            // enabled callback. At that moment the hook member is still null, so the callbacks
            // must not use it.
            hook = std::make_unique<LifecycleHook>(nullptr, [this] { ++updates; },
                                                   [this](bool on) { calls->push_back(on ? "on" : "off"); },
                                                   [this](bool) { calls->push_back("pause"); });
        }
    };
    std::vector<std::string> calls;
    auto owner = std::make_unique<Owner>(&calls);
    // This reference does not keep the object alive; it turns false when the object is gone.
    platform::Ref<platform::Object> object = owner->hook->object();
    platform::HeadlessDriver::Run(2);
    EXPECT_EQ(owner->updates, 2);
    owner.reset();
    // Already gone without a frame in between. Had the object lived until the next frame, it could
    // still have called into the freed owner.
    EXPECT_FALSE(object);
    platform::HeadlessDriver::Run(2);
    platform::FrameLoop::SetPaused(true);
    platform::FrameLoop::SetPaused(false);
    // Destruction does not report a last "off", even though the object was active until then.
    EXPECT_EQ(calls, std::vector<std::string>{"on"});
    EXPECT_EQ(platform::World::objectCount(), 0u);
}

}  // namespace player
