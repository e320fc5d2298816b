#pragma once

#include <optional>
#include <string>

#include "storage/resources/ResourceProvider.h"

namespace player {

// Serves resources straight from a folder; every operation completes inside the call. Paths that would
// leave the folder (rooted paths, ".." components, symbolic links that lead outside it) are refused and
// read as missing.
class LocalFolderProvider : public ResourceProvider {
public:
    // Without a root, the app's own read-only data folder (platform::Paths::BuiltinDataPath).
    LocalFolderProvider();
    explicit LocalFolderProvider(std::string root);

    const std::string& root() const { return root_; }

protected:
    using ResourceProvider::LoadDataImplementation;
    void LoadDataImplementation(const std::string& path, DataCallback callback) override;
    // Every file below the folder (the root joined with the sub-path, or the root itself), recursively: a
    // folder's own files first, then those of each sub-folder, each level in name order. Symbolic links to
    // folders are not followed. A folder that does not exist raises an Error and the callback is not called.
    bool ListImplementation(const std::string& subPath, ListCallback callback) override;
    // True; the location is the root joined with the path when a file is there and inside the root.
    bool ResolvePathImplementation(const std::string& path, std::optional<std::string>& location) override;

private:
    std::optional<std::string> FileFor(const std::string& path) const;

    std::string root_;
};

}  // namespace player
