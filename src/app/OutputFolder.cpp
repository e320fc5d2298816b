/*
 * Keeps a text list inside the output folder as the memory of which files a later run may delete.
 * Open reads the old list, replaces it with a bare header and then deletes the files it named.
 * Register adds a name to the new list before it hands out the path. Open has to come first,
 * because Register refuses while folder_ is empty.
 */
#include "app/OutputFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app/CommandLine.h"
#include "platform/services/Files.h"

namespace player::app {

namespace {

using platform::Files;

// Doubles as the list's signature: Open takes names only from a file whose first line equals this
// text exactly. Changing it makes existing lists unrecognised, so the files they name stay and
// Register then refuses those names.
constexpr const char* kHeader = "# files an earlier storyplayer run wrote here, deleted by the next run";

// Names the list may hold: one plain file name in the folder, never the list itself.
bool IsOutputName(const std::string& name) {
    // Without '/' a joined path cannot leave the folder: "../x" and "a/b" are both rejected.
    return !name.empty() && name != "." && name != ".." && name != OutputFolder::kListName &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos && name[0] != '#';
}

// A short write counts as failure. The descriptor is closed before `ok` is looked at, so a failed
// write does not leak it.
bool Append(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && ok;
}

}  // namespace

std::optional<std::string> OutputFolder::Open(const std::string& folder) {
    if (auto why = UnusableFolder(folder)) return why;
    folder_ = folder;
    registered_.clear();
    listed_ = true;
    std::string list = Files::Join(folder_, kListName);
    std::vector<std::string> earlier;
    if (auto text = Files::ReadText(list)) {
        std::istringstream lines(*text);
        std::string name;
        bool ours = std::getline(lines, name) && name == kHeader;
        while (ours && std::getline(lines, name))
            if (IsOutputName(name)) earlier.push_back(name);
    }
    // The new list is started first: a folder that cannot take it keeps everything.
    int fd = ::open(list.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::string("cannot be written: ") + std::strerror(errno);
    std::string header = std::string(kHeader) + "\n";
    bool ok = ::write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size());
    // Saved at once, since close may overwrite errno before the message is built.
    int failure = errno;
    if (::close(fd) != 0 || !ok) return std::string("cannot be written: ") + std::strerror(ok ? errno : failure);
    for (auto& name : earlier)
        if (Files::Exists(Files::Join(folder_, name))) Files::Delete(Files::Join(folder_, name));
    return std::nullopt;
}

std::string OutputFolder::Register(const std::string& name, std::string* why) {
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return std::string();
    };
    if (!IsOutputName(name) || folder_.empty()) return fail("not a plain file name");
    std::string path = Files::Join(folder_, name);
    // This has to come before the check for an existing file: on a second call the file may be
    // this run's own output.
    if (registered_.count(name)) return path;
    // What the earlier run listed is gone, so anything there now belongs to someone else.
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as in the way.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
        return fail("a file the player did not write is in the way");
    if (!Append(Files::Join(folder_, kListName), name + "\n")) {
        listed_ = false;
        return fail("the list of outputs cannot be written");
    }
    registered_.insert(name);
    return path;
}

}  // namespace player::app
