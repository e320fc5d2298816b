// The local save at a choice: SaveDataStore::Save of a save with 2,000 story variables (fold of the live
// variables, encode, deflate, CRC, backup rotation, atomic write, waited for) against the floor of writing
// the same stored bytes with Files::WriteAll, in one run. The ratio of the two is the store's cost over a
// bare write.
//
// And what saving on every tap does to the frame: the sample story played offline, 300 taps, each saving
// the backlog and the place as the app does on a tap, while another writer keeps the disk busy beside it;
// the longest of those frames against the longest of 300 frames between them that save nothing.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "SampleStoryRun.h"
#include "content/BacklogRecorder.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/services/FileWriter.h"
#include "platform/services/Files.h"
#include "progress/SaveDataStore.h"
#include "storage/LocalStorage.h"

namespace {

using namespace player;

struct Folder {
    Folder() : path(std::filesystem::temp_directory_path() / ("save-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
        platform::Paths::SetPersistentDataPath(path.string());
    }
    ~Folder() {
        platform::Paths::Reset();
        std::filesystem::remove_all(path);
    }
    std::filesystem::path path;
};

Variables ManyVariables() {
    Variables v;
    for (int i = 0; i < 2000; ++i) v.insert_or_assign("story_variable_" + std::to_string(i), std::to_string(i * 7 % 101));
    v.insert_or_assign("player", "Mia");
    return v;
}

std::shared_ptr<SaveData> Place() {
    auto data = std::make_shared<SaveData>();
    data->nickName = "Mia";
    data->episodeId = "e1";
    data->chapterId = "e1c3";
    data->commandId = "cmd-420";
    data->variables = ManyVariables();
    data->variablesInit = ManyVariables();
    return data;
}

void BM_SaveDataStoreSave(benchmark::State& state) {
    Folder folder;
    Variables live = ManyVariables();
    SaveDataStore store([&] { return &live; });
    store.Load("u", "English");
    store.SetData(Place());
    store.PlaybackTookVariables();
    for (auto _ : state) {
        live.insert_or_assign("story_variable_0", std::to_string(state.iterations()));
        store.Save();
        store.Flush();
    }
}
BENCHMARK(BM_SaveDataStoreSave)->Unit(benchmark::kMicrosecond);

void BM_FilesWriteAllOfTheSameBytes(benchmark::State& state) {
    Folder folder;
    LocalSaveData record;
    record.userId = "u";
    record.data = Place();
    WriteOptions options;
    options.compression = Compression::Deflate;
    auto stored = LocalStorage::Encode(*DataLoader::SerializeRecord(&record, options));
    std::string path = (folder.path / "plain.data").string();
    for (auto _ : state) benchmark::DoNotOptimize(platform::Files::WriteAll(path, *stored));
    state.counters["bytes"] = static_cast<double>(stored->size());
}
BENCHMARK(BM_FilesWriteAllOfTheSameBytes)->Unit(benchmark::kMicrosecond);

// Another program's disk traffic: 8 MiB written and synced, again and again, in the data folder's file system.
class DiskWriter {
public:
    explicit DiskWriter(const std::filesystem::path& file) : thread_([this, file] {
        std::vector<char> block(size_t{8} << 20, 'x');
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return;
        while (!stop_) {
            if (::pwrite(fd, block.data(), block.size(), 0) < 0) break;
            ::fsync(fd);
        }
        ::close(fd);
        std::filesystem::remove(file);
    }) {}
    ~DiskWriter() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

struct TapFrames {
    double longestWithSaves = 0, longestWithout = 0;
};

// The frames alternate, so both kinds meet the same moments of the story and of the disk's load.
const TapFrames& PlayTaps() {
    static const TapFrames frames = [] {
        TapFrames result;
        benchstory::SampleStoryRun story;
        platform::HeadlessDriver::Run(30);  // the story has started
        Variables live = ManyVariables();
        SaveDataStore store([&] { return &live; });
        store.Load("u", "English");
        store.SetData(Place());
        store.PlaybackTookVariables();
        std::string history;
        for (int i = 0; i < 300; ++i) history += "Old Mara: The ridge is long, and the river longer.\n";
        LocalStorage::WriteText("English/backlog", history);
        BacklogRecorder backlog;
        backlog.Load("English/backlog");
        DiskWriter beside(std::filesystem::path(platform::Paths::PersistentDataPath()) / "other-program.bin");
        using Clock = std::chrono::steady_clock;
        for (int tap = 0; tap < 600; ++tap) {
            const bool saves = tap % 2 == 0;
            auto start = Clock::now();
            platform::HeadlessDriver::Step();
            if (saves) {
                // As a tap does: the backlog, and the place reached (written at once every sixth time).
                backlog.Save();
                store.SetCommand("cmd-" + std::to_string(tap), true, [&] { backlog.Save(); });
                store.Tick(platform::HeadlessDriver::kDefaultDt);
            }
            double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            double& longest = saves ? result.longestWithSaves : result.longestWithout;
            longest = std::max(longest, seconds);
        }
        platform::FileWriter::Flush();
        return result;
    }();
    return frames;
}

void BM_TapFramesWithSavesBesideADiskWriter(benchmark::State& state) {
    const TapFrames& frames = PlayTaps();
    for (auto _ : state) state.SetIterationTime(frames.longestWithSaves);
    state.counters["longest_ms"] = frames.longestWithSaves * 1000;
}
BENCHMARK(BM_TapFramesWithSavesBesideADiskWriter)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TapFramesWithoutSavesBesideADiskWriter(benchmark::State& state) {
    const TapFrames& frames = PlayTaps();
    for (auto _ : state) state.SetIterationTime(frames.longestWithout);
    state.counters["longest_ms"] = frames.longestWithout * 1000;
}
BENCHMARK(BM_TapFramesWithoutSavesBesideADiskWriter)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
