#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "storage/resources/DownloadRunner.h"
#include "storage/resources/ResourceProvider.h"

namespace player {

// One downloadable file of a drama.
struct WebResourceEntry {
    std::string name;                // the resource path callers ask for
    std::string hash;                // MD5 of the file's bytes, 32 hexadecimal digits; names the cached copy
    std::string url;                 // where it is downloaded from
    std::optional<std::string> key;  // customer key of the storage service (32 one-byte characters); empty or
                                     // none when the file is stored unencrypted
    bool encryptInCache = false;     // keep the cached copy enciphered with the key
    int32_t size = 0;                // kilobytes, for progress, the space check and the body cap
};

// The provider of a drama's downloadable files. It knows every file by name and MD5, keeps downloaded
// copies in a cache folder named by their hash, serves loads from there and fetches what is missing;
// ahead of play it downloads a chapter's files with progress and a free-space check.
//
// Nothing unchecked reaches a caller or the cache: a download must match the entry's MD5 (and the storage
// service's "x-amz-meta-customhash" when sent) and stay under twice the declared size plus 1 MiB, or it is
// a failed attempt and retried (five attempts in all, with no pause); a cached copy is checked against its
// MD5 on every read (a path handed out to be opened too) and deleted when damaged, then fetched again where
// downloads are allowed. Files of every kind take that route: sounds and videos as well as pictures and
// data. Only a hash of 32 hexadecimal digits names a cache file: other entries are downloaded every time.
//
// Main thread only. Loads from the cache complete inside the call; downloads in a later frame, from the
// shared DownloadRunner. Every load calls its callback exactly once.
class WebResourceProvider : public ResourceProvider {
public:
    // (downloadedKb, totalKb, outOfSpace, finished). Finished with downloadedKb below totalKb: the run
    // failed (outOfSpace tells a full disk apart).
    using DownloadProgress = std::function<void(int32_t downloadedKb, int32_t totalKb, bool outOfSpace, bool finished)>;
    // The free storage in megabytes at a path; nothing or a negative answer when it cannot tell.
    using FreeSpaceQuery = std::function<std::optional<int64_t>(const std::string& path)>;

    static int32_t maxConcurrentDownloads;  // 4: the runner's gate
    static int32_t downloadRetries;         // 4: five attempts per file
    static FreeSpaceQuery freeSpaceQuery;   // platform::Files::FreeSpaceMegabytes unless a test sets one
    static void ResetStatics();             // tests: the defaults, the runner forgotten

    // An empty cache folder means none; a folder that cannot be created is dropped (nothing cached).
    WebResourceProvider(std::vector<WebResourceEntry> entries, bool allowRemote,
                        std::optional<std::string> cacheFolder = std::nullopt,
                        std::optional<std::string> seedFolder = std::nullopt);

    bool allowRemote() const;
    const std::optional<std::string>& cacheFolder() const;

    // Backslashes become slashes, then lower case; how entries are keyed and names looked up.
    static std::optional<std::string> NormalizeName(const std::optional<std::string>& name);
    static std::string NormalizeName(const std::string& name);
    // The cache file's name: the hash, plus ".mp4" when the name's extension is exactly ".mp4"; nothing
    // when the hash is not 32 hexadecimal digits.
    static std::optional<std::string> CacheFileName(const WebResourceEntry& entry);
    std::optional<std::string> CachePath(const WebResourceEntry& entry) const;
    const WebResourceEntry* Find(const std::string& name) const;

    // The working load, also used by the chapter download: the checked cached copy, lent in the shared
    // buffer until the callback returns, else (when allowed) a download, cached and then handed on.
    void LoadDataImplementation(const std::string& name, bool allowDownload, BufferCallback callback);

    // Fetches the listed files that are not cached (unknown names are skipped). onProgress runs once before
    // each file and once at the end; the first file that cannot be had ends the run.
    void Download(const std::vector<std::string>& names, DownloadProgress onProgress, int32_t preserveExtraSpaceMb);
    void DownloadAll(DownloadProgress onProgress, int32_t preserveExtraSpaceMb);
    int32_t GetDownloadSizeKb(const std::vector<std::string>& names) const;
    // The entries of the names whose cache file is missing, in order; every found entry without a cache.
    std::vector<WebResourceEntry> MissingEntries(const std::vector<std::string>& names) const;
    // Deletes the files directly in the cache folder that no entry names and `keep` does not hold.
    void RemoveStaleFiles(const std::optional<std::set<std::string>>& keep = std::nullopt);

    // Extra checks of one download beyond the storage service's content hash.
    struct DownloadCheck {
        std::string md5;               // the body's MD5 must equal it, ignoring case; empty: no check
        int64_t maxResponseBytes = 0;  // a longer body fails the attempt; 0: the platform's cap
    };
    // One file from one address, up to retryCount + 1 attempts; onLoaded gets the body or, after the last
    // failed attempt, nothing. A non-empty key is sent in the customer-key headers, only over https or to
    // a loopback host.
    static void Download(const std::string& url, int32_t retryCount, const std::optional<std::string>& encryptionKey,
                         DataCallback onLoaded);
    static void Download(const std::string& url, int32_t retryCount, const std::optional<std::string>& encryptionKey,
                         DataCallback onLoaded, DownloadCheck check);

    // The shared runner on its "WebResProvider" object, made again when that object is gone; its limit is
    // set from maxConcurrentDownloads on every call.
    static DownloadRunner& GetRequestRunner();

    static std::string Md5Hex(const uint8_t* data, size_t size);
    static std::string Md5Hex(const platform::Bytes& data) { return Md5Hex(data.data(), data.size()); }

    // The table and folders, shared with the downloads that finish after the provider is gone.
    struct State;

protected:
    using ResourceProvider::LoadDataImplementation;
    void LoadDataImplementation(const std::string& name, DataCallback callback) override;
    void LoadDataImplementation(const std::string& name, BufferCallback callback) override;
    // Every key (normalised names) below the sub-path, the prefix cut off, in table order; true.
    bool ListImplementation(const std::string& subPath, ListCallback callback) override;
    // True; the cached copy's path when it has the entry's MD5 (a damaged copy is deleted), else none, so
    // the caller loads through LoadData: never the address, which would bypass the download's checks.
    bool ResolvePathImplementation(const std::string& name, std::optional<std::string>& location) override;

private:
    std::shared_ptr<State> state_;
    static platform::Ref<DownloadRunner> runner_;
};

}  // namespace player
