#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace player {

// The installation's random identifiers, kept in the preference store ("uuid" and "guid": 32 lower-case
// hexadecimal digits of a version-4 GUID), and a hashed debug identifier made from them. An identifier is
// made only when its stored text is empty, and the store is saved at once after a new one.
//
// The "guid" is the password of the server login: it is never written to the log.
class DeviceIds {
public:
    static std::string GetOrCreateUuid();
    static std::string GetUuid();  // empty when absent; never creates
    static std::string GetOrCreateGuid();
    static std::string GetGuid();
    // GetHashString of the uuid (made when missing) followed by the package name.
    static std::string GetOrCreateDebugUUID(std::string_view packageName);

    // MD5 of the text's UTF-8 bytes, and the same as 32 lower-case hexadecimal digits.
    static std::array<uint8_t, 16> GetHash(std::string_view text);
    static std::string GetHashString(std::string_view text);

    static constexpr const char* kUuidKey = "uuid";
    static constexpr const char* kGuidKey = "guid";
};

}  // namespace player
