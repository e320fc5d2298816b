/*
 * Holds the attribution and social back ends, the deep link and the referrer source in one
 * function-local state. The accessors read and replace parts of it, and ResetAppSdks empties it
 * all. Callbacks in both the null and the fake social SDK run before the call returns, so callers
 * must be ready for them to re-enter.
 */
#include "platform/services/AppSdks.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/services/Log.h"

namespace platform {

namespace {

class NullAttributionSdk final : public AttributionSdk {
public:
    void Init(const std::string&, const std::string& appId) override {
        Log::Info("Attribution SDK: none on this platform (asked to initialise for " + appId + ")");
    }
    void Start() override {}
    void SetStoreName(const std::string&) override {}
    void LogEvent(const std::string& name, const Parameters&) override {
        Log::Info("Attribution SDK: event " + name);
    }
};

class NullSocialSdk final : public SocialSdk {
public:
    bool IsInitialized() override { return initialized_; }
    void Init(const std::string&, std::function<void()> onComplete) override {
        // Set before the callback, which may ask IsInitialized() straight away.
        initialized_ = true;
        if (onComplete) onComplete();
    }
    void ActivateApp() override { Log::Info("Social SDK: app activation noted"); }
    void FetchDeferredAppLink(LinkHandler handler) override {
        // Answers with the link as it is at this moment; without one the handler still runs and
        // gets an empty optional.
        if (handler) handler(DeepLink::Get());
    }

private:
    bool initialized_ = false;
};

struct State {
    std::shared_ptr<AttributionSdk> attribution;
    std::shared_ptr<SocialSdk> social;
    std::optional<std::string> deepLink;
    InstallReferrer::Source referrer;
};

// Only the two back ends are refilled. An empty deep link or referrer source is a valid state with
// its own meaning.
State& Installed() {
    static State s;
    if (!s.attribution) s.attribution = std::make_shared<NullAttributionSdk>();
    if (!s.social) s.social = std::make_shared<NullSocialSdk>();
    return s;
}

}  // namespace

AttributionSdk& AttributionSdk::Current() { return *Installed().attribution; }
void AttributionSdk::SetCurrent(std::shared_ptr<AttributionSdk> sdk) { Installed().attribution = std::move(sdk); }
SocialSdk& SocialSdk::Current() { return *Installed().social; }
void SocialSdk::SetCurrent(std::shared_ptr<SocialSdk> sdk) { Installed().social = std::move(sdk); }

void DeepLink::Set(std::optional<std::string> url) { Installed().deepLink = std::move(url); }
const std::optional<std::string>& DeepLink::Get() { return Installed().deepLink; }

std::optional<std::string> InstallReferrer::GetReferrer() {
    auto& s = Installed();
    // An installed source has the last word: if it answers none, the environment is not consulted.
    if (s.referrer) return s.referrer();
    const char* env = std::getenv("STORYPLAYER_REFERRER");
    // A variable that is set but empty counts as no referrer.
    if (env && *env) return std::string(env);
    return std::nullopt;
}

void InstallReferrer::SetSource(Source source) { Installed().referrer = std::move(source); }

void ResetAppSdks() {
    auto& s = Installed();
    // The back ends are only dropped here; the next Installed() call creates new ones, so the null
    // social SDK starts uninitialised again.
    s.attribution.reset();
    s.social.reset();
    s.deepLink.reset();
    s.referrer = nullptr;
}

void FakeAttributionSdk::Init(const std::string&, const std::string& appId) {
    // Thrown before anything is recorded, so a failed call leaves no entry in `calls`.
    if (failWith) throw std::runtime_error(*failWith);
    calls.push_back("init " + appId);
}

void FakeAttributionSdk::Start() {
    if (failWith) throw std::runtime_error(*failWith);
    calls.push_back("start");
}

void FakeAttributionSdk::LogEvent(const std::string& name, const Parameters& parameters) {
    if (failWith) throw std::runtime_error(*failWith);
    events.push_back({name, parameters});
}

void FakeSocialSdk::Init(const std::string& appId, std::function<void()> onComplete) {
    calls.push_back("init " + appId);
    // The callback below runs even when initSucceeds is false, so a caller has to check
    // IsInitialized() inside it rather than take completion for success.
    initialized = initSucceeds;
    if (onComplete) onComplete();
}

void FakeSocialSdk::FetchDeferredAppLink(LinkHandler handler) {
    calls.push_back("fetch deferred link");
    if (handler) handler(deferredLink);
}

}  // namespace platform
