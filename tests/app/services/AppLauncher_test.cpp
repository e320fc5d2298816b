// The app's own start, as the engine's start-up runs it once every scene is loaded.
#include "app/services/AppLauncher.h"

#include <gtest/gtest.h>

#include "app/services/AppServices.h"
#include "engine/Init.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Scenes.h"
#include "platform/core/World.h"
#include "platform/services/CrashMetadata.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "platform/services/OnlineServices.h"
#include "platform/services/Preferences.h"
#include "support/TestSupport.h"

namespace player {
namespace {

// GoogleTest builds a new fixture for each test, so the folder and the log start fresh, but the
// launcher, the engine's start-up and the platform keep static state that both hooks have to
// reset.
class AppLauncherTest : public ::testing::Test {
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
    }
    void TearDown() override {
        // The second test expects no services, so those made by the first must not outlive it when
        // both run in one process.
        AppLauncher::Reset();
        Init::Reset();
        platform::World::Reset();
        platform::Preferences::Reload();
        platform::Paths::Reset();
        platform::OnlineServices::Reset();
    }

    // As a member it outlives TearDown, so the folder is still there while the paths into it are
    // being reset.
    testsupport::TempDir dir;
    platform::LogCapture log;
};

TEST_F(AppLauncherTest, TheStartUpMakesTheAppServicesOnceEverySceneIsLoaded) {
    platform::Scenes::Register(0, "startup", [] {});
    Init::Install();
    AppLauncher::Install();
    platform::HeadlessDriver::Run(3);
    // Stops the test here on null, since the pointer is dereferenced below.
    ASSERT_TRUE(AppLauncher::services());
    EXPECT_TRUE(log.HasLine("AppServices: started"));
    EXPECT_GE(AppLauncher::services()->framesSeen(), 1);
    platform::FrameLoop::SetPaused(true);
    // No frame runs in between, so the pause has to reach the services within the SetPaused call
    // itself.
    EXPECT_TRUE(log.HasLine("AppServices: paused"));
    // A second launch keeps the services it made.
    AppServices* first = AppLauncher::services();
    Init::Launch();
    EXPECT_EQ(AppLauncher::services(), first);
}

// Same scene and same run as above without AppLauncher::Install, so that call alone accounts for
// the difference.
TEST_F(AppLauncherTest, WithoutTheAppsLauncherTheStartUpMakesNothing) {
    platform::Scenes::Register(0, "startup", [] {});
    Init::Install();
    platform::HeadlessDriver::Run(3);
    EXPECT_FALSE(AppLauncher::services());
    EXPECT_FALSE(log.HasLine("AppServices: started"));
}

}  // namespace
}  // namespace player
