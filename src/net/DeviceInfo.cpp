#include "net/DeviceInfo.h"

#include "platform/services/DeviceInfo.h"

namespace player {

std::string DeviceInfo::GetAppVersion() { return platform::DeviceInfo::AppVersion(); }

std::optional<std::string> DeviceInfo::GetDeviceName() {
    std::string name = platform::DeviceInfo::DeviceName();
    if (name.empty()) return std::nullopt;
    return name;
}

std::optional<std::string> DeviceInfo::GetCountryCode() { return platform::DeviceInfo::CountryCode(); }

}  // namespace player
