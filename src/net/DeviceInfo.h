#pragma once

#include <optional>
#include <string>

namespace player {

// What server requests need to know about the device: the app's version name, the device's readable name
// and its two-letter country code (none when the device cannot tell).
class DeviceInfo {
public:
    static std::string GetAppVersion();
    static std::optional<std::string> GetDeviceName();
    static std::optional<std::string> GetCountryCode();
};

}  // namespace player
