/*
 * Opens a zip archive through libzip, from a path or from bytes in memory, and serves its files by
 * lower-cased name. Each constructor ends in BuildIndex once the archive is open, and BuildIndex
 * maps names to entry numbers; when opening fails, the archive pointer stays null and the index
 * empty, so loads give nothing and lists are empty. A load checks the path, looks up the entry
 * number and lets Extract read it, with the declared size tested before memory is reserved. The
 * in-memory forms must keep their buffer unchanged while the archive is open, since libzip reads
 * straight from it.
 */
#include "storage/resources/ZipResourceProvider.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <new>
#include <vector>

#include "platform/services/Log.h"
#include "storage/resources/ResourcePaths.h"
#include "util/Utf8.h"

namespace player {

namespace {

// Deflate cannot expand data more than about 1032 times; a declared size beyond this bound of the
// compressed size is a lie (or a bomb), refused before anything is allocated.
constexpr uint64_t kMaxExpansion = 1100;
// Keeps very small entries from being refused: with 10 compressed bytes the limit is 10 * 1100 +
// 65536 = 76536 bytes.
constexpr uint64_t kExpansionSlack = 64 * 1024;
// The largest entry served into memory.
constexpr uint64_t kMaxEntrySize = 0x7FFFFFFF;

// The text belongs to the error object, so it is copied into a string before zip_error_fini frees
// it.
std::string ErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

ZipResourceProvider::ZipResourceProvider(const std::string& path) {
    // The zip library takes an empty file for a new, empty archive; for a reader it is no archive at all.
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    archiveSize_ = ec ? 0 : static_cast<uint64_t>(size);
    // An empty file skips zip_open, so this starting value is the error that gets logged. When the
    // size cannot be read, zip_open still runs and puts the real reason here.
    int code = ZIP_ER_NOZIP;
    if (ec || size > 0) archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive_) {
        platform::Log::Error("Unable to read zip file " + path + " error: " + ErrorText(code));
        return;
    }
    BuildIndex();
}

ZipResourceProvider::ZipResourceProvider(std::istream& stream) {
    try {
        buffer_.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("Unable to read zip, error: ") + e.what());
        return;
    }
    OpenBuffer("Unable to read zip, error: ");
}

ZipResourceProvider::ZipResourceProvider(platform::Bytes archive) : buffer_(std::move(archive)) {
    OpenBuffer("Unable to read zip, error: ");
}

ZipResourceProvider::~ZipResourceProvider() {
    // Discarding closes the archive without writing anything. It runs before the members are
    // destroyed, so the buffer is still there while libzip lets go of it.
    if (archive_) zip_discard(archive_);
}

void ZipResourceProvider::OpenBuffer(const char* failurePrefix) {
    zip_error_t error;
    zip_error_init(&error);
    archiveSize_ = buffer_.size();
    zip_source_t* source = nullptr;
    // The source borrows the bytes (the 0 tells libzip not to free them), so they stay owned by
    // the buffer.
    if (buffer_.empty())
        zip_error_set(&error, ZIP_ER_NOZIP, 0);
    else
        source = zip_source_buffer_create(buffer_.data(), buffer_.size(), 0, &error);
    if (source) {
        archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
        // An opened archive owns its source; after a failed open the source still belongs to the
        // caller and has to be freed here.
        if (!archive_) zip_source_free(source);
    }
    if (!archive_) {
        platform::Log::Error(failurePrefix + std::string(zip_error_strerror(&error)));
        zip_error_fini(&error);
        return;
    }
    zip_error_fini(&error);
    BuildIndex();
}

void ZipResourceProvider::BuildIndex() {
    zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        // libzip gives null for a name it cannot supply; such entries and nameless ones cannot be
        // addressed, so they get no key.
        if (!raw || !*raw) continue;
        // Names are UTF-8 whatever the entry's flags say; ill-formed bytes become U+FFFD.
        std::string name = utf8::Sanitize(raw);
        if (name.back() == '/') continue;  // a directory
        if (!ResourcePaths::IsSafeRelative(name)) {
            platform::Log::Warning("Skipped zip entry outside the archive root: " + name);
            continue;
        }
        // The entry number is kept because Extract addresses entries by it. "Art/Sky.png" and
        // "art/sky.PNG" share one key, and the earlier entry is the one served.
        index_.insert(ResourcePaths::ToLower(name), static_cast<uint64_t>(i));
    }
}

