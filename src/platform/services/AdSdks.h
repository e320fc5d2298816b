#pragma once

// Stand-ins for the phone's advert SDKs: a rewarded-video SDK, an interstitial SDK and an offer-wall SDK.
// On this host there are no adverts: the null back ends (the default) log what they are asked and never
// have anything ready. The scriptable fakes let tests play the SDKs' part: they record what they were
// asked and fire the SDKs' events when told to, synchronously.
//
// Listeners are held weakly: an SDK never calls an object that is gone.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// ---- Rewarded video -----------------------------------------------------------------------------

enum class ShowCompletionState { Completed, Skipped, Unknown };

class RewardedVideoListener {
public:
    virtual ~RewardedVideoListener() = default;
    virtual void OnInitializationComplete() {}
    virtual void OnInitializationFailed(const std::string& /*error*/) {}
    virtual void OnAdLoaded(const std::string& /*placement*/) {}
    virtual void OnAdFailedToLoad(const std::string& /*placement*/, const std::string& /*error*/) {}
    virtual void OnShowStart(const std::string& /*placement*/) {}
    virtual void OnShowClick(const std::string& /*placement*/) {}
    virtual void OnShowComplete(const std::string& /*placement*/, ShowCompletionState /*state*/) {}
    virtual void OnShowFailure(const std::string& /*placement*/, const std::string& /*error*/) {}
};

class RewardedVideoAds {
public:
    virtual ~RewardedVideoAds() = default;
    virtual bool IsSupported() = 0;
    virtual void Initialize(const std::string& gameId, bool testMode, std::weak_ptr<RewardedVideoListener> listener) = 0;
    virtual void Load(const std::string& placement, std::weak_ptr<RewardedVideoListener> listener) = 0;
    virtual void Show(const std::string& placement, std::weak_ptr<RewardedVideoListener> listener) = 0;

    static RewardedVideoAds& Current();  // the null back end unless a fake was installed
    static void SetCurrent(std::shared_ptr<RewardedVideoAds> sdk);  // none: the null back end
};

class FakeRewardedVideoAds final : public RewardedVideoAds {
public:
    bool supported = true;
    std::vector<std::string> calls;  // "initialize <gameId>", "load <placement>", "show <placement>"

    bool IsSupported() override { return supported; }
    void Initialize(const std::string& gameId, bool testMode, std::weak_ptr<RewardedVideoListener> l) override;
    void Load(const std::string& placement, std::weak_ptr<RewardedVideoListener> l) override;
    void Show(const std::string& placement, std::weak_ptr<RewardedVideoListener> l) override;

    // The SDK's events, to the listener last given for that kind of call.
    void CompleteInitialization();
    void FailInitialization(const std::string& error);
    void Loaded(const std::string& placement);
    void FailLoad(const std::string& placement, const std::string& error);
    void StartShow(const std::string& placement);
    void CompleteShow(const std::string& placement, ShowCompletionState state);
    void FailShow(const std::string& placement, const std::string& error);

private:
    std::weak_ptr<RewardedVideoListener> init_, load_, show_;
};

// ---- Interstitials ------------------------------------------------------------------------------

struct InterstitialEvents {
    std::function<void()> onPaid;           // the advert was watched and paid for
    std::function<void()> onClosed;
    std::function<void()> onFailedToShow;
    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onFailedToLoad;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual const std::string& unitId() const = 0;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;  // no event follows
};

class InterstitialAds {
public:
    virtual ~InterstitialAds() = default;
    virtual std::shared_ptr<InterstitialAd> Create(const std::string& unitId, InterstitialEvents events) = 0;

    static InterstitialAds& Current();
    static void SetCurrent(std::shared_ptr<InterstitialAds> sdk);
};

