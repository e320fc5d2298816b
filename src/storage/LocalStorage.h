#pragma once

// The system's own data files in the persistent folder "usrdata". Every file is stored deflate-compressed
// with its length and CRC-32, and every write first moves the last good version aside as a ".backup" copy,
// so a damaged or half-written file falls back to the previous content on the next read.
//
// Stored file (little-endian): compressed length (int32), uncompressed length (int32), CRC-32 of the
// uncompressed data, then the raw deflate stream.
//
// No failure raises: a read that finds nothing valid gives nothing, a write that fails gives false.
//
// Saves written as the player plays go behind the frame (WriteBytesLater and its kin): the platform's file
// writer encodes them, rotates the backup and writes the file on its own thread, the newest write of a name
// winning over one that still waits. Every read and every immediate write of a name first waits for the
// writes of that name handed over before, so callers see their own writes.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "storage/DataLoader.h"

namespace player {

class LocalStorage {
public:
    static constexpr const char* kFolderName = "usrdata";
    static constexpr const char* kBackupSuffix = ".backup";
    // Where a file that passes its own checks but whose content the caller refuses is set aside; later ones
    // are numbered (".unreadable.2", …), so none replaces another.
    static constexpr const char* kSetAsideSuffix = ".unreadable";
    // The largest content that is inflated, whatever a stored header declares.
    static constexpr size_t kMaxContentSize = size_t{128} << 20;

    // Decides whether content read back is usable (for example: it decodes as the expected record). False
    // means damaged; a check that throws (memory ran short while decoding) decides nothing: a read lets the
    // exception through, a write fails, and no file is moved either way.
    using ContentCheck = std::function<bool(const platform::Bytes& content)>;

    // The content of the file, or of its backup when the file is missing or damaged.
    static std::optional<platform::Bytes> ReadBytes(const std::string& name);
    // The same, and content that `accept` refuses counts as damaged. A refused current file is moved aside
    // (name + ".unreadable"), so the next write cannot rotate it over the last good backup.
    static std::optional<platform::Bytes> ReadBytes(const std::string& name, const ContentCheck& accept);
    // ReadBytes as UTF-8 text (ill-formed sequences replaced by U+FFFD).
    static std::optional<std::string> ReadText(const std::string& name);

    // Absent bytes store an empty content. True when the file was written. The current file becomes the
    // backup when its envelope is sound and `accept` (when given) takes its content; content it refuses is
    // set aside as on reading, and the backup stays.
    static bool WriteBytes(const std::string& name, const platform::Bytes* bytes, const ContentCheck& accept = {});
    static bool WriteBytes(const std::string& name, const platform::Bytes& bytes) { return WriteBytes(name, &bytes); }
    static bool WriteBytes(const std::string& name, const std::optional<platform::Bytes>& bytes) {
        return WriteBytes(name, bytes ? &*bytes : nullptr);
    }
    // UTF-8 without a byte-order mark; an absent or empty text stores an empty content.
    static bool WriteText(const std::string& name, std::optional<std::string_view> text);

    // The same writes, handed to the file writer. False at once (and nothing written) for a name that is no
    // safe relative path or content too large to store; otherwise `done` later hears on the main thread
    // whether the file was written. `accept` runs on the writer's thread.
    using Done = std::function<void(bool written)>;
    static bool WriteBytesLater(const std::string& name, platform::Bytes bytes, ContentCheck accept = {},
                                Done done = {});
    static bool WriteTextLater(const std::string& name, std::string_view text, Done done = {});
    static bool WriteRecordLater(const std::string& name, const Record& record, Compression compression,
                                 const ReadOptions& readOptions, Done done = {});
    // Waits for the writes of the name handed over so far.
    static void Flush(const std::string& name);

    // A record kept in the packed data format. Content that does not decode as R (nothing, or an Error while
    // decoding) is treated as damaged and the backup is used; `onFailure` hears each failure's message. Any
    // other failure (memory that ran short) is no damage: it goes on to the caller and no file is moved.
    template <class R>
    static std::shared_ptr<R> ReadRecord(const std::string& name, const ReadOptions& options = {},
                                         const std::function<void(const std::string&)>& onFailure = {}) {
        std::shared_ptr<R> record;
        ReadBytes(name, [&](const platform::Bytes& content) {
            try {
                record = DataLoader::Deserialize<R>(content, options);
            } catch (const Error& e) {
                record = nullptr;
                if (onFailure) onFailure(e.what());
            }
            return record != nullptr;
        });
        return record;
    }
    // The current file is rotated into the backup only when it decodes (with `readOptions`) as a record of
    // the type being written.
    static bool WriteRecord(const std::string& name, const Record& record,
                            Compression compression = Compression::Deflate, const ReadOptions& readOptions = {});
    // What WriteRecord takes as a current file worth keeping as the backup.
    static ContentCheck IsRecordOf(const Record& record, const ReadOptions& readOptions);

    // ---- The steps, open for tests ----
    static std::optional<platform::Bytes> ReadFile(const std::string& name, bool useBackup,
                                                   const ContentCheck& accept = {});
    static bool WriteFile(const std::string& name, const platform::Bytes& bytes, bool keepBackup,
                          const ContentCheck& accept = {});
    // The storage folder joined with the name; empty for a name that is not a safe relative path.
    static std::string FullPath(const std::string& name);
    static std::string Folder();
    static std::optional<platform::Bytes> Encode(const platform::Bytes& data);
    static std::optional<platform::Bytes> Decode(const platform::Bytes& stored);
};

}  // namespace player
