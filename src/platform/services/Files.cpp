/*
 * Resolves the app's folders, wraps file operations so that failures come back as values, and
 * locks a folder against a second process. Paths come from a value set in code, else from the
 * environment or the executable's place. Writes go to a temporary file beside the target, which is
 * synced if asked and then renamed over it; leftovers of killed writes are removed on the next
 * write of the same file. The persistent folder's location also decides which new files and
 * folders get owner-only permissions.
 */
#include "platform/services/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Read by the file writer's thread too (the data folder decides which files are private), so behind a
// lock, and never freed: the writer may still run while the process's statics go.
struct PathState {
    std::mutex mutex;
    // Empty means not set in code, so the environment or a default decides.
    std::optional<std::string> persistent, cache, builtin;
    Files::FaultHook fault;
};
PathState& State() {
    static PathState* s = new PathState();
    return *s;
}

// Returns a copy made under the lock, so callers go on to read the environment or touch the disk
// without holding it.
template <class T>
std::optional<T> Locked(const std::optional<T>& value) {
    std::lock_guard lock(State().mutex);
    return value;
}

// A variable set to the empty string counts as unset.
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string Home() { return EnvOr("HOME", "/tmp"); }

// STORYPLAYER_DATA_DIR is used as it stands, while XDG_DATA_HOME gets "/storyplayer" appended:
// "/data" gives "/data/storyplayer". With neither set and HOME "/home/u" the result is
// "/home/u/.local/share/storyplayer".
std::string PersistentPath() {
    if (auto set = Locked(State().persistent)) return *set;
    return EnvOr("STORYPLAYER_DATA_DIR", EnvOr("XDG_DATA_HOME", Home() + "/.local/share") + "/storyplayer");
}

// Works on the text of the path only: "." and ".." are folded, symbolic links are not resolved,
// and the path need not exist.
fs::path Normal(const fs::path& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec).lexically_normal();
    if (!p.empty() && p.filename().empty()) p = p.parent_path();  // "dir/" is "dir"
    return p;
}

// Files under the persistent data folder hold the installation's identifiers and the player's saves: they
// are readable by the user only (files 0600, folders 0700).
bool IsPrivate(const fs::path& target, fs::path* base = nullptr) {
    fs::path b = Normal(PersistentPath());
    fs::path t = Normal(target);
    // Compares whole components, not characters: with the base "/d/app", "/d/app/x" is inside but
    // "/d/app2/x" is not, although its text starts the same. The base itself counts as inside.
    auto [bi, ti] = std::mismatch(b.begin(), b.end(), t.begin(), t.end());
    if (bi != b.end()) return false;
    if (base) *base = b;
    return true;
}

// Walks from the deepest folder up to the base: for base "/d/app" and folder "/d/app/a/b" it
// changes "/d/app/a/b", "/d/app/a" and "/d/app", then stops. The length test ends the walk should
// it ever pass the base.
void MakeFoldersPrivate(const fs::path& base, const fs::path& folder) {
    for (fs::path p = Normal(folder); !p.empty() && p.string().size() >= base.string().size(); p = p.parent_path()) {
        ::chmod(p.c_str(), 0700);
        if (p == base || p == p.parent_path()) break;
    }
}

std::string EnsureDir(const std::string& path, bool isPrivate = false) {
    std::error_code ec;
    // create_directories returns true only when it made something, so the mode of a folder that
    // already existed is left alone. The path is returned even if making it failed; the caller
    // notices on first use.
    if (fs::create_directories(path, ec) && isPrivate) ::chmod(path.c_str(), 0700);
    return path;
}

// The temporary files of writes in progress in this process; any other of this process's is left over.
struct Temporaries {
    std::mutex mutex;
    std::set<std::string> inFlight;
};
Temporaries& TheTemporaries() {
    static Temporaries* t = new Temporaries();  // never freed, as the path state
    return *t;
}

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Removes the temporary files that killed writes of `target` left ("name.tmp<pid>-<n>"): those of this
// process that no write is using, and those of processes that are gone. A live process's may still be
// renamed into place, so they stay.
void RemoveStaleTemporaries(const fs::path& target) {
    std::string prefix = target.filename().string() + ".tmp";
    fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    auto& temporaries = TheTemporaries();
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        // For the target "save.json", "save.json.tmp123-4" leaves "123-4", that is process 123 and
        // write 4. Names that do not have digits on both sides of the dash belong to something
        // else and are kept.
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string_view rest = std::string_view(name).substr(prefix.size());
        size_t dash = rest.find('-');
        if (dash == std::string_view::npos || !AllDigits(rest.substr(0, dash)) || !AllDigits(rest.substr(dash + 1)))
            continue;
        long pid = std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
        bool stale;
        if (pid == static_cast<long>(getpid())) {
            std::lock_guard lock(temporaries.mutex);
            stale = temporaries.inFlight.count(it->path().string()) == 0;
        } else {
            // Signal 0 sends nothing and only checks that the process exists. Just ESRCH proves it
            // gone; EPERM means it lives under another user, so its file stays.
            stale = pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
        }
        if (stale) {
            std::error_code removeError;
            fs::remove(it->path(), removeError);
        }
    }
}

