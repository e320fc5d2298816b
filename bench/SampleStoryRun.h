// The sample story played offline inside a benchmark, as `storyplayer --story --seed 1` plays it: the
// built sample story and built-in data of the build tree the benchmark runs from, a data folder of its own.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "app/screens/AppScenes.h"
#include "app/services/LocalPlay.h"
#include "engine/Init.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"

namespace benchstory {

class SampleStoryRun {
public:
    // Ready to play: the next frame loop boots the player's scenes and the story starts.
    SampleStoryRun() {
        namespace fs = std::filesystem;
        platform::Log::SetQuiet(true);
        fs::path build = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
        platform::Paths::SetBuiltinDataPath((build / "builtin").string());
        platform::Paths::SetPersistentDataPath((data_ / "data").string());
        platform::Paths::SetTemporaryCachePath((data_ / "cache").string());
        player::app::LocalPlay::storyDir = (build / "sample-story").string();
        platform::Random::SetDefaultSeed(1);
        platform::Random::SeedGlobal(1);
        player::app::RegisterScenes(player::app::Scenes::Offline);
        player::Init::Install();
        player::Init::launcher = [] { player::app::LocalPlay::Start(); };
    }
    ~SampleStoryRun() {
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }
    SampleStoryRun(const SampleStoryRun&) = delete;
    SampleStoryRun& operator=(const SampleStoryRun&) = delete;

private:
    std::filesystem::path data_ =
        std::filesystem::temp_directory_path() / ("storyplayer-bench-" + std::to_string(::getpid()));
};

}  // namespace benchstory
