#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

enum class OnlineServicesState { Uninitialized, Initializing, Initialized, Failed };

// Stand-in for the engine's online-services SDK. Initialization is asynchronous: it completes on a later
// Poll(), which the integrator calls once per frame. Tests script how many polls it takes and whether it
// fails.
class OnlineServices {
public:
    // Called once per initialization attempt: success, or failure with the SDK's message.
    using Completion = std::function<void(bool ok, const std::string& error)>;

    static OnlineServicesState State();
    // The failure's text while the state is Failed, else empty.
    static const std::string& FailureMessage();

    // Uninitialized or Failed: starts an attempt. Initializing: joins the running attempt. Initialized:
    // calls back at once with success. Every completion is called exactly once, possibly before this
    // returns (when the script asks for zero polls).
    static void Initialize(Completion done = {});

    // Advances a running initialization by one frame; does nothing otherwise.
    static void Poll();

    // How the next attempts go: completion on the polls-th Poll() after Initialize (0: at once), failing
    // with the message when one is given. Default: one poll, success.
    static void ScriptInitialization(int polls, std::optional<std::string> failure = std::nullopt);

    static void Reset();  // uninitialized, default script, no waiting completions
};

}  // namespace platform
