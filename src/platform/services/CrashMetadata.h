#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The crash reporter's user metadata: short notes attached to every crash report. Here an in-memory map;
// nothing in it ever throws, since it is written from error paths.
class CrashMetadata {
public:
    // Stores (or replaces) the note; false when it was not stored (reporter unavailable, out of memory).
    static bool SetMetadata(std::string_view key, std::string_view value) noexcept;
    static std::optional<std::string> GetMetadata(std::string_view key) noexcept;
    static std::map<std::string, std::string> All() noexcept;  // a copy, ordered by key
    static void Clear() noexcept;

    // Tests simulate a device without a crash reporter: writes are dropped, reads give nothing.
    static void SetAvailable(bool available) noexcept;
    static bool IsAvailable() noexcept;
    static void Reset() noexcept;  // empty and available
};

}  // namespace platform
