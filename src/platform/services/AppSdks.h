#pragma once

// Stand-ins for the phone's install-attribution SDK, its social SDK (app activation and deferred app
// links) and the app's native part that reads the install referrer. The null back ends (the default) log
// what they are asked and answer as a device without those services would; the deferred link and the
// referrer can be given from outside (`--deep-link URL`, STORYPLAYER_REFERRER). The fakes record calls
// and answer as scripted.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class AttributionSdk {
public:
    using Parameters = std::map<std::string, std::string>;
    virtual ~AttributionSdk() = default;
    virtual void Init(const std::string& devKey, const std::string& appId) = 0;
    virtual void Start() = 0;
    virtual void SetStoreName(const std::string& store) = 0;
    virtual void LogEvent(const std::string& name, const Parameters& parameters) = 0;

    static AttributionSdk& Current();
    static void SetCurrent(std::shared_ptr<AttributionSdk> sdk);  // none: the null back end
};

class FakeAttributionSdk final : public AttributionSdk {
public:
    struct Event {
        std::string name;
        Parameters parameters;
        bool operator==(const Event&) const = default;
    };
    void Init(const std::string& devKey, const std::string& appId) override;
    void Start() override;
    void SetStoreName(const std::string& store) override { storeName = store; }
    void LogEvent(const std::string& name, const Parameters& parameters) override;

    std::vector<std::string> calls;  // "init <appId>", "start"
    std::string storeName;
    std::vector<Event> events;
    std::optional<std::string> failWith;  // every call throws std::runtime_error with this message
};

class SocialSdk {
public:
    using LinkHandler = std::function<void(std::optional<std::string> targetUrl)>;
    virtual ~SocialSdk() = default;
    virtual bool IsInitialized() = 0;
    // `onComplete` runs when the SDK has finished starting, whether or not it is initialised then.
    virtual void Init(const std::string& appId, std::function<void()> onComplete) = 0;
    virtual void ActivateApp() = 0;
    virtual void FetchDeferredAppLink(LinkHandler handler) = 0;

    static SocialSdk& Current();
    static void SetCurrent(std::shared_ptr<SocialSdk> sdk);
};

class FakeSocialSdk final : public SocialSdk {
public:
    bool IsInitialized() override { return initialized; }
    void Init(const std::string& appId, std::function<void()> onComplete) override;
    void ActivateApp() override { calls.push_back("activate"); }
    void FetchDeferredAppLink(LinkHandler handler) override;

    bool initialized = false;
    bool initSucceeds = true;
    std::optional<std::string> deferredLink;
    std::vector<std::string> calls;
};

// The deferred app link the null social SDK answers (the `--deep-link` option); none by default.
class DeepLink {
public:
    static void Set(std::optional<std::string> url);
    static const std::optional<std::string>& Get();
};

// The native part's install referrer (static "getReferrer" of the app's referrer receiver). The null back
// end answers $STORYPLAYER_REFERRER, or none.
class InstallReferrer {
public:
    using Source = std::function<std::optional<std::string>()>;
    static std::optional<std::string> GetReferrer();
    static void SetSource(Source source);  // empty: the environment again
};

void ResetAppSdks();  // null back ends, no deep link, referrer from the environment

}  // namespace platform
