#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The engine's key-value preference store: int, float and text values under text keys. Values keep their
// kind: asking for a key of another kind gives the default, and setting a key replaces its old value and
// kind. Keys and texts may hold any bytes.
//
// The store lives in the file "preferences" in the persistent data folder. It is read on first use and
// written, whole and atomically, only by Save(). A file that cannot be read back is reported in the log
// and the store starts empty; the file itself is left alone until the next Save(), which first keeps it
// as "preferences.corrupt".
class Preferences {
public:
    enum class Kind { Int, Float, Text };

    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});

    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    static bool HasKey(std::string_view key);
    static std::optional<Kind> KindOf(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes the store when it changed since it was read or last saved. False (and an error in the log)
    // when the file could not be written; the values stay in memory and a later Save() tries again.
    static bool Save();

    // Forgets what is in memory, unsaved changes included; the next use reads the file again, from the
    // persistent data folder of that moment (tests point it elsewhere between cases).
    static void Reload();

    static std::string FilePath();  // the file of the current persistent data folder
};

}  // namespace platform
