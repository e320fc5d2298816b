#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "storage/resources/UrlResourceProvider.h"

namespace player {

// Loads data by address like its base and keeps every download in a folder, so the next load of the same
// address is read from disk. An entry is one file directly in the folder, named by the Base64 of the
// address with "/" written as "_" (a character outside the standard alphabet, so no other name changes);
// an address whose name would be too long for a file name is downloaded every time. Entries are never
// expired, checked or deleted. The menus keep two: advert banners ("adbanners") and announcement pictures
// ("announcements") in the temporary cache folder.
class CachedWebFileProvider : public UrlResourceProvider {
public:
    static constexpr const char* kAdBannersFolder = "adbanners";
    static constexpr const char* kAnnouncementsFolder = "announcements";
    static constexpr size_t kMaxEntryName = 254;  // the entry with its "_" while written fits a file name

    // Creates the folder with its parents; a failure only means nothing is stored.
    explicit CachedWebFileProvider(std::string cacheDirectory);
    // A provider over <temporary cache folder>/<folder>.
    static std::shared_ptr<CachedWebFileProvider> InTemporaryCache(std::string_view folder);

    const std::string& cacheDirectory() const { return cacheDirectory_; }
    // The entry's file name for an address; nothing when it would not fit a file name.
    static std::optional<std::string> EntryFileName(std::string_view name);

protected:
    using UrlResourceProvider::LoadDataImplementation;
    void LoadDataImplementation(const std::string& name, DataCallback callback) override;

private:
    std::string cacheDirectory_;
};

}  // namespace player
