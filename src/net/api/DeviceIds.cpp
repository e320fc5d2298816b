#include "net/api/DeviceIds.h"

#include "platform/services/Guid.h"
#include "platform/services/Preferences.h"
#include "util/Md5.h"

namespace player {

namespace {

std::string GetOrCreate(const char* key) {
    std::string value = platform::Preferences::GetString(key);
    if (!value.empty()) return value;
    value = platform::Guid::NewGuid().ToCompactString();
    platform::Preferences::SetString(key, value);
    platform::Preferences::Save();
    return value;
}

}  // namespace

std::string DeviceIds::GetOrCreateUuid() { return GetOrCreate(kUuidKey); }
std::string DeviceIds::GetUuid() { return platform::Preferences::GetString(kUuidKey); }
std::string DeviceIds::GetOrCreateGuid() { return GetOrCreate(kGuidKey); }
std::string DeviceIds::GetGuid() { return platform::Preferences::GetString(kGuidKey); }

std::string DeviceIds::GetOrCreateDebugUUID(std::string_view packageName) {
    return GetHashString(GetOrCreateUuid() + std::string(packageName));
}

std::array<uint8_t, 16> DeviceIds::GetHash(std::string_view text) { return Md5(text); }
std::string DeviceIds::GetHashString(std::string_view text) { return Md5Hex(text); }

}  // namespace player