std::optional<platform::Bytes> ZipResourceProvider::Extract(uint64_t entry, const std::string& name) {
    auto fail = [&](const std::string& why) -> std::optional<platform::Bytes> {
        platform::Log::Error("Unable to read zip entry " + name + " error: " + why);
        return std::nullopt;
    };
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, entry, 0, &stat) != 0) return fail(zip_strerror(archive_));
    if (!(stat.valid & ZIP_STAT_SIZE)) return fail("unknown size");
    uint64_t compressed = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : archiveSize_;
    // Entries cannot hold more compressed bytes than the whole archive, so a larger claim is cut
    // down to it. An archive size of 0 means it could not be read, and then there is nothing to
    // cut to.
    if (archiveSize_ > 0) compressed = std::min(compressed, archiveSize_);
    uint64_t limit = std::min(kMaxEntrySize, compressed * kMaxExpansion + kExpansionSlack);
    if (stat.size > limit) return fail("size " + std::to_string(stat.size) + " does not fit its compressed data");

    zip_file_t* file = zip_fopen_index(archive_, entry, 0);
    if (!file) return fail(zip_strerror(archive_));
    // Closes the entry on every early return below. The success path disarms it first, because
    // there the result of zip_fclose has to be looked at and the handle may be closed only once.
    struct Closer {
        zip_file_t* file;
        ~Closer() {
            if (file) zip_fclose(file);
        }
    } closer{file};

    platform::Bytes data;
    try {
        data.resize(static_cast<size_t>(stat.size));
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
    uint64_t got = 0;
    // zip_fread may return fewer bytes than asked for, hence the loop. For an entry of size 0 it
    // does not run, and the one-byte read further down is the only one.
    while (got < stat.size) {
        zip_int64_t n = zip_fread(file, data.data() + got, stat.size - got);
        if (n < 0) return fail(zip_file_strerror(file));
        if (n == 0) break;
        got += static_cast<uint64_t>(n);
    }
    if (got != stat.size) return fail("data ends before its size");
    // The checksum is tested when the end of the data is reached, so read on to the end.
    uint8_t extra;
    zip_int64_t n = zip_fread(file, &extra, 1);
    if (n < 0) return fail(zip_file_strerror(file));
    if (n > 0) return fail("data longer than its size");
    closer.file = nullptr;
    int closed = zip_fclose(file);
    if (closed != 0) return fail(ErrorText(closed));
    return data;
}

void ZipResourceProvider::LoadDataImplementation(const std::string& name, DataCallback callback) {
    std::optional<platform::Bytes> data;
    // An empty name, a refused path, an unknown name and a failed extraction all end the same way:
    // the callback below gets an empty optional.
    if (!name.empty() && archive_) {
        if (!ResourcePaths::IsSafeRelative(name)) {
            platform::Log::Warning("Refused resource path outside the provider's root: " + name);
        } else {
            auto it = index_.find(ResourcePaths::ToLower(name));
            if (it != index_.end()) data = Extract(it->second, name);
        }
    }
    callback(std::move(data));
}

bool ZipResourceProvider::ListImplementation(const std::string& subPath, ListCallback callback) {
    std::vector<std::string> out;
    if (subPath.empty()) {
        for (const auto& [key, entry] : index_) out.push_back(key);
    } else {
        // No slash is added to the prefix: for "Art/" the key "art/sky.png" is listed as
        // "sky.png", for "Art" as "/sky.png".
        std::string prefix = ResourcePaths::ToLower(subPath);
        for (const auto& [key, entry] : index_)
            if (key.compare(0, prefix.size(), prefix) == 0) out.push_back(key.substr(prefix.size()));
    }
    if (callback) callback(std::move(out));
    return true;
}

}  // namespace player
