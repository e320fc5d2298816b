/*
 * Holds one user's save record in memory and turns changes to it into file writes. Load settles
 * the path and the record, SetCommand and SetData change the data, and both lead to Save, directly
 * or through ScheduleSave and the countdown in Tick. A delay_ above zero means a write is waiting;
 * Save clears it together with the request count. Until Load has set a path, Save has nothing to
 * write and reports success.
 */
#include "progress/SaveDataStore.h"

#include <algorithm>

#include "engine/Engine.h"
#include "platform/services/Log.h"
#include "storage/LocalStorage.h"
#include "util/Md5.h"

namespace player {

namespace {

const Variables* EngineVariables() {
    if (!Engine::instance()) return nullptr;
    return &Engine::EditVariables();
}

ReadOptions SaveReadOptions() {
    ReadOptions options;
    // A save written under a type name that no longer resolves still reads as a save.
    options.createInstance = [](const std::string&) { return std::make_shared<LocalSaveData>(); };
    return options;
}

}  // namespace

SaveDataStore::SaveDataStore() : SaveDataStore(EngineVariables) {}

SaveDataStore::SaveDataStore(VariablesSource variables) : variables_(std::move(variables)) {}

std::string SaveDataStore::FolderForTitle(std::string_view title) {
    if (title.empty()) return "%";  // no title can encode to a lone "%": it is always written "%25"
    std::string out;
    for (char c : title) {
        switch (c) {
            case '/': out += "%2F"; break;
            case '\\': out += "%5C"; break;
            case '%': out += "%25"; break;
            case '\0': out += "%00"; break;
            default: out += c;
        }
    }
    if (out == ".") return "%2E";
    if (out == "..") return "%2E%2E";
    if (out.size() <= kMaxFolderBytes) return out;  // every name that fits stays as it always was
    // Too long for one file name: its start, then "%~" and the MD5 of the whole title. No title encodes to
    // "%~" (a "%" is always followed by two hexadecimal digits), so this never names another's folder.
    const std::string hash = Md5Hex(title);
    // With a 32-digit hash the cut starts at 255 - 2 - 32 = 221 bytes, so the three parts fit the
    // limit; the steps below can only shorten it.
    size_t cut = kMaxFolderBytes - 2 - hash.size();
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    // An escape has three bytes, so a cut inside one leaves its "%" one or two bytes back: "%2F"
    // cut after "%2" is found at back = 2 and dropped.
    for (size_t back = 1; back <= 2 && back <= cut; ++back)  // whole escapes
        if (out[cut - back] == '%') {
            cut -= back;
            break;
        }
    return out.substr(0, cut) + "%~" + hash;
}

void SaveDataStore::Load(const std::string& userId, const std::string& userFolder) {
    // Must come before path_ and record change, or the waiting change would be lost.
    if (delay_ > 0) Save();
    record.reset();
    playing_.reset();
    path_ = userFolder + "/" + kFileName;
    try {
        auto logFailure = [](const std::string& message) {
            platform::Log::Error("Unable to load save data " + message);
        };
        record = LocalStorage::ReadRecord<LocalSaveData>(*path_, SaveReadOptions(), logFailure);
        if (!record) record = LocalStorage::ReadRecord<LocalSaveData>(kFileName, SaveReadOptions(), logFailure);
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("Unable to load save data ") + e.what());
        record.reset();
    }
    if (!record) record = std::make_shared<LocalSaveData>();
    record->userId = userId;
}

bool SaveDataStore::Save() {
    if (!path_ || !record || !record->data) return true;
    pendingCount_ = 0;
    delay_ = -1.0f;
    SaveData& data = *record->data;
    if (FoldsEngineVariables()) {
        // The map is copied, so erasing the hidden name below leaves the engine's own variables
        // untouched.
        if (const Variables* live = variables_ ? variables_() : nullptr) data.variables = *live;
    }
    if (data.variables) data.variables->erase(kHiddenVariable);
    if (data.variablesInit) data.variablesInit->erase(kHiddenVariable);
    // The writer may report after Load has changed path_, so the callback carries its own copy.
    const std::string path = *path_;
    auto reportFailure = [path](bool written) {
        if (!written) platform::Log::Error("Unable to write the save data to " + path);
    };
    if (LocalStorage::WriteRecordLater(path, *record, Compression::Deflate, SaveReadOptions(), reportFailure))
        return true;
    reportFailure(false);
    return false;
}

void SaveDataStore::Flush() {
    if (path_) LocalStorage::Flush(*path_);
}

void SaveDataStore::ScheduleSave(std::function<void()> onDone) {
    ++pendingCount_;
    // In a run of requests the first five restart the delay; the sixth brings the count to 6,
    // writes and runs its own callback at once.
    if (pendingCount_ >= kMaxPendingSaves) {
        Save();
        if (onDone) onDone();
        return;
    }
    delay_ = kSaveDelay;
    pendingCallback_ = std::move(onDone);
}

void SaveDataStore::Tick(float frameTime) {
    if (!(delay_ > 0)) return;
    // A long frame counts for at most 0.2 s, so the 2 s wait takes at least ten ticks.
    delay_ -= std::clamp(frameTime, 0.0f, kMaxFrameTime);
    if (delay_ > 0) return;
    Save();
    // Taken out first, since the callback may call ScheduleSave and store a new one.
    auto callback = std::move(pendingCallback_);
    pendingCallback_ = nullptr;
    if (callback) callback();
}

void SaveDataStore::SetCommand(const std::string& commandId, bool debounced, std::function<void()> onDone) {
    if (!record || !record->data) return;
    SaveData& data = *record->data;
    if (debounced && data.commandId == commandId) return;
    data.commandId = commandId;
    if (debounced) {
        ScheduleSave(std::move(onDone));
    } else {
        Save();
        if (onDone) onDone();
    }
}

void SaveDataStore::SetData(std::shared_ptr<SaveData> data) {
    if (!record) record = std::make_shared<LocalSaveData>();
    const auto& current = record->data;
    // The same episode and chapter keep the current object and its progress; the given one is
    // dropped.
    if (current && data && current->episodeId == data->episodeId && current->chapterId == data->chapterId) return;
    record->data = std::move(data);
    playing_.reset();
    Save();
}

std::shared_ptr<SaveData> SaveDataStore::Get() const { return record ? record->data : nullptr; }

bool SaveDataStore::HasNickName() const {
    auto data = Get();
    return data && !data->nickName.empty();
}

void SaveDataStore::PlaybackTookVariables() { playing_ = Get(); }

// Compares object identity, so replacing record->data ends the folding without a call to the
// store.
bool SaveDataStore::FoldsEngineVariables() const {
    auto data = Get();
    return data && playing_.lock() == data;
}

}  // namespace player
