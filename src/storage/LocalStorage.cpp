#include "storage/LocalStorage.h"

#include <cstring>
#include <limits>

#include "platform/services/FileWriter.h"
#include "storage/PackedPayload.h"
#include "storage/ZlibCodec.h"
#include "util/Utf8.h"

namespace player {

namespace {

using platform::Bytes;
using platform::Files;

constexpr size_t kHeaderSize = 12;

// Names come partly from outside (a user folder is a language text), so each part of the relative path
// must be a plain component.
bool IsSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string_view part(name.data() + start, (slash == std::string::npos ? name.size() : slash) - start);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos ||
            part.find('\\') != std::string_view::npos)
            return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

void PutI32(uint8_t* p, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t GetI32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

std::string ParentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Moves a current file whose content is refused out of the way, under the first free name of
// name.unreadable, name.unreadable.2, …: an earlier one may be all that is left of a newer build's save.
bool SetAside(const std::string& path) {
    std::string base = path + LocalStorage::kSetAsideSuffix;
    for (int n = 1;; ++n) {
        std::string target = n == 1 ? base : base + "." + std::to_string(n);
        if (!Files::Exists(target) && !Files::DirectoryExists(target)) return Files::Move(path, target);
    }
}

// WriteFile at a full path: on the caller's thread, or on the file writer's.
bool WriteAt(const std::string& path, const Bytes& bytes, bool keepBackup, const LocalStorage::ContentCheck& accept) {
    std::optional<Bytes> current;
    if (keepBackup && Files::Exists(path))
        if (auto stored = Files::ReadAll(path)) current = LocalStorage::Decode(*stored);
    if (current) {
        bool good;
        try {
            good = !accept || accept(*current);
        } catch (...) {
            return false;  // not known to be good or bad (memory ran short): leave every file as it is
        }
        // Only content that is known good becomes the backup (a rename replaces the old one in one step);
        // content that reads but is refused is set aside, so the backup stays the last good version.
        if (!(good ? Files::Move(path, path + LocalStorage::kBackupSuffix) : SetAside(path))) return false;
    } else {
        // Nothing there, or a damaged file that the new content replaces; the backup stays.
        std::string parent = ParentOf(path);
        if (!parent.empty() && !Files::CreateDirectories(parent)) return false;
    }
    auto encoded = LocalStorage::Encode(bytes);
    if (!encoded) return false;
    return Files::WriteAll(path, *encoded);
}

}  // namespace

std::string LocalStorage::Folder() { return Files::Join(platform::Paths::PersistentDataPath(), kFolderName); }

std::string LocalStorage::FullPath(const std::string& name) {
    if (!IsSafeName(name)) return {};
    return Files::Join(Folder(), name);
}

std::optional<Bytes> LocalStorage::Encode(const Bytes& data) {
    if (data.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
    auto deflated = zlibcodec::Compress(data.data(), data.size(), zlibcodec::Framing::Raw, -1);
    if (!deflated || deflated->size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    Bytes out(kHeaderSize + deflated->size());
    PutI32(out.data(), static_cast<int32_t>(deflated->size()));
    PutI32(out.data() + 4, static_cast<int32_t>(data.size()));
    PutI32(out.data() + 8, static_cast<int32_t>(zlibcodec::Crc32(data.data(), data.size())));
    std::memcpy(out.data() + kHeaderSize, deflated->data(), deflated->size());
    return out;
}

std::optional<Bytes> LocalStorage::Decode(const Bytes& stored) {
    if (stored.size() < kHeaderSize) return std::nullopt;
    int32_t compressed = GetI32(stored.data());
    int32_t length = GetI32(stored.data() + 4);
    auto crc = static_cast<uint32_t>(GetI32(stored.data() + 8));
    if (compressed < 0 || length < 0) return std::nullopt;
    if (kHeaderSize + static_cast<size_t>(compressed) > stored.size()) return std::nullopt;
    if (static_cast<size_t>(length) > kMaxContentSize) return std::nullopt;
    return InflatePayloadBytes(stored.data() + kHeaderSize, static_cast<size_t>(compressed), zlibcodec::Framing::Raw,
                               static_cast<size_t>(length), crc);
}

std::optional<Bytes> LocalStorage::ReadFile(const std::string& name, bool useBackup, const ContentCheck& accept) {
    std::string path = FullPath(name);
    if (path.empty()) return std::nullopt;
    platform::FileWriter::Flush(path);
    if (Files::Exists(path)) {
        if (auto stored = Files::ReadAll(path)) {
            if (auto content = Decode(*stored)) {
                if (!accept || accept(*content)) return content;
                // Readable but unusable: keep it out of the rotation (only the current file is rotated),
                // so the backup stays the last good version.
                if (useBackup) SetAside(path);
            }
        }
    }
    if (useBackup) return ReadFile(name + kBackupSuffix, false, accept);
    return std::nullopt;
}

bool LocalStorage::WriteFile(const std::string& name, const Bytes& bytes, bool keepBackup, const ContentCheck& accept) {
    std::string path = FullPath(name);
    if (path.empty()) return false;
    platform::FileWriter::Flush(path);  // after the writes handed over before, never under them
    return WriteAt(path, bytes, keepBackup, accept);
}

bool LocalStorage::WriteBytesLater(const std::string& name, Bytes bytes, ContentCheck accept, Done done) {
    std::string path = FullPath(name);
    if (path.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
    platform::FileWriter::Queue(
        path,
        [path, bytes = std::move(bytes), accept = std::move(accept)] { return WriteAt(path, bytes, true, accept); },
        std::move(done));
    return true;
}

bool LocalStorage::WriteTextLater(const std::string& name, std::string_view text, Done done) {
    return WriteBytesLater(name, Bytes(text.begin(), text.end()), {}, std::move(done));
}

bool LocalStorage::WriteRecordLater(const std::string& name, const Record& record, Compression compression,
                                    const ReadOptions& readOptions, Done done) {
    WriteOptions options;
    options.compression = compression;
    auto bytes = DataLoader::SerializeRecord(&record, options);
    if (!bytes) return false;
    return WriteBytesLater(name, std::move(*bytes), IsRecordOf(record, readOptions), std::move(done));
}

void LocalStorage::Flush(const std::string& name) {
    std::string path = FullPath(name);
    if (!path.empty()) platform::FileWriter::Flush(path);
}

std::optional<Bytes> LocalStorage::ReadBytes(const std::string& name) { return ReadFile(name, true); }

std::optional<Bytes> LocalStorage::ReadBytes(const std::string& name, const ContentCheck& accept) {
    return ReadFile(name, true, accept);
}

std::optional<std::string> LocalStorage::ReadText(const std::string& name) {
    auto bytes = ReadBytes(name);
    if (!bytes) return std::nullopt;
    std::string_view raw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return utf8::IsValid(raw) ? std::string(raw) : utf8::Sanitize(raw);
}

bool LocalStorage::WriteBytes(const std::string& name, const Bytes* bytes, const ContentCheck& accept) {
    static const Bytes kEmpty;
    return WriteFile(name, bytes ? *bytes : kEmpty, true, accept);
}

bool LocalStorage::WriteText(const std::string& name, std::optional<std::string_view> text) {
    Bytes bytes;
    if (text) bytes.assign(text->begin(), text->end());
    return WriteFile(name, bytes, true);
}

bool LocalStorage::WriteRecord(const std::string& name, const Record& record, Compression compression,
                               const ReadOptions& readOptions) {
    WriteOptions options;
    options.compression = compression;
    auto bytes = DataLoader::SerializeRecord(&record, options);
    if (!bytes) return false;
    return WriteBytes(name, &*bytes, IsRecordOf(record, readOptions));
}

LocalStorage::ContentCheck LocalStorage::IsRecordOf(const Record& record, const ReadOptions& readOptions) {
    const RecordInfo& type = record.recordInfo();
    // The current file becomes the backup only when it still reads as a record of this type.
    return [&type, readOptions](const Bytes& content) {
        try {
            auto stored = DataLoader::Deserialize<Record>(content, readOptions);
            return stored && stored->recordInfo().IsA(type);
        } catch (const Error&) {
            return false;
        }
    };
}

}  // namespace player
