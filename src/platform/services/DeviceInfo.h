#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The kind of renderer that draws the app's frames.
enum class GraphicsDeviceType { Software, OpenGLES2, OpenGLES3, Vulkan };

// What the app may know about the device it runs on. On this host the answers come from the build and
// the system (DMI, locale, /proc/meminfo, uname); each can be overridden by tests.
class DeviceInfo {
public:
    // A readable name of the machine: "<vendor> <product>" from DMI, else "Linux <architecture>".
    static std::string DeviceName();
    // Two upper-case letters from the locale (LC_ALL, LC_MESSAGES, LANG: "de_AT.UTF-8" gives "AT");
    // nothing when the locale names no country.
    static std::optional<std::string> CountryCode();
    // The build's PLAYER_APP_VERSION when it sets one, else "0.1.0".
    static std::string AppVersion();
    // The system's pretty name and kernel, e.g. "Debian GNU/Linux 12 (bookworm) / Linux 6.1.0-18-amd64".
    static std::string OperatingSystem();
    // Installed memory in megabytes (MemTotal of /proc/meminfo).
    static int32_t SystemMemoryMB();
    // The largest texture side the renderer accepts.
    static int32_t MaxTextureSize();
    // Ours is the CPU rasterizer, always: never an OpenGL ES context that a native plugin could draw into.
    static platform::GraphicsDeviceType GraphicsDeviceType() { return platform::GraphicsDeviceType::Software; }

    static void OverrideDeviceName(std::string name);
    static void OverrideCountryCode(std::optional<std::string> code);
    static void OverrideAppVersion(std::string version);
    static void OverrideOperatingSystem(std::string text);
    static void OverrideSystemMemoryMB(int32_t megabytes);
    static void OverrideMaxTextureSize(int32_t size);
    static void Reset();  // every answer from the host again

    // The parsers behind the host answers, exposed so their edge cases can be tested.
    static std::optional<std::string> CountryFromLocale(std::string_view locale);
    static std::optional<int32_t> MemoryMBFromMeminfo(std::string_view meminfo);
};

}  // namespace platform
