#pragma once

// Stand-in for the phone's games-service SDK: activation, the local user and the interactive sign-in. The
// null back end (the default) is a device without the service: activation is logged, there is no local
// user, and a sign-in ends without success. The fake answers as scripted and records its calls.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class GamesService {
public:
    struct LocalUser {
        bool signedIn = false;
        std::string id;  // the account id once signed in
    };
    // (success, account id); may run before SignIn returns.
    using SignInDone = std::function<void(bool success, std::optional<std::string> id)>;

    virtual ~GamesService() = default;
    virtual void Activate() = 0;
    virtual std::optional<LocalUser> GetLocalUser() = 0;  // none: no local user on this device
    virtual void SignIn(SignInDone done) = 0;             // may throw when the sign-in cannot start

    static GamesService& Current();
    static void SetCurrent(std::shared_ptr<GamesService> service);  // none: the null back end
};

class FakeGamesService final : public GamesService {
public:
    void Activate() override { calls.push_back("activate"); }
    std::optional<LocalUser> GetLocalUser() override { return localUser; }
    void SignIn(SignInDone done) override;

    std::optional<LocalUser> localUser;       // none: no local user
    std::optional<std::string> signInThrows;  // the sign-in fails to start with this message
    bool signInSucceeds = true;
    std::optional<std::string> signInId;      // the id the sign-in gives
    std::vector<std::string> calls;           // "activate", "sign-in"
};

}  // namespace platform
