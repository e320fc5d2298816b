/*
 * Serves named files from a cache folder, or over the web when the cached copy is absent or
 * damaged, and accepts bytes only after comparing hashes. Single loads and chapter downloads both
 * end in the free function Load, which looks the name up in a shared State, tries the cache, and
 * otherwise starts an Attempt that repeats itself through Failed until it succeeds or runs out of
 * tries. A chapter run first lists what is missing, checks the free space, and then walks the list
 * with DownloadNext, trying the seed folder before Load. State is held by shared pointer, so late
 * callbacks can still use it.
 */
#include "storage/resources/WebResourceProvider.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <system_error>

#include "platform/core/Object.h"
#include "platform/services/FileStream.h"
#include "platform/services/Log.h"
#include "platform/web/WebRequest.h"
#include "storage/resources/CacheCipher.h"
#include "storage/resources/PooledFileBuffer.h"
#include "storage/resources/ResourcePaths.h"
#include "util/Base64.h"
#include "util/Md5.h"
#include "util/OrderedMap.h"

namespace player {

namespace fs = std::filesystem;

int32_t WebResourceProvider::maxConcurrentDownloads = 4;
int32_t WebResourceProvider::downloadRetries = 4;
WebResourceProvider::FreeSpaceQuery WebResourceProvider::freeSpaceQuery;
platform::Ref<DownloadRunner> WebResourceProvider::runner_;

namespace {

// Header names the storage service defines for customer-provided encryption keys. They are sent
// together or not at all, with the key and its digest both in Base64.
constexpr const char* kAlgorithmHeader = "x-amz-server-side-encryption-customer-algorithm";
constexpr const char* kKeyHeader = "x-amz-server-side-encryption-customer-key";
constexpr const char* kKeyMd5Header = "x-amz-server-side-encryption-customer-key-MD5";
constexpr const char* kContentHashHeader = "x-amz-meta-customhash";

// A present resource of zero bytes still needs a non-null pointer: null means "nothing".
const uint8_t kNoBytes = 0;
// An empty vector's data() may be null, so the address of a static byte is handed out with size
// zero. DownloadNext and the DataCallback overload test only the pointer, and would take an empty
// file for a failed load otherwise.
const uint8_t* DataOf(const platform::Bytes& bytes) { return bytes.empty() ? &kNoBytes : bytes.data(); }

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Only a hash of this form becomes a cache file name, so no entry can name a path outside the folder.
bool IsHashName(const std::string& hash) { return hash.size() == 32 && std::all_of(hash.begin(), hash.end(), IsHex); }

// Folds ASCII letters only, which is enough for hexadecimal digits and does not depend on the
// locale. It lets an entry's hash be written in either case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

bool HasKey(const WebResourceEntry& entry) { return entry.key && !entry.key->empty(); }

// Sums are kept in 64 bits and narrowed only here, for reporting: a negative value becomes 0 and
// anything above 2147483647 becomes that number.
int32_t SaturatedKb(int64_t kb) {
    return static_cast<int32_t>(std::clamp<int64_t>(kb, 0, std::numeric_limits<int32_t>::max()));
}

// A downloaded body may be at most twice its declared size plus 1 MiB: the declared size is rounded and
// may be stale, but a body far beyond it is not the file.
int64_t BodyCap(const WebResourceEntry& entry) {
    // An entry of 100 KB may bring 2 * 100 * 1024 + 1048576 = 1253376 bytes. The widening to 64
    // bits comes before the multiplication, since a large size would overflow 32 bits. A size of
    // zero or less still gives 1 MiB, so the result is never the 0 that DownloadCheck reads as
    // having no limit of its own.
    return 2 * int64_t{std::max(0, entry.size)} * 1024 + (int64_t{1} << 20);
}

// The result includes the dot and is a view into the argument, so it must not outlive it. A dot
// before the last slash belongs to a folder: "a.b/c" has no extension, while "a.b/c.mp4" gives
// ".mp4".
std::string_view Extension(std::string_view name) {
    size_t slash = name.find_last_of("/\\");
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return name.substr(dot);
}

// Enciphered copies carry the plain length in front of the bytes (eight bytes, little-endian), because
// the cipher's zero padding cannot be told from content.
std::optional<platform::Bytes> Seal(const platform::Bytes& plain, const std::string& key) {
    // A plain text of 300 bytes makes a frame of 308 that starts with 2C 01 and six zero bytes.
    // Unseal reads the same layout, so the two must change together, and copies already in the
    // cache would no longer open.
    platform::Bytes framed(8 + plain.size());
    uint64_t n = plain.size();
    for (int i = 0; i < 8; ++i) framed[i] = static_cast<uint8_t>(n >> (8 * i));
    if (!plain.empty()) std::memcpy(framed.data() + 8, plain.data(), plain.size());
    return CacheCipher::Encrypt(framed, CacheCipher::kCacheIv, key, CacheCipher::CipherStrength::Bits256);
}

std::optional<platform::Bytes> Unseal(const uint8_t* data, size_t size, const std::string& key) {
    auto framed = CacheCipher::Decrypt(data, size, CacheCipher::kCacheIv, key, CacheCipher::CipherStrength::Bits256);
    // The size test comes first, because the subtraction of 8 further down would wrap around on a
    // shorter frame.
    if (!framed || framed->size() < 8) return std::nullopt;
    uint64_t n = 0;
    for (int i = 0; i < 8; ++i) n |= uint64_t{(*framed)[i]} << (8 * i);
    // A damaged file or a wrong key can yield any length, so it is held against the bytes really
    // there before it is used as a range. If padding had stretched a 308-byte frame to 320, a
    // stored length of 300 would drop the last 12 bytes.
    if (n > framed->size() - 8) return std::nullopt;
    return platform::Bytes(framed->begin() + 8, framed->begin() + 8 + static_cast<ptrdiff_t>(n));
}

// The file's bytes in a pooled buffer; nothing when it is missing, unreadable or beyond 2 GiB.
std::unique_ptr<PooledFileBuffer> ReadCacheFile(const std::string& path) {
    auto stream = platform::FileStream::Open(path);
    if (!stream) return nullptr;
    int64_t n = stream->Length();
    // The pooled buffer counts its length in 32 bits, so the file's length has to fit before the
    // cast below.
    if (n < 0 || n > std::numeric_limits<int32_t>::max()) return nullptr;
    auto buffer = std::make_unique<PooledFileBuffer>(static_cast<int32_t>(n));
    int64_t got = 0;
    // One read may return fewer bytes than asked for, so reading goes on from where the last one
    // stopped. A file that ends early leaves the loop with what was read, and the caller's hash
    // check then rejects it.
    while (got < n) {
        int64_t r = stream->ReadAt(got, buffer->data() + got, n - got);
        if (r < 0) return nullptr;
        if (r == 0) break;
        got += r;
    }
    // The length is set to the bytes actually read, so that hashing and lending do not run on into
    // unread parts of the array.
    buffer->SetLength(static_cast<int32_t>(got));
    return buffer;
}

// Through the file service's temporary file and rename, so a reader never sees part of a copy. Not synced:
// a copy damaged by a power loss fails its MD5 check on the next read and is fetched again. A failure leaves
// the file uncached.
void WriteCacheFile(const std::string& folder, const std::string& path, const platform::Bytes& bytes) {
    // The folder existed when the provider was constructed but may have been deleted since, so it
    // is made again before each write.
    platform::Files::CreateDirectories(folder);
    platform::Files::WriteAll(path, bytes, platform::Files::Sync::Unsynced);
}

// The MD5 of a file read a block at a time (a video may be large); nothing when it cannot be read.
std::optional<std::string> FileMd5(const std::string& path) {
    auto stream = platform::FileStream::Open(path);
    if (!stream) return std::nullopt;
    Md5Hasher hasher;
    std::vector<uint8_t> block(size_t{1} << 20);
    // The offset advances by what each read returned, so short reads are hashed without gaps. Only
    // a read of zero bytes counts as the end; a negative result discards the hash begun so far.
    for (int64_t at = 0;;) {
        int64_t n = stream->ReadAt(at, block.data(), static_cast<int64_t>(block.size()));
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        hasher.Update(block.data(), static_cast<size_t>(n));
        at += n;
    }
    return hasher.FinishHex();
}

// A failed removal is ignored: the copy fails its check again at the next read, and a later
// download writes to the same path.
void DropDamagedCopy(const std::string& path, const std::string& name) {
    platform::Log::Warning("The cached copy of " + name + " is damaged and was removed");
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace

// Filled by the constructor and only read afterwards. Loads and chapter runs share it, which is
// why pointers from Find stay good for as long as someone holds the state.
struct WebResourceProvider::State {
    bool allowRemote = false;
    std::optional<std::string> cacheFolder;
    std::optional<std::string> seedFolder;
    OrderedMap<std::string, WebResourceEntry> entries;

    // Answers where the copy belongs, not whether it is there. Callers must treat nothing as
    // "cannot be cached", which happens without a cache folder or with a malformed hash.
    std::optional<std::string> CachePath(const WebResourceEntry& entry) const {
        if (!cacheFolder) return std::nullopt;
        auto file = CacheFileName(entry);
        if (!file) return std::nullopt;
        return platform::Files::Join(*cacheFolder, *file);
    }

    const WebResourceEntry* Find(const std::string& name) const {
        auto it = entries.find(NormalizeName(name));
        return it == entries.end() ? nullptr : &it->second;
    }

    // Decides whether the kilobytes still to come, plus a reserve, leave room on the disk. Without
    // a cache folder the available space stays 0, so the answer is always true. A query that
    // cannot tell counts as enough space, so that an unknown does not block a download.
    bool IsOutOfSpace(int64_t totalKb, int32_t preserveExtraSpaceMb) const {
        int64_t availableMb = 0;
        if (cacheFolder) {
            auto answer = freeSpaceQuery ? freeSpaceQuery(*cacheFolder) : platform::Files::FreeSpaceMegabytes(*cacheFolder);
            if (!answer || *answer < 0) return false;  // unknown
            availableMb = *answer;
        }
        // Kilobytes are rounded up to whole megabytes: 2500 KB with a reserve of 100 MB needs 100
        // + 3 = 103. Exactly 103 MB free still counts as out of space; 104 is enough. A negative
        // reserve is taken as 0.
        int64_t neededMb = std::max(0, preserveExtraSpaceMb) + (totalKb + 1023) / 1024;
        return neededMb >= availableMb;
    }

    // Files of the seed folder tree by name without extension; none without both folders.
    std::optional<std::map<std::string, std::string>> EnumerateRoot() const {
        if (!seedFolder || !cacheFolder) return std::nullopt;
        std::map<std::string, std::string> found;
        ProcessDirectory(*seedFolder, found);
        return found;
    }

    void ProcessDirectory(const std::string& folder, std::map<std::string, std::string>& found) const {
        if (folder.rfind(*cacheFolder, 0) == 0) return;  // the cache itself is no seed
        std::vector<fs::directory_entry> items;
        std::error_code ec;
        for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            items.push_back(*it);
        // Directory listings come in no fixed order, so sorting decides which of two files with
        // the same stem wins. With "a.jpg" and "a.png" the later assignment keeps "a.png".
        std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
        std::vector<std::string> folders;
        for (const auto& item : items) {
            std::error_code e;
            // Links to files are accepted because this test follows them, but linked folders are
            // left out below, so a link pointing back up the tree cannot cause endless recursion.
            if (item.is_regular_file(e))
                found[item.path().stem().string()] = item.path().string();
            else if (!item.is_symlink(e) && item.is_directory(e))
                folders.push_back(item.path().string());
        }
        // Subfolders come after the folder's own files, so a file deeper down replaces one of the
        // same stem found above it.
        for (const auto& sub : folders) ProcessDirectory(sub, found);
    }
};

namespace {

// The working load over a shared state, so that downloads finishing later need no provider object.
void Load(const std::shared_ptr<WebResourceProvider::State>& state, const std::string& name, bool allowDownload,
          ResourceProvider::BufferCallback callback);

}  // namespace

WebResourceProvider::WebResourceProvider(std::vector<WebResourceEntry> entries, bool allowRemote,
                                         std::optional<std::string> cacheFolder,
                                         std::optional<std::string> seedFolder)
    : state_(std::make_shared<State>()) {
    state_->allowRemote = allowRemote;
    if (cacheFolder && !cacheFolder->empty()) {
        std::error_code ec;
        fs::create_directories(*cacheFolder, ec);
        // Kept only when the path really is a folder afterwards. Otherwise the member stays empty,
        // and the other methods behave as if no cache had been asked for.
        if (!ec && fs::is_directory(*cacheFolder, ec)) state_->cacheFolder = std::move(cacheFolder);
    }
    if (seedFolder && !seedFolder->empty()) state_->seedFolder = std::move(seedFolder);
    for (auto& entry : entries) {
        // The key has to be computed before the entry is moved from. Names that normalise alike,
        // such as "Images\Cat.PNG" and "images/cat.png", share one key, and the later entry
        // replaces the earlier one.
        std::string key = NormalizeName(entry.name);
        state_->entries.insert_or_assign(key, std::move(entry));
    }
}

bool WebResourceProvider::allowRemote() const { return state_->allowRemote; }
const std::optional<std::string>& WebResourceProvider::cacheFolder() const { return state_->cacheFolder; }

void WebResourceProvider::ResetStatics() {
    maxConcurrentDownloads = 4;
    downloadRetries = 4;
    freeSpaceQuery = nullptr;
    runner_.Reset();
    PooledFileBuffer::ResetShared();
}

std::string WebResourceProvider::NormalizeName(const std::string& name) {
    std::string slashed = name;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    return ResourcePaths::ToLower(slashed);
}

std::optional<std::string> WebResourceProvider::NormalizeName(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    return NormalizeName(*name);
}

std::optional<std::string> WebResourceProvider::CacheFileName(const WebResourceEntry& entry) {
    if (!IsHashName(entry.hash)) return std::nullopt;
    // Only video keeps its extension (players pick the container by it), and only as written: ".MP4" does not.
    if (Extension(entry.name) == ".mp4") return entry.hash + ".mp4";
    return entry.hash;
}

std::optional<std::string> WebResourceProvider::CachePath(const WebResourceEntry& entry) const {
    return state_->CachePath(entry);
}

const WebResourceEntry* WebResourceProvider::Find(const std::string& name) const { return state_->Find(name); }

std::string WebResourceProvider::Md5Hex(const uint8_t* data, size_t size) { return player::Md5Hex(data, size); }

DownloadRunner& WebResourceProvider::GetRequestRunner() {
    // A runner that is disabled or sits on an inactive object is replaced as well, not just one
    // that is gone. Requests should therefore ask here each time and not keep the reference.
    if (!runner_ || !runner_->isActiveAndEnabled()) {
        auto* object = platform::Object::Create("WebResProvider");
        runner_ = object->AddComponent<DownloadRunner>();
    }
    runner_->limit = maxConcurrentDownloads;
    return *runner_;
}

namespace {

// The state of one download across its tries. The request callbacks hold it by shared pointer, so
// it lives until the last of them is dropped.
struct Attempt {
    std::string url;
    int32_t retryCount = 0;
    std::optional<std::string> key;
    ResourceProvider::DataCallback onLoaded;
    WebResourceProvider::DownloadCheck check;
};

void StartAttempt(std::shared_ptr<Attempt> attempt);

void Failed(const std::shared_ptr<Attempt>& attempt) {
    // Counts down before testing: a retryCount of 4 goes through 3, 2, 1 and 0, each starting
    // another try, and the fifth failure reaches -1 and reports nothing. A count of 0 means a
    // single try.
    if (--attempt->retryCount < 0) {
        if (attempt->onLoaded) attempt->onLoaded(std::nullopt);
        return;
    }
    StartAttempt(attempt);  // at once, with the headers made anew
}

void StartAttempt(std::shared_ptr<Attempt> attempt) {
    platform::WebHeaders headers;
    if (attempt->key && !attempt->key->empty()) {
        // The key is a secret: never over plain http to another host.
        if (!platform::WebRequest::IsSecureOrLoopback(attempt->url)) {
            platform::Log::Warning("Refused to send a file's key over an unencrypted connection");
            // Reported at once and not through Failed, since the same address would be refused on
            // each further try.
            if (attempt->onLoaded) attempt->onLoaded(std::nullopt);
            return;
        }
        const std::string& key = *attempt->key;
        // The digest is taken over the raw key bytes, not over their Base64 text, and is itself
        // encoded as 16 raw bytes, not as hexadecimal.
        auto digest = Md5(key);
        headers.Add(kAlgorithmHeader, "AES256");
        headers.Add(kKeyHeader, base64::Encode(key));
        headers.Add(kKeyMd5Header, base64::Encode(digest.data(), digest.size()));
    }
    WebResourceProvider::GetRequestRunner().Request(
        attempt->url, std::move(headers),
        [attempt](platform::Bytes body, const platform::WebHeaders& responseHeaders) {
            std::string md5 = Md5Hex(body.data(), body.size());
            // The storage service's hash is compared exactly: it sends 32 lower-case digits.
            auto customHash = responseHeaders.Get(kContentHashHeader);
            // A hash mismatch is handled like a network error and uses up one try. The header is
            // optional; when it is absent, only the entry's own MD5 below can reject the body.
            if (customHash && *customHash != md5) return Failed(attempt);
            if (!attempt->check.md5.empty() && !EqualsIgnoringCase(md5, attempt->check.md5)) return Failed(attempt);
            if (attempt->onLoaded) attempt->onLoaded(std::move(body));
        },
        [attempt](const std::string&) { Failed(attempt); }, attempt->check.maxResponseBytes);
}

void Load(const std::shared_ptr<WebResourceProvider::State>& state, const std::string& name, bool allowDownload,
          ResourceProvider::BufferCallback callback) {
    const WebResourceEntry* found = state->Find(name);
    if (!found) {
        callback(nullptr, 0, {});
        return;
    }
    // Copied, because the download callback may run long after this call and needs the entry's
    // name and key then.
    const WebResourceEntry entry = *found;
    // The wish to encipher counts only when there is a key to do it with; otherwise the copy is
    // stored and read as plain bytes.
    const bool encryptLocal = entry.encryptInCache && HasKey(entry);
    const std::optional<std::string> localPath = state->CachePath(entry);
    if (localPath) {
        if (auto buffer = ReadCacheFile(*localPath)) {
            if (encryptLocal) {
                auto plain = Unseal(buffer->data(), static_cast<size_t>(buffer->length()), *entry.key);
                buffer.reset();
                // The hash is that of the plain bytes, so it can be compared only after
                // deciphering. Failure to decipher and a wrong hash are both treated as damage.
                if (plain && EqualsIgnoringCase(Md5Hex(plain->data(), plain->size()), entry.hash)) {
                    callback(DataOf(*plain), plain->size(), {});
                    return;
                }
                DropDamagedCopy(*localPath, entry.name);
            } else if (EqualsIgnoringCase(Md5Hex(buffer->data(), static_cast<size_t>(buffer->length())), entry.hash)) {
                // Shared ownership lets the release function be copied and even kept beyond this
                // call. The buffer object then still exists, although its array has already been
                // given back.
                std::shared_ptr<PooledFileBuffer> lent(std::move(buffer));
                // The shared array goes back when the callback returns, also when it throws.
                struct GiveBack {
                    std::shared_ptr<PooledFileBuffer>& buffer;
                    // When the callback has called its release function itself, this is a second
                    // Release on the same buffer, so Release must tolerate being repeated. The
                    // guard is declared after the pointer it refers to and is therefore destroyed
                    // first.
                    ~GiveBack() { buffer->Release(); }
                } giveBack{lent};
                callback(lent->data(), static_cast<size_t>(lent->length()), [lent] { lent->Release(); });
                return;
            } else {
                buffer.reset();
                DropDamagedCopy(*localPath, entry.name);
            }
        }
    }
    // Reached when there is no usable copy, including one just removed as damaged. Without
    // permission to download, the caller gets null.
    if (!allowDownload) {
        callback(nullptr, 0, {});
        return;
    }
    WebResourceProvider::DownloadCheck check;
    // A malformed hash cannot be compared with an MD5, so such an entry is held only to the size
    // cap and the service's own hash header.
    if (IsHashName(entry.hash)) check.md5 = entry.hash;
    check.maxResponseBytes = BodyCap(entry);
    std::optional<std::string> folder = state->cacheFolder;
    WebResourceProvider::Download(
        entry.url, WebResourceProvider::downloadRetries, entry.key,
        [callback = std::move(callback), localPath, folder, encryptLocal, entry](std::optional<platform::Bytes> bytes) {
            if (!bytes) {
                platform::Log::Warning("Unable to download " + entry.name);
                callback(nullptr, 0, {});
                return;
            }
            // The copy is written before the callback runs, so a caller that asks for the same
            // file again from inside it can already find it cached. The file is named by the plain
            // bytes' hash even when its content is enciphered. A failed Seal skips the write but
            // still delivers the bytes.
            if (localPath && folder) {
                if (encryptLocal) {
                    if (auto sealed = Seal(*bytes, *entry.key)) WriteCacheFile(*folder, *localPath, *sealed);
                } else {
                    WriteCacheFile(*folder, *localPath, *bytes);
                }
            }
            // The bytes belong to this callback and there is no release function, so the receiver
            // must copy whatever it needs before it returns.
            callback(DataOf(*bytes), bytes->size(), {});
        },
        check);
}

}  // namespace

void WebResourceProvider::Download(const std::string& url, int32_t retryCount,
                                   const std::optional<std::string>& encryptionKey, DataCallback onLoaded) {
    // An empty check leaves only the service's content hash, if sent, and the platform's own size
    // limit.
    Download(url, retryCount, encryptionKey, std::move(onLoaded), DownloadCheck{});
}

void WebResourceProvider::Download(const std::string& url, int32_t retryCount,
                                   const std::optional<std::string>& encryptionKey, DataCallback onLoaded,
                                   DownloadCheck check) {
    StartAttempt(std::make_shared<Attempt>(Attempt{url, retryCount, encryptionKey, std::move(onLoaded), std::move(check)}));
}

void WebResourceProvider::LoadDataImplementation(const std::string& name, bool allowDownload, BufferCallback callback) {
    Load(state_, name, allowDownload, std::move(callback));
}

void WebResourceProvider::LoadDataImplementation(const std::string& name, BufferCallback callback) {
    Load(state_, name, state_->allowRemote, std::move(callback));
}

void WebResourceProvider::LoadDataImplementation(const std::string& name, DataCallback callback) {
    // A copy of exactly the valid bytes: the lent buffer is longer and reused.
    Load(state_, name, state_->allowRemote,
         [callback = std::move(callback)](const uint8_t* data, size_t size, std::function<void()> release) {
             std::optional<platform::Bytes> bytes;
             // The copy must come before the release, which gives the lent array back for reuse. A
             // null pointer becomes an empty optional, while a file of zero bytes becomes an
             // optional holding an empty vector.
             if (data) bytes.emplace(data, data + size);
             if (release) release();
             callback(std::move(bytes));
         });
}

bool WebResourceProvider::ListImplementation(const std::string& subPath, ListCallback callback) {
    std::vector<std::string> names;
    // The sub-path is a plain text prefix, not a folder: for the key "images/cat.png", "images/"
    // yields "cat.png" but "images" yields "/cat.png". An empty one lists the full keys.
    const std::string prefix = subPath.empty() ? std::string() : NormalizeName(subPath);
    for (const auto& [key, entry] : state_->entries)
        if (key.rfind(prefix, 0) == 0) names.push_back(key.substr(prefix.size()));
    if (callback) callback(std::move(names));
    return true;
}

bool WebResourceProvider::ResolvePathImplementation(const std::string& name, std::optional<std::string>& location) {
    location.reset();
    const WebResourceEntry* entry = state_->Find(name);
    if (!entry) return true;
    // Only a checked copy in the cache is a place to open. The address is never answered: whoever opened
    // it would take the file unchecked and uncached, so an uncached file comes through LoadData instead.
    // An enciphered copy is no file a player can open.
    const bool encryptLocal = entry->encryptInCache && HasKey(*entry);
    auto path = state_->CachePath(*entry);
    if (!path || encryptLocal) return true;
    // A missing or unreadable file gives no hash, so the location stays empty and nothing is
    // deleted. The file is hashed in blocks because it may be a large video.
    if (auto md5 = FileMd5(*path)) {
        if (EqualsIgnoringCase(*md5, entry->hash))
            location = *path;
        else
            DropDamagedCopy(*path, entry->name);
    }
    return true;
}

std::vector<WebResourceEntry> WebResourceProvider::MissingEntries(const std::vector<std::string>& names) const {
    std::vector<WebResourceEntry> missing;
    for (const auto& name : names) {
        const WebResourceEntry* entry = state_->Find(name);
        if (!entry) continue;
        auto path = state_->CachePath(*entry);
        // Only the file's presence is tested, as hashing everything here would be slow; damage
        // shows up when the file is loaded. A name given twice while missing is returned twice and
        // counts twice in the totals.
        if (!path || !platform::Files::Exists(*path)) missing.push_back(*entry);
    }
    return missing;
}

int32_t WebResourceProvider::GetDownloadSizeKb(const std::vector<std::string>& names) const {
    int64_t total = 0;
    for (const auto& entry : MissingEntries(names)) total += std::max(0, entry.size);
    return SaturatedKb(total);
}

// Works on file names, so `keep` must hold names as CacheFileName makes them, not paths or
// resource names. The folder is listed completely before anything is removed, so deletions cannot
// disturb the iteration.
void WebResourceProvider::RemoveStaleFiles(const std::optional<std::set<std::string>>& keep) {
    if (!state_->cacheFolder) return;
    std::vector<fs::directory_entry> files;
    std::error_code ec;
    for (auto it = fs::directory_iterator(*state_->cacheFolder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        files.push_back(*it);
    if (ec) return;  // a listing error deletes nothing
    std::set<std::string> kept = keep.value_or(std::set<std::string>());
    for (const auto& [key, entry] : state_->entries)
        if (auto file = CacheFileName(entry)) kept.insert(*file);
    for (const auto& file : files) {
        std::error_code e;
        // Subfolders and their contents are left alone, and a file that cannot be removed is
        // passed over without stopping the rest.
        if (!file.is_regular_file(e)) continue;
        if (kept.count(file.path().filename().string())) continue;
        fs::remove(file.path(), e);
    }
}

namespace {

// One run of the chapter download.
struct DownloadRun {
    // Shared by the callbacks that carry the run from one file to the next. The list and total are
    // fixed at the start, so the reported total does not shift on the way.
    std::shared_ptr<WebResourceProvider::State> state;
    std::vector<WebResourceEntry> list;
    int64_t totalKb = 0;
    int32_t preserveExtraSpaceMb = 0;
    std::optional<std::map<std::string, std::string>> localCache;
    WebResourceProvider::DownloadProgress onProgress;
};

// A file of the seed folder with the right MD5 goes into the cache without a download.
bool TakeFromSeed(const DownloadRun& run, const WebResourceEntry& entry) {
    if (!run.localCache) return false;
    // Seed files are found by their stem, which must match the entry's hash exactly, letter case
    // included. The name alone proves nothing, so the content is hashed before it is accepted; on
    // false the caller goes on to Load.
    auto seed = run.localCache->find(entry.hash);
    if (seed == run.localCache->end()) return false;
    auto bytes = platform::Files::ReadAll(seed->second);
    if (!bytes || !EqualsIgnoringCase(Md5Hex(bytes->data(), bytes->size()), entry.hash)) return false;
    if (auto path = run.state->CachePath(entry); path && run.state->cacheFolder)
        WriteCacheFile(*run.state->cacheFolder, *path, *bytes);
    return true;
}

// Files that complete inside the call (seeded, cached meanwhile) go round the loop instead of recursing,
// so a long list of them does not grow the stack.
void DownloadNext(const std::shared_ptr<DownloadRun>& run, size_t index, int64_t downloadedKb) {
    // With files of 100, 50 and 200 KB the reports are 0, 100 and 150 of 350, then 350 of 350 as
    // finished. An empty list finishes with the first report.
    for (;;) {
        const bool finished = index == run->list.size();
        run->onProgress(SaturatedKb(downloadedKb), SaturatedKb(run->totalKb), false, finished);
        if (finished) return;
        const WebResourceEntry& entry = run->list[index];
        const int64_t sizeKb = std::max(0, entry.size);
        if (TakeFromSeed(*run, entry)) {
            ++index;
            downloadedKb += sizeKb;
            continue;
        }
        // Tells the callback whether Load is still on the stack. If so, it only records the result
        // and the loop goes on; if not, it has to continue the run itself. It is shared because
        // the callback may outlive this function.
        struct Step {
            bool inside = true;
            std::optional<bool> result;  // set when the load completed inside the call
        };
        auto step = std::make_shared<Step>();
        Load(run->state, entry.name, true,
             [run, step, index, downloadedKb, sizeKb](const uint8_t* data, size_t, std::function<void()> release) {
                 // The bytes are not needed here, since Load has already dealt with the cache, so
                 // a lent buffer goes back at once.
                 if (release) release();
                 if (step->inside) {
                     step->result = data != nullptr;
                     return;
                 }
                 if (data)
                     DownloadNext(run, index + 1, downloadedKb + sizeKb);
                 else
                     run->onProgress(SaturatedKb(downloadedKb), SaturatedKb(run->totalKb),
                                     run->state->IsOutOfSpace(run->totalKb, run->preserveExtraSpaceMb), true);
             });
        // Must follow Load directly: from here on, a callback that arrives later takes over the
        // run. Everything happens on one thread, so the flag needs no lock.
        step->inside = false;
        if (!step->result) return;  // finishes in a later frame
        if (!*step->result) {
            // The failed file's size is left out of the downloaded amount, and free space is
            // queried again to tell a full disk from other failures.
            run->onProgress(SaturatedKb(downloadedKb), SaturatedKb(run->totalKb),
                            run->state->IsOutOfSpace(run->totalKb, run->preserveExtraSpaceMb), true);
            return;
        }
        ++index;
        downloadedKb += sizeKb;
    }
}

}  // namespace

void WebResourceProvider::Download(const std::vector<std::string>& names, DownloadProgress onProgress,
                                   int32_t preserveExtraSpaceMb) {
    auto run = std::make_shared<DownloadRun>();
    run->state = state_;
    run->list = MissingEntries(names);
    for (const auto& entry : run->list) run->totalKb += std::max(0, entry.size);
    run->preserveExtraSpaceMb = preserveExtraSpaceMb;
    // A missing callback is replaced by one that does nothing, so the rest of the run can call it
    // without testing.
    run->onProgress = onProgress ? std::move(onProgress) : [](int32_t, int32_t, bool, bool) {};
    // Checked before the seed folder is searched or anything is fetched. It also ends a run for a
    // provider without a cache folder, where there would be nowhere to keep the files.
    if (state_->IsOutOfSpace(run->totalKb, preserveExtraSpaceMb)) {
        run->onProgress(0, SaturatedKb(run->totalKb), true, true);
        return;
    }
    // The seed tree is walked once per run and looked up from the map afterwards, so files added
    // to it later are not noticed by this run.
    run->localCache = state_->EnumerateRoot();
    DownloadNext(run, 0, 0);
}

void WebResourceProvider::DownloadAll(DownloadProgress onProgress, int32_t preserveExtraSpaceMb) {
    std::vector<std::string> names;
    // The table's keys are already normalised, and normalising them again during lookup leaves
    // them unchanged.
    for (const auto& [key, entry] : state_->entries) names.push_back(key);
    Download(names, std::move(onProgress), preserveExtraSpaceMb);
}

}  // namespace player
