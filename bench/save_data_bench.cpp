// The local save at a choice, on the main thread: SaveDataStore::Save of a save with 2,000 story variables
// (fold of the live variables, encode, deflate, CRC, backup rotation, atomic write) against the floor of
// writing the same stored bytes with Files::WriteAll, in one run. The ratio of the two is the store's cost
// over a bare write.

#include <benchmark/benchmark.h>

#include <filesystem>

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

}  // namespace