// Makes a rename in `folder` durable: without it, after a power loss the folder may still name the old
// file. As SQLite does, a folder that cannot be opened or synced is no failure of the write.
void SyncFolder(const fs::path& folder) {
    // An empty folder comes from a bare file name, which lives in the current directory.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string Paths::PersistentDataPath() { return EnsureDir(PersistentPath(), true); }

std::string Paths::TemporaryCachePath() {
    // A path set in code is returned as it is, because its folder was made when it was set.
    if (auto set = Locked(State().cache)) return *set;
    return EnsureDir(EnvOr("STORYPLAYER_CACHE_DIR", EnvOr("XDG_CACHE_HOME", Home() + "/.cache") + "/storyplayer"));
}

#ifndef PLAYER_DATA_FROM_BIN
// Relative to the executable's folder; the build may define another place.
#define PLAYER_DATA_FROM_BIN "../share/storyplayer"
#endif

// For "/opt/app/bin/player" the default tries "/opt/app/share/storyplayer" and, if that is no
// folder, uses "/opt/app/bin". If the executable's link cannot be read, the current directory is
// used.
std::string Paths::ApplicationDataPath() {
    std::error_code ec;
    fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    fs::path folder = executable.parent_path();
    fs::path installed = (folder / PLAYER_DATA_FROM_BIN).lexically_normal();
    return (fs::is_directory(installed, ec) ? installed : folder).string();
}

std::string Paths::BuiltinDataPath() {
    if (auto set = Locked(State().builtin)) return *set;
    const char* v = std::getenv("STORYPLAYER_BUILTIN_DIR");
    if (v && *v) return v;
    return Files::Join(ApplicationDataPath(), "builtin");
}

void Paths::SetPersistentDataPath(std::string path) {
    // The folder is made before the lock is taken, so the disk never holds up another thread's
    // path lookup.
    std::string made = EnsureDir(path, true);
    std::lock_guard lock(State().mutex);
    State().persistent = std::move(made);
}

void Paths::SetTemporaryCachePath(std::string path) {
    std::string made = EnsureDir(path);
    std::lock_guard lock(State().mutex);
    State().cache = std::move(made);
}

void Paths::SetBuiltinDataPath(std::string path) {
    std::lock_guard lock(State().mutex);
    State().builtin = std::move(path);
}

void Paths::Reset() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.persistent.reset();
    s.cache.reset();
    s.builtin.reset();
}

std::optional<std::string> Paths::LoadBuiltinText(std::string_view name) {
    std::string base = Files::Join(BuiltinDataPath(), name);
    // The bare name comes first, so a name that already has its extension is found as given;
    // "intro" is tried as "intro", "intro.json" and "intro.txt".
    for (const char* ext : {"", ".json", ".txt"}) {
        if (auto text = Files::ReadText(base + ext)) return text;
    }
    return std::nullopt;
}

std::optional<Bytes> Files::ReadAll(const std::string& path) {
    std::error_code ec;
    // Turns folders and devices away before opening. An empty file is not a failure: it gives
    // empty Bytes, not nullopt.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    Bytes data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) return std::nullopt;
    return data;
}

