// Saved slots come from the server: any position, counter and data text (progress JSON, legacy "svar" and
// "fvar" maps, or anything else) must give a record or none, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/services/Log.h"
#include "progress/ProgressStore.h"

namespace {

std::shared_ptr<player::ProgressStore> MakeStore() {
    auto drama = std::make_shared<player::Drama>();
    for (int e = 1; e <= 2; ++e) {
        auto episode = std::make_shared<player::Drama::Episode>();
        episode->id = "e" + std::to_string(e);
        for (int c = 1; c <= 3; ++c) {
            auto chapter = std::make_shared<player::Drama::Chapter>();
            chapter->id = episode->id + "c" + std::to_string(c);
            chapter->path = "chapters/" + chapter->id;
            episode->chapters.push_back(chapter);
        }
        drama->episodes.push_back(episode);
    }
    player::ServerSettings server{"com.example.fuzz", "http://127.0.0.1:9/api", "http://127.0.0.1:9/token", "2", "", "u", "p"};
    auto store = std::make_shared<player::ProgressStore>("com.example.fuzz", server, "1.0", nullptr);
    store->state().dramaData = std::make_shared<player::DramaData>();
    store->state().dramaData->drama = drama;
    store->state().dramaData->assets.emplace();
    store->state().resources.emplace();  // the file list is known: no request, no remap file
    return store;
}

int32_t Int(const uint8_t* data) {
    int32_t v;
    std::memcpy(&v, data, sizeof v);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto store = MakeStore();
    if (size < 3) return 0;
    auto slot = std::make_shared<player::SavedProgress>();
    // Small positions most of the time, so that the content is hit; any 32-bit number otherwise.
    slot->story_id = static_cast<int8_t>(data[0]) % 4;
    slot->chapter_id = static_cast<int8_t>(data[1]) % 5;
    slot->command_id = static_cast<int8_t>(data[2]);
    size_t used = 3;
    if (size >= 15 && data[0] == 0xFF) {
        slot->story_id = Int(data + 3);
        slot->chapter_id = Int(data + 7);
        slot->command_id = Int(data + 11);
        used = 15;
    }
    slot->data = std::string(reinterpret_cast<const char*>(data + used), size - used);
    bool answered = false;
    store->ConvertSaveData(slot, "nick", [&](std::shared_ptr<player::SaveData> record) {
        answered = true;
        if (record) (void)player::ProgressStore::ProgressDataText(*record);
    });
    if (!answered) __builtin_trap();  // every path answers at once here
    return 0;
}
