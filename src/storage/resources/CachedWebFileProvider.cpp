/*
 * Serves data by address from a folder of files and downloads through UrlResourceProvider on a
 * miss. The load maps the address to a file name, answers from disk when that file can be read,
 * and otherwise wraps the callback so that a download is stored before it is delivered.
 */
#include "storage/resources/CachedWebFileProvider.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/services/Files.h"
#include "util/Base64.h"

namespace player {

namespace fs = std::filesystem;

CachedWebFileProvider::CachedWebFileProvider(std::string cacheDirectory) : cacheDirectory_(std::move(cacheDirectory)) {
    std::error_code ec;
    // The error_code overload reports a failure in ec instead of throwing, and ec is left unread
    // on purpose.
    fs::create_directories(cacheDirectory_, ec);
}

std::shared_ptr<CachedWebFileProvider> CachedWebFileProvider::InTemporaryCache(std::string_view folder) {
    return std::make_shared<CachedWebFileProvider>(platform::Files::Join(platform::Paths::TemporaryCachePath(), folder));
}

std::optional<std::string> CachedWebFileProvider::EntryFileName(std::string_view name) {
    std::string file = base64::Encode(name);
    // The limit applies to the encoded length: 189 bytes of address give 252 characters and fit,
    // 192 give 256 and do not.
    if (file.empty() || file.size() > kMaxEntryName) return std::nullopt;
    std::replace(file.begin(), file.end(), '/', '_');
    return file;
}

void CachedWebFileProvider::LoadDataImplementation(const std::string& name, DataCallback callback) {
    if (name.empty()) {
        callback(std::nullopt);
        return;
    }
    auto file = EntryFileName(name);
    std::optional<std::string> entryPath;
    if (file) entryPath = platform::Files::Join(cacheDirectory_, *file);
    if (entryPath && platform::Files::Exists(*entryPath)) {
        if (auto bytes = platform::Files::ReadAll(*entryPath)) {
            callback(std::move(bytes));
            return;
        }
        // An unreadable entry is as good as none: download again.
    }
    UrlResourceProvider::LoadDataImplementation(
        name, [entryPath, callback = std::move(callback)](std::optional<platform::Bytes> data) {
            // The file service's atomic write: a reader never sees part of an entry, and a write that fails
            // leaves nothing behind.
            if (data && entryPath) platform::Files::WriteAll(*entryPath, *data);
            // Moving the data out has to come after the write, which still needs the bytes.
            callback(std::move(data));
        });
}

}  // namespace player
