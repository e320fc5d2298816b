/*
 * Keeps one process-wide service pointer, shared by SetCurrent and Current, with a null service
 * standing in while the pointer is empty, so callers need no check of their own.
 */
#include "platform/services/GamesService.h"

#include <stdexcept>

#include "platform/services/Log.h"

namespace platform {

namespace {

class NullGamesService final : public GamesService {
public:
    void Activate() override { Log::Info("GamesService: no games service on this device"); }
    std::optional<LocalUser> GetLocalUser() override { return std::nullopt; }
    void SignIn(SignInDone done) override { done(false, std::nullopt); }
};

std::shared_ptr<GamesService>& Installed() {
    static std::shared_ptr<GamesService> service;
    return service;
}

}  // namespace

GamesService& GamesService::Current() {
    static NullGamesService none;
    auto& installed = Installed();
    return installed ? *installed : none;
}

// Replacing the service may destroy the old one, so don't keep a reference from Current() across
// this call.
void GamesService::SetCurrent(std::shared_ptr<GamesService> service) { Installed() = std::move(service); }

void FakeGamesService::SignIn(SignInDone done) {
    calls.push_back("sign-in");
    // The call is already recorded here, and done does not run when this throws.
    if (signInThrows) throw std::runtime_error(*signInThrows);
    done(signInSucceeds, signInId);
}

}  // namespace platform
