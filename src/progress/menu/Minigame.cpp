/*
 * Holds one handler for the whole process and passes registrations on to it.
 */
#include "progress/menu/Minigame.h"

namespace player {

namespace {
MinigameRegistration::Handler& CurrentHandler() {
    static MinigameRegistration::Handler handler;
    return handler;
}
}  // namespace

void MinigameRegistration::SetHandler(Handler handler) { CurrentHandler() = std::move(handler); }

void MinigameRegistration::Register(Minigame& minigame, int32_t unused) {
    // Calls a copy, so a handler may replace or clear itself while running.
    if (auto handler = CurrentHandler()) handler(minigame, unused);
}

}  // namespace player
