#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Opens web addresses in the system browser. Only http and https addresses without control characters
// are accepted; anything else is refused with a log line. The opener runs by argv (no shell), with the
// address as its one last argument, in a session of its own. What it prints goes to the log, a line each
// ("xdg-open: <line>"), never to the player's terminal; the frame loop's polling step reads it and, once the
// opener has ended, its exit status. Main thread only.
class UrlOpener {
public:
    // True when the address was accepted and handed on (opened, captured, or logged when headless). Whether
    // the opener then managed to open it is known later: see SetFailureHandler.
    static bool Open(std::string_view url);

    // Told of every address that could not be opened (refused, no opener, or an opener that ended with an
    // error or a signal), with the address and why, on the main thread: at once from Open for what is known
    // at once, in a frame's polling step otherwise. Each failure is also logged. None: only the log hears.
    using FailureHandler = std::function<void(const std::string& url, const std::string& why)>;
    static void SetFailureHandler(FailureHandler handler);

    // Why the address would be refused, or nothing when it is acceptable.
    static std::optional<std::string> Refusal(std::string_view url);

    // Without a window (the default) addresses are only logged: "open URL: <address>".
    static void SetWindowInUse(bool inUse);
    // The opener program and its leading arguments; default {"xdg-open"}, found on PATH.
    static void SetCommand(std::vector<std::string> argv);
    // Tests: every accepted address goes to the hook instead of being opened or logged.
    static void SetCaptureHook(std::function<void(const std::string&)> hook);
    static void Reset();  // headless, xdg-open, no hook, no handler; openers still running are let go
};

// The engine's "open URL".
inline bool OpenUrl(std::string_view url) { return UrlOpener::Open(url); }

}  // namespace platform
