#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using Bytes = std::vector<uint8_t>;

// The app's folders. Defaults follow the XDG base directories; the environment variables
// STORYPLAYER_DATA_DIR, STORYPLAYER_CACHE_DIR and STORYPLAYER_BUILTIN_DIR, and the setters (command-line
// options), take precedence.
class Paths {
public:
    static std::string PersistentDataPath();  // $XDG_DATA_HOME/storyplayer (~/.local/share/storyplayer)
    static std::string TemporaryCachePath();  // $XDG_CACHE_HOME/storyplayer (~/.cache/storyplayer)
    // The read-only data shipped with the app, found from the executable so that a moved or installed
    // binary keeps it: "<prefix>/share/storyplayer" for "<prefix>/bin/storyplayer" when that folder exists,
    // else the executable's own folder (a build tree).
    static std::string ApplicationDataPath();
    static std::string BuiltinDataPath();  // ApplicationDataPath()/builtin

    static void SetPersistentDataPath(std::string path);
    static void SetTemporaryCachePath(std::string path);
    static void SetBuiltinDataPath(std::string path);
    static void Reset();  // back to the defaults (tests)

    // A built-in text resource by name ("build-info" is "<builtin>/build-info.json"); nothing when missing.
    static std::optional<std::string> LoadBuiltinText(std::string_view name);
};

// Whole-file operations. Writes go to a temporary file in the same folder ("name.tmp<pid>-<n>"), are
// flushed and then renamed over the target, and the folder is synced, so a reader sees the old file or the
// new one, never a part, also after a power loss. A write first removes the temporary files that killed
// writes of the same name left behind, and one that fails leaves no temporary file.
class Files {
public:
    // Durable: synced to the disk before and after the rename. Unsynced: the same temporary file and
    // rename, without waiting for the disk, for copies that are checked when read and can be fetched again
    // (a power loss may leave one damaged or empty, never a part of another).
    enum class Sync { Durable, Unsynced };

    static std::optional<Bytes> ReadAll(const std::string& path);
    static std::optional<std::string> ReadText(const std::string& path);
    static bool WriteAll(const std::string& path, const uint8_t* data, size_t size, Sync sync = Sync::Durable);
    static bool WriteAll(const std::string& path, const Bytes& data, Sync sync = Sync::Durable) {
        return WriteAll(path, data.data(), data.size(), sync);
    }
    static bool WriteText(const std::string& path, std::string_view text);

    static bool Exists(const std::string& path);  // a regular file
    static bool DirectoryExists(const std::string& path);
    static bool IsSymbolicLink(const std::string& path);  // the entry itself, whatever it points to
    static bool DeleteLink(const std::string& path);      // a symbolic link itself, never its target
    static bool CreateDirectories(const std::string& path);
    static bool Delete(const std::string& path);           // a file; true when it is gone
    static bool DeleteDirectory(const std::string& path);  // with everything in it
    static bool Move(const std::string& from, const std::string& to);  // replaces the target
    static bool Copy(const std::string& from, const std::string& to);
    static std::vector<std::string> List(const std::string& directory);  // names, sorted
    static std::optional<int64_t> Size(const std::string& path);
    static std::optional<int64_t> FreeSpaceMegabytes(const std::string& path);
    static std::string Join(std::string_view a, std::string_view b);

    // Tests simulate a crash: the hook is asked at each step of a write ("temp-written" after the temporary
    // file is complete, before the rename); returning true makes the write stop there and fail.
    using FaultHook = std::function<bool(std::string_view step, const std::string& path)>;
    static void SetFaultHook(FaultHook hook);
};

// An advisory lock (flock) on a file in a folder, held while the object lives and by no child process: one
// program at a time in a data folder. The holder's process id is written in the file, for the message of
// whoever is refused.
class FolderLock {
public:
    static constexpr const char* kFileName = "storyplayer.lock";

    enum class Outcome { Locked, Held, Unavailable };
    struct Result {
        Outcome outcome = Outcome::Unavailable;
        std::unique_ptr<FolderLock> lock;  // Locked only
        std::optional<long> holder;        // Held: the holder's process id, when the file names one
        std::string why;                   // Unavailable: the system's reason
    };
    // Creates the folder when missing. Held: another process has the lock. Unavailable: no lock can be had
    // there at all (a read-only folder, say).
    static Result Acquire(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace platform