std::optional<std::string> Files::ReadText(const std::string& path) {
    auto bytes = ReadAll(path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// The target changes only at the final rename, so a reader finds either the old content or the
// new, never a part of it. A failure before that removes the temporary file and leaves the target
// as it was.
bool Files::WriteAll(const std::string& path, const uint8_t* data, size_t size, Sync sync) {
    static std::atomic<unsigned> counter{0};
    fs::path target(path);
    std::error_code ec;
    fs::path base;
    bool isPrivate = IsPrivate(target, &base);
    if (target.has_parent_path()) {
        // An error here is not checked: if the folder is really missing, opening the temporary
        // file below fails.
        bool created = fs::create_directories(target.parent_path(), ec);
        if (created && isPrivate) MakeFoldersPrivate(base, target.parent_path());
    }
    RemoveStaleTemporaries(target);
    // Beside the target, since rename cannot cross file systems. Process id and counter keep the
    // names of simultaneous writes apart.
    std::string temp = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    auto& temporaries = TheTemporaries();
    {
        std::lock_guard lock(temporaries.mutex);
        // Registered before the file exists, so another thread's cleanup for the same target does
        // not take it for a leftover.
        temporaries.inFlight.insert(temp);
    }
    // Takes the name off the list on every return path below. It refers to temp, which is declared
    // earlier and so outlives it.
    struct Done {
        Temporaries& temporaries;
        const std::string& temp;
        ~Done() {
            std::lock_guard lock(temporaries.mutex);
            temporaries.inFlight.erase(temp);
        }
    } done{temporaries, temp};

    // The mode is set at creation, so private content is at no moment readable by others, and the
    // rename carries it to the target.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, isPrivate ? 0600 : 0644);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < size) {
        ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        // write may take only part: if 6 of 10 bytes went out, the next round sends the 4 from
        // data + 6.
        written += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise, after a power loss, the target's
    // name could point to incomplete content.
    bool ok = sync == Sync::Unsynced || ::fsync(fd) == 0;
    // close comes first in the expression, so the descriptor is released even when fsync failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    Files::FaultHook hook;
    {
        std::lock_guard lock(State().mutex);
        // Copied, so the hook runs without the lock and may itself use functions that take it.
        hook = State().fault;
    }
    if (hook && hook("temp-written", path)) return false;  // the simulated crash leaves the temporary file
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    if (sync == Sync::Durable) SyncFolder(target.parent_path());
    return true;
}

bool Files::WriteText(const std::string& path, std::string_view text) {
    return WriteAll(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool Files::Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool Files::DirectoryExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool Files::IsSymbolicLink(const std::string& path) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts.
    return fs::is_symlink(fs::symlink_status(path, ec));
}

bool Files::DeleteLink(const std::string& path) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return false;
    // Removes the link and leaves what it points to.
    return fs::remove(path, ec) && !ec;
}

bool Files::CreateDirectories(const std::string& path) {
    std::error_code ec;
    fs::path base;
    bool isPrivate = IsPrivate(path, &base);
    if (fs::create_directories(path, ec) && isPrivate) MakeFoldersPrivate(base, path);
    // Reports whether the folder is there at the end, so one that already existed is a success.
    return fs::is_directory(path, ec);
}

bool Files::Delete(const std::string& path) {
    std::error_code ec;
    // is_directory follows links, so a link to a folder is refused as well; DeleteLink is for
    // those.
    if (fs::is_directory(path, ec)) return false;
    fs::remove(path, ec);
    // Success means nothing is left under the name, so deleting a missing file returns true.
    // symlink_status makes a remaining dangling link count as still there.
    return !fs::exists(fs::symlink_status(path, ec));
}

bool Files::DeleteDirectory(const std::string& path) {
    std::error_code ec;
    // A path that does not exist is no error, so it returns true.
    fs::remove_all(path, ec);
    return !ec;
}

bool Files::Move(const std::string& from, const std::string& to) {
    std::error_code ec;
    // Replaces an existing file at the destination. Between file systems rename fails, and the
    // result is false.
    fs::rename(from, to, ec);
    return !ec;
}

bool Files::Copy(const std::string& from, const std::string& to) {
    auto data = ReadAll(from);
    // Holds the whole file in memory, but gains the temporary file and rename of WriteAll.
    // Permissions follow the destination's place, not the source.
    return data && WriteAll(to, *data);
}

std::vector<std::string> Files::List(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(directory, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    // Directory order is unspecified; sorting makes the result repeatable. A folder that cannot be
    // read gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<int64_t> Files::Size(const std::string& path) {
    std::error_code ec;
    auto n = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return static_cast<int64_t>(n);
}

std::optional<int64_t> Files::FreeSpaceMegabytes(const std::string& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
    // f_bavail leaves out blocks reserved for the superuser, and counts in units of f_frsize:
    // 2,560,000 blocks of 4096 bytes are 10000 MB.
    return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize) / (1024 * 1024);
}

// "a" and "b", or "a/" and "b", give "a/b". Only the end of the first part is looked at, so a
// slash that starts the second is kept.
std::string Files::Join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    std::string out(a);
    if (out.back() != '/') out += '/';
    out += b;
    return out;
}

void Files::SetFaultHook(FaultHook hook) {
    std::lock_guard lock(State().mutex);
    State().fault = std::move(hook);
}

// The lock belongs to the open descriptor, not to the file's existence: the file stays behind, and
// the system frees the lock when the process ends, even if it is killed.
FolderLock::Result FolderLock::Acquire(const std::string& folder) {
    Result result;
    if (!Files::CreateDirectories(folder)) {
        result.why = "the folder cannot be made";
        return result;
    }
    const std::string path = Files::Join(folder, kFileName);
    // O_CLOEXEC keeps a launched program from inheriting the descriptor and with it the lock.
    // O_NOFOLLOW makes the open fail if the name is a symbolic link.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        result.why = std::strerror(errno);
        return result;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, because later calls may overwrite errno.
        const int error = errno;
        if (error == EWOULDBLOCK) {
            result.outcome = Outcome::Held;
            char text[32] = {};
            // One byte is left unread so the text stays zero-terminated for strtol. The holder
            // writes its id only after locking, so the file may still be empty; the holder then
            // stays unset.
            ssize_t n = pread(fd, text, sizeof text - 1, 0);
            char* end = nullptr;
            long pid = n > 0 ? std::strtol(text, &end, 10) : 0;
            if (pid > 0 && end != text) result.holder = pid;
        } else {
            result.why = std::strerror(error);
        }
        close(fd);
        return result;
    }
    const std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
    // Emptied first, so a shorter id leaves no digits of a longer one behind it.
    if (ftruncate(fd, 0) == 0) {
        ssize_t written = pwrite(fd, pid.data(), pid.size(), 0);
        (void)written;  // the lock holds without it; only a refused player's message loses the id
    }
    result.outcome = Outcome::Locked;
    // From here the FolderLock owns the descriptor; the lock lasts as long as that object.
    result.lock.reset(new FolderLock(fd));
    return result;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace platform
