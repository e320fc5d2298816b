/*
 * Keeps one current back end for each of three advert services and puts a null one wherever none
 * is set. Current and SetCurrent work on the same function-local state, so a null back end appears
 * on first use and again after a reset. The fakes keep the listeners or callbacks they are given,
 * and an outcome is passed on only when the matching event method is called. A test therefore
 * installs a fake, lets the code under test make its request, then fires the result.
 */
#include "platform/services/AdSdks.h"

#include "platform/services/Log.h"

namespace platform {

namespace {

// The host has no advert networks: every request is noted in the log and nothing ever becomes ready.
class NullRewardedVideoAds final : public RewardedVideoAds {
public:
    bool IsSupported() override {
        Log::Info("Rewarded video SDK: not available on this platform");
        return false;
    }
    // The listener is dropped, so neither completion nor failure is ever reported; a caller must
    // not block its progress on one of them.
    void Initialize(const std::string&, bool, std::weak_ptr<RewardedVideoListener>) override {
        Log::Info("Rewarded video SDK: asked to initialise; none on this platform");
    }
    void Load(const std::string& placement, std::weak_ptr<RewardedVideoListener>) override {
        Log::Info("Rewarded video SDK: asked to load " + placement + "; nothing to load");
    }
    void Show(const std::string& placement, std::weak_ptr<RewardedVideoListener>) override {
        Log::Info("Rewarded video SDK: asked to show " + placement + "; nothing ready");
    }
};

class NullInterstitialAd final : public InterstitialAd {
public:
    explicit NullInterstitialAd(std::string unitId) : unitId_(std::move(unitId)) {}
    const std::string& unitId() const override { return unitId_; }
    void Load() override { Log::Info("Interstitial SDK: asked to load an advert; none on this platform"); }
    bool IsLoaded() const override { return false; }
    void Show() override { Log::Info("Interstitial SDK: asked to show an advert; nothing ready"); }
    void Destroy() override {}

private:
    // Owned here because unitId() hands out a reference to it.
    std::string unitId_;
};

class NullInterstitialAds final : public InterstitialAds {
public:
    // Gives a real object rather than null, so callers can use the advert without a check. The
    // callbacks are dropped: not even a failed load is reported.
    std::shared_ptr<InterstitialAd> Create(const std::string& unitId, InterstitialEvents) override {
        return std::make_shared<NullInterstitialAd>(unitId);
    }
};

class NullOfferWall final : public OfferWall {
public:
    bool IsConnected() override { return false; }
    // The handler is discarded, not queued, so a back end installed later does not run it.
    void OnConnected(std::function<void()>) override {
        Log::Info("Offer wall SDK: none on this platform; it never connects");
    }
    void SetUserId(const std::string&) override {}
    void SetListener(std::weak_ptr<OfferWallListener>) override {}
    void RequestContent(const std::string& placement) override {
        Log::Info("Offer wall SDK: asked for " + placement + "; no offer wall on this platform");
    }
    void ShowContent(const std::string&) override {}
    void ShowDefaultEarnedCurrencyAlert() override {}
};

// These slots own the back ends. Replacing one may destroy the old object, so a reference obtained
// from Current() must not be kept across SetCurrent.
struct Sdks {
    std::shared_ptr<RewardedVideoAds> rewarded;
    std::shared_ptr<InterstitialAds> interstitial;
    std::shared_ptr<OfferWall> offerWall;
};

// Each slot is refilled separately on every access, so an empty slot simply means the null back
// end, and Current() can dereference without a check.
Sdks& Installed() {
    static Sdks s;
    if (!s.rewarded) s.rewarded = std::make_shared<NullRewardedVideoAds>();
    if (!s.interstitial) s.interstitial = std::make_shared<NullInterstitialAds>();
    if (!s.offerWall) s.offerWall = std::make_shared<NullOfferWall>();
    return s;
}

// The locked pointer keeps the listener alive for the whole call, even if its owner lets go of it
// while handling the event. A listener that is gone or was never given makes this do nothing.
template <class L, class F>
void Tell(const std::weak_ptr<L>& weak, F&& f) {
    if (auto l = weak.lock()) f(*l);
}

}  // namespace

RewardedVideoAds& RewardedVideoAds::Current() { return *Installed().rewarded; }
// A null argument leaves the slot empty only until the next Installed() call, which builds a new
// null back end.
void RewardedVideoAds::SetCurrent(std::shared_ptr<RewardedVideoAds> sdk) { Installed().rewarded = std::move(sdk); }
InterstitialAds& InterstitialAds::Current() { return *Installed().interstitial; }
void InterstitialAds::SetCurrent(std::shared_ptr<InterstitialAds> sdk) { Installed().interstitial = std::move(sdk); }
OfferWall& OfferWall::Current() { return *Installed().offerWall; }
void OfferWall::SetCurrent(std::shared_ptr<OfferWall> sdk) { Installed().offerWall = std::move(sdk); }

// Each step passes through Installed(), which refills the slot emptied by the step before, so on
// return only the offer wall's slot is still empty, until its next use.
void ResetAdSdks() {
    RewardedVideoAds::SetCurrent(nullptr);
    InterstitialAds::SetCurrent(nullptr);
    OfferWall::SetCurrent(nullptr);
}

// ---- Fakes

void FakeRewardedVideoAds::Initialize(const std::string& gameId, bool testMode, std::weak_ptr<RewardedVideoListener> l) {
    // For game id 42 this records "initialize 42 test" in test mode and "initialize 42" otherwise.
    calls.push_back("initialize " + gameId + (testMode ? " test" : ""));
    init_ = std::move(l);
}
void FakeRewardedVideoAds::Load(const std::string& placement, std::weak_ptr<RewardedVideoListener> l) {
    calls.push_back("load " + placement);
    // One listener is kept for each kind of call, not for each placement: loading a second
    // placement redirects the load events of the first as well.
    load_ = std::move(l);
}
void FakeRewardedVideoAds::Show(const std::string& placement, std::weak_ptr<RewardedVideoListener> l) {
    calls.push_back("show " + placement);
    show_ = std::move(l);
}
void FakeRewardedVideoAds::CompleteInitialization() { Tell(init_, [](auto& l) { l.OnInitializationComplete(); }); }
void FakeRewardedVideoAds::FailInitialization(const std::string& e) {
    Tell(init_, [&](auto& l) { l.OnInitializationFailed(e); });
}
// The placement is passed on as given and is not compared with the one requested, so a test can
// also report a placement nobody asked for.
void FakeRewardedVideoAds::Loaded(const std::string& p) { Tell(load_, [&](auto& l) { l.OnAdLoaded(p); }); }
void FakeRewardedVideoAds::FailLoad(const std::string& p, const std::string& e) {
    Tell(load_, [&](auto& l) { l.OnAdFailedToLoad(p, e); });
}
void FakeRewardedVideoAds::StartShow(const std::string& p) { Tell(show_, [&](auto& l) { l.OnShowStart(p); }); }
void FakeRewardedVideoAds::CompleteShow(const std::string& p, ShowCompletionState s) {
    Tell(show_, [&](auto& l) { l.OnShowComplete(p, s); });
}
void FakeRewardedVideoAds::FailShow(const std::string& p, const std::string& e) {
    Tell(show_, [&](auto& l) { l.OnShowFailure(p, e); });
}

void FakeInterstitialAd::FireLoaded() {
    if (destroyed) return;
    // Set before the callback, so that a handler asking IsLoaded() already gets true.
    loaded = true;
    if (events_.onLoaded) events_.onLoaded();
}
void FakeInterstitialAd::FireFailedToLoad(const std::string& error) {
    if (!destroyed && events_.onFailedToLoad) events_.onFailedToLoad(error);
}
void FakeInterstitialAd::FirePaid() {
    if (!destroyed && events_.onPaid) events_.onPaid();
}
// Closing leaves `loaded` as it is, so the advert still counts as loaded afterwards unless the
// test clears the field or destroys it.
void FakeInterstitialAd::FireClosed() {
    if (!destroyed && events_.onClosed) events_.onClosed();
}
void FakeInterstitialAd::FireFailedToShow() {
    if (!destroyed && events_.onFailedToShow) events_.onFailedToShow();
}

std::shared_ptr<InterstitialAd> FakeInterstitialAds::Create(const std::string& unitId, InterstitialEvents events) {
    auto ad = std::make_shared<FakeInterstitialAd>(unitId, std::move(events));
    // This second owner keeps the advert alive after the caller drops it, so a test can still
    // inspect it and fire its events.
    created.push_back(ad);
    return ad;
}

std::shared_ptr<FakeInterstitialAd> FakeInterstitialAds::Latest(const std::string& unitId) const {
    // Searches from the newest back. If a unit had two adverts and the second was destroyed, the
    // first is returned.
    for (auto it = created.rbegin(); it != created.rend(); ++it)
        if ((*it)->unitId() == unitId && !(*it)->destroyed) return *it;
    return nullptr;
}

void FakeOfferWall::OnConnected(std::function<void()> handler) {
    if (!handler) return;
    if (connected)
        handler();
    else
        onConnected_.push_back(std::move(handler));
}

void FakeOfferWall::Connect() {
    // Set before the handlers run, so one that registers another handler has it run at once
    // instead of queued.
    connected = true;
    // Taking the list out first means handlers never change the vector being walked, and a second
    // Connect() does not run them again.
    auto handlers = std::move(onConnected_);
    onConnected_.clear();
    for (auto& h : handlers) h();
}

}  // namespace platform
