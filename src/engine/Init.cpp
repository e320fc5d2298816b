/*
 * Boots the program through two hooks around the first scene, then brings in the other scenes one
 * at a time in a coroutine. Launch comes at the end of that coroutine, so the launcher has to be
 * set by then.
 */
#include "engine/Init.h"

#include "engine/BuildInfo.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/RoutineHost.h"
#include "platform/core/Scenes.h"
#include "platform/core/Time.h"

namespace player {

std::function<void()> Init::launcher;

void Init::Install() {
    platform::FrameLoop::AddBootHook(platform::BootStage::BeforeFirstScene, [] { BuildInfo::Initialize(); });
    platform::FrameLoop::AddBootHook(platform::BootStage::AfterFirstScene, [] { Setup(); });
}

void Init::Setup() {
    platform::Time::SetVSyncCount(-1);
    platform::Time::SetTargetFrameRate(30);
    platform::RoutineHost::StartRoutine(LoadScenesRoutine());
}

platform::Routine Init::LoadScenesRoutine() {
    int count = platform::Scenes::sceneCountInBuild();
    for (int i = 1; i < count; ++i) {
        if (platform::Scenes::IsLoaded(i)) continue;
        platform::AsyncOperation load = platform::Scenes::LoadSceneAsync(i);
        co_await load;
        // A scene that did not load leaves the active scene as it was; otherwise the latest one
        // loaded becomes active.
        if (platform::Scenes::IsLoaded(i)) platform::Scenes::SetActiveScene(i);
    }
    Launch();
}

void Init::Launch() {
    if (launcher) launcher();
}

void Init::Reset() { launcher = nullptr; }

}  // namespace player