class FakeInterstitialAd final : public InterstitialAd {
public:
    FakeInterstitialAd(std::string unitId, InterstitialEvents events) : unitId_(std::move(unitId)), events_(std::move(events)) {}
    const std::string& unitId() const override { return unitId_; }
    void Load() override { ++loads; }
    bool IsLoaded() const override { return loaded && !destroyed; }
    void Show() override { ++shows; }
    void Destroy() override { destroyed = true; }

    // Events, ignored once destroyed.
    void FireLoaded();  // also marks it loaded
    void FireFailedToLoad(const std::string& error);
    void FirePaid();
    void FireClosed();
    void FireFailedToShow();

    bool loaded = false;
    bool destroyed = false;
    int loads = 0;
    int shows = 0;

private:
    std::string unitId_;
    InterstitialEvents events_;
};

class FakeInterstitialAds final : public InterstitialAds {
public:
    std::shared_ptr<InterstitialAd> Create(const std::string& unitId, InterstitialEvents events) override;
    std::vector<std::shared_ptr<FakeInterstitialAd>> created;
    // The newest advert of the unit that is not destroyed, or none.
    std::shared_ptr<FakeInterstitialAd> Latest(const std::string& unitId) const;
};

// ---- Offer wall ---------------------------------------------------------------------------------

// A request from the offer wall's content that the app must mark as handled.
struct OfferWallActionRequest {
    std::string placement;
    bool completed = false;
    void Completed() { completed = true; }
};

class OfferWallListener {
public:
    virtual ~OfferWallListener() = default;
    virtual void OnRequestSuccess(const std::string& /*placement*/, bool /*contentAvailable*/) {}
    virtual void OnRequestFailure(const std::string& /*placement*/, const std::string& /*error*/) {}
    virtual void OnContentReady(const std::string& /*placement*/) {}
    virtual void OnContentShow(const std::string& /*placement*/) {}
    virtual void OnContentDismiss(const std::string& /*placement*/) {}
    virtual void OnPurchaseRequest(OfferWallActionRequest& /*request*/) {}
    virtual void OnRewardRequest(OfferWallActionRequest& /*request*/) {}
    virtual void OnVideoComplete(const std::string& /*placement*/) {}
    virtual void OnVideoError(const std::string& /*placement*/, const std::string& /*error*/) {}
    virtual void OnEarnedCurrency(const std::string& /*currency*/, int /*amount*/) {}
};

class OfferWall {
public:
    virtual ~OfferWall() = default;
    virtual bool IsConnected() = 0;
    // Runs once the SDK connects (at once when it already is).
    virtual void OnConnected(std::function<void()> handler) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void SetListener(std::weak_ptr<OfferWallListener> listener) = 0;
    virtual void RequestContent(const std::string& placement) = 0;
    virtual void ShowContent(const std::string& placement) = 0;
    virtual void ShowDefaultEarnedCurrencyAlert() = 0;

    static OfferWall& Current();
    static void SetCurrent(std::shared_ptr<OfferWall> sdk);
};

class FakeOfferWall final : public OfferWall {
public:
    bool IsConnected() override { return connected; }
    void OnConnected(std::function<void()> handler) override;
    void SetUserId(const std::string& id) override { userId = id; }
    void SetListener(std::weak_ptr<OfferWallListener> l) override { listener_ = std::move(l); }
    void RequestContent(const std::string& placement) override { calls.push_back("request " + placement); }
    void ShowContent(const std::string& placement) override { calls.push_back("show " + placement); }
    void ShowDefaultEarnedCurrencyAlert() override { calls.push_back("earned-currency alert"); }

    void Connect();  // connects and runs the waiting handlers
    OfferWallListener* listener() const { return listener_.lock().get(); }
    std::shared_ptr<OfferWallListener> lockListener() const { return listener_.lock(); }

    bool connected = false;
    std::string userId;
    std::vector<std::string> calls;

private:
    std::vector<std::function<void()>> onConnected_;
    std::weak_ptr<OfferWallListener> listener_;
};

// Back to the null back ends of all three.
void ResetAdSdks();

}  // namespace platform
