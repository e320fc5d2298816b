/*
 * Maps paths onto files below one root folder and answers loads, listings and location requests
 * before returning. Loading and resolving share FileFor, which first tests the text of the path
 * and then the place it really leads to once links are resolved. Listing applies the same two
 * tests to its starting folder and then walks down from there.
 */
#include "storage/resources/LocalFolderProvider.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/services/Log.h"
#include "storage/resources/ResourcePaths.h"
#include "util/Error.h"

namespace player {

namespace fs = std::filesystem;

namespace {

// True when `path`, with every link resolved, lies inside the resolved root.
bool StaysInside(const fs::path& root, const fs::path& path) {
    // Both sides are resolved, because the root may itself lie behind a link. A path that does not
    // exist cannot be resolved and counts as outside.
    std::error_code ec;
    fs::path realRoot = fs::canonical(root, ec);
    if (ec) return false;
    fs::path realPath = fs::canonical(path, ec);
    if (ec) return false;
    // Compares whole components, not characters: for the root /data/app, the path /data/app2/x
    // stops matching at "app2" and is outside. The root itself does not count as inside either,
    // since nothing of the path is left after it.
    auto [rootEnd, pathIt] = std::mismatch(realRoot.begin(), realRoot.end(), realPath.begin(), realPath.end());
    return rootEnd == realRoot.end() && pathIt != realPath.end();
}

void Refuse(const std::string& path) {
    platform::Log::Warning("Refused resource path outside the provider's root: " + path);
}

void ProcessDirectory(const fs::path& root, const fs::path& folder, const std::string& prefix,
                      std::vector<std::string>& out) {
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        entries.push_back(*it);
    // The file system gives entries in no fixed order, so they are sorted by name, character by
    // character: "10.png" comes before "2.png".
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename().string() < b.path().filename().string(); });
    std::vector<fs::path> folders;
    for (const auto& entry : entries) {
        std::error_code e;
        bool link = entry.is_symlink(e);
        // This test follows links, so a linked file is listed too, but only when its target lies
        // inside the root.
        if (entry.is_regular_file(e)) {
            if (link && !StaysInside(root, entry.path())) continue;
            out.push_back(prefix + entry.path().filename().string());
        } else if (!link && entry.is_directory(e)) {
            folders.push_back(entry.path());
        }
    }
    // Recursion waits until the folder's own files are out: with z.txt and b/c.txt the result is
    // "z.txt", "b/c.txt".
    for (const auto& sub : folders) ProcessDirectory(root, sub, prefix + sub.filename().string() + "/", out);
}

}  // namespace

LocalFolderProvider::LocalFolderProvider() : root_(platform::Paths::BuiltinDataPath()) {}

LocalFolderProvider::LocalFolderProvider(std::string root) : root_(std::move(root)) {}

std::optional<std::string> LocalFolderProvider::FileFor(const std::string& path) const {
    if (!ResourcePaths::IsSafeRelative(path)) {
        Refuse(path);
        return std::nullopt;
    }
    std::string full = platform::Files::Join(root_, path);
    std::error_code ec;
    // Comes before the link check so that a file that is merely absent returns quietly;
    // StaysInside would fail for it and log a refusal.
    if (!fs::is_regular_file(full, ec) || ec) return std::nullopt;
    if (!StaysInside(root_, full)) {
        Refuse(path);
        return std::nullopt;
    }
    return full;
}

void LocalFolderProvider::LoadDataImplementation(const std::string& path, DataCallback callback) {
    std::optional<platform::Bytes> data;
    try {
        if (auto file = FileFor(path)) data = platform::Files::ReadAll(*file);
    } catch (const std::exception&) {
        data.reset();
    }
    // Called outside the try block, so an exception from the callback is not mistaken for a failed
    // read.
    callback(std::move(data));
}

bool LocalFolderProvider::ListImplementation(const std::string& subPath, ListCallback callback) {
    fs::path folder = root_;
    if (!subPath.empty()) {
        if (!ResourcePaths::IsSafeRelative(subPath)) {
            Refuse(subPath);
            throw Error("Refused resource path outside the provider's root: " + subPath);
        }
        folder = platform::Files::Join(root_, subPath);
    }
    std::error_code ec;
    // An empty sub-path skips the link check, because StaysInside is false for the root itself.
    if (!fs::is_directory(folder, ec) || (!subPath.empty() && !StaysInside(root_, folder)))
        throw Error("Directory not found: " + folder.string());
    std::vector<std::string> paths;
    // The empty prefix makes the results relative to the listed folder, not to the root: listing
    // "img" gives "a.png" for img/a.png.
    ProcessDirectory(root_, folder, "", paths);
    if (callback) callback(std::move(paths));
    return true;
}

bool LocalFolderProvider::ResolvePathImplementation(const std::string& path, std::optional<std::string>& location) {
    try {
        location = FileFor(path);
    } catch (const std::exception&) {
        location.reset();
    }
    return true;
}

}  // namespace player
