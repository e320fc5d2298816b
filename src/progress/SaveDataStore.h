#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/LocalSaveData.h"
#include "data/SaveData.h"

namespace player {

// Keeps the player's place in the story on the device: the signed-in user's `LocalSaveData` in
// "<user folder>/save.data" (local storage, so every write keeps the last good file as its backup). Writes
// happen at once or after two seconds of frame time without a new request, so a run of quick changes costs
// one write; the sixth request in a run writes at once.
//
// The engine's live story variables are folded into the save on every write, but only while the engine
// plays that very save: the app tells the store with `PlaybackTookVariables` once it has copied the save's
// variables into the engine, and replacing the save (SetData, Load, or the record's `data` directly)
// ends it. Until then a write keeps the record's own maps, so a save restored from the server, or one built
// by chapter navigation, never has its variables overwritten by whatever the engine held before.
//
// Main thread only; `Tick` is called once per frame. A write is made behind the frame by the platform's
// file writer (the newest write of the file winning over one that still waits), so a busy disk never holds
// a frame; `Flush` waits for it, as an upload of the save and the app's pause and exit do. A failed write
// is logged when the writer reports it; the previous file and its backup stay readable.
class SaveDataStore {
public:
    static constexpr const char* kFileName = "save.data";
    static constexpr float kSaveDelay = 2.0f;
    static constexpr float kMaxFrameTime = 0.2f;
    static constexpr int kMaxPendingSaves = 6;
    static constexpr const char* kHiddenVariable = "player";  // the player's name: never stored
    static constexpr size_t kMaxFolderBytes = 255;              // a file name's limit on the usual file systems

    // The live variables to fold in; none when there is nothing to fold. The default reads the engine's.
    using VariablesSource = std::function<const Variables*()>;

    SaveDataStore();
    explicit SaveDataStore(VariablesSource variables);

    // One safe path component for a language title: "/", "\\", "%" and NUL percent-encoded, and ".", ".."
    // and the empty title encoded as well, so every title gets a folder of its own inside "usrdata". A name
    // beyond kMaxFolderBytes is cut (at a whole character and escape) and ends in "%~" and the title's MD5.
    static std::string FolderForTitle(std::string_view title);

    // Loads the user's record from "<userFolder>/save.data", else from the root "save.data" of older
    // installations; afterwards a record always exists and its `userId` is the given id. A waiting write is
    // flushed first, to the old path.
    void Load(const std::string& userId, const std::string& userFolder);
    // Hands the record to the file writer now; false (and an error in the log) when it cannot be stored at
    // all. Nothing to write is no failure.
    bool Save();
    // Waits until the writes handed over so far are on disk.
    void Flush();
    void ScheduleSave(std::function<void()> onDone = {});
    void Tick(float frameTime);
    void SetCommand(const std::string& commandId, bool debounced, std::function<void()> onDone = {});
    // Replaces the save data (and writes) when there is none or its episode or chapter differs.
    void SetData(std::shared_ptr<SaveData> data);
    std::shared_ptr<SaveData> Get() const;
    bool HasNickName() const;

    // The engine now plays the current save data with its variables: later writes fold the live variables in.
    void PlaybackTookVariables();
    bool FoldsEngineVariables() const;

    // The record itself; the engine bridge may replace its `data` and then call Save.
    std::shared_ptr<LocalSaveData> record;

    const std::optional<std::string>& path() const { return path_; }
    int pendingCount() const { return pendingCount_; }
    float delay() const { return delay_; }

private:
    VariablesSource variables_;
    std::optional<std::string> path_;
    int pendingCount_ = 0;
    float delay_ = -1.0f;
    std::function<void()> pendingCallback_;
    std::weak_ptr<SaveData> playing_;  // the save whose variables the engine holds
};

}  // namespace player
