#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Opens web addresses in the system browser. Only http and https addresses without control characters
// are accepted; anything else is refused with a log line. The opener runs by argv (no shell), with the
// address as its one last argument, detached from the player.
class UrlOpener {
public:
    // True when the address was accepted and handed on (opened, captured, or logged when headless).
    static bool Open(std::string_view url);

    // Why the address would be refused, or nothing when it is acceptable.
    static std::optional<std::string> Refusal(std::string_view url);

    // Without a window (the default) addresses are only logged: "open URL: <address>".
    static void SetWindowInUse(bool inUse);
    // The opener program and its leading arguments; default {"xdg-open"}, found on PATH.
    static void SetCommand(std::vector<std::string> argv);
    // Tests: every accepted address goes to the hook instead of being opened or logged.
    static void SetCaptureHook(std::function<void(const std::string&)> hook);
    static void Reset();  // headless, xdg-open, no hook
};

// The engine's "open URL".
inline bool OpenUrl(std::string_view url) { return UrlOpener::Open(url); }

}  // namespace platform
