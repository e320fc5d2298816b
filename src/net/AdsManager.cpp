#include "net/AdsManager.h"

#include "config/ScrambledConstants.h"
#include "net/CrashMetadata.h"
#include "platform/core/Routine.h"
#include "platform/core/RoutineHost.h"

namespace player {

namespace {

bool NonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

platform::Routine AtEndOfFrame(std::function<void()> then) {
    co_await platform::Wait::EndOfFrame();
    if (then) then();
}

platform::Routine AfterFrames(int frames, std::function<void()> then) {
    for (int i = 0; i < frames; ++i) co_await platform::Wait::NextFrame();
    then();
}

platform::Routine AfterSeconds(double seconds, std::function<void()> then) {
    co_await platform::Wait::Seconds(seconds);
    then();
}

}  // namespace

// The SDKs' listener: forwards to the manager while it lives.
class AdsManager::Listener final : public platform::RewardedVideoListener, public platform::OfferWallListener {
public:
    explicit Listener(std::weak_ptr<AdsManager> manager) : manager_(std::move(manager)) {}

    void OnInitializationComplete() override { With([](AdsManager& m) { m.OnRewardedInitialized(); }); }
    void OnAdLoaded(const std::string&) override { With([](AdsManager& m) { m.OnRewardedLoaded(); }); }
    void OnShowStart(const std::string&) override { With([](AdsManager& m) { m.OnRewardedShowStart(); }); }
    void OnShowComplete(const std::string&, platform::ShowCompletionState state) override {
        With([state](AdsManager& m) { m.OnRewardedShowComplete(state); });
    }
    void OnShowFailure(const std::string&, const std::string&) override {
        With([](AdsManager& m) { m.OnRewardedShowFailure(); });
    }

    void OnRequestSuccess(const std::string& placement, bool contentAvailable) override {
        With([&](AdsManager& m) { m.OnOfferWallRequestSuccess(placement, contentAvailable); });
    }
    void OnRequestFailure(const std::string& placement, const std::string&) override {
        With([&](AdsManager& m) { m.OnOfferWallRequestFailure(placement); });
    }
    void OnContentDismiss(const std::string& placement) override {
        With([&](AdsManager& m) { m.OnOfferWallDismiss(placement); });
    }
    void OnPurchaseRequest(platform::OfferWallActionRequest& request) override { request.Completed(); }
    void OnRewardRequest(platform::OfferWallActionRequest& request) override { request.Completed(); }
    void OnVideoComplete(const std::string& placement) override {
        With([&](AdsManager& m) { m.OnOfferWallVideoComplete(placement); });
    }
    void OnVideoError(const std::string&, const std::string&) override {
        With([](AdsManager& m) { m.OnVideoResult(false); });
    }
    void OnEarnedCurrency(const std::string&, int) override {
        platform::OfferWall::Current().ShowDefaultEarnedCurrencyAlert();
    }

private:
    template <class F>
    void With(F&& f) {
        if (auto m = manager_.lock()) f(*m);
    }
    std::weak_ptr<AdsManager> manager_;
};

AdsManager::Ids AdsManager::Ids::FromBuildSettings() {
    return Ids{ScrambledConstants::OfferWallKey(), ScrambledConstants::InterstitialAppId(),
               ScrambledConstants::InterstitialUnitId(), ScrambledConstants::SegmentedInterstitialUnitId(),
               ScrambledConstants::VideoAdGameId()};
}

AdsManager::AdsManager(Ids ids) : ids_(std::move(ids)) {}

std::shared_ptr<AdsManager> AdsManager::Create(const std::string& userUUID) {
    return Create(userUUID, Ids::FromBuildSettings());
}

std::shared_ptr<AdsManager> AdsManager::Create(const std::string& userUUID, Ids ids) {
    auto manager = std::make_shared<AdsManager>(std::move(ids));
    manager->Start(userUUID);
    return manager;
}

void AdsManager::Start(const std::string& userUUID) {
    listener_ = std::make_shared<Listener>(weak_from_this());
    offerWallEnabled_ = NonEmpty(ids_.offerWallKey);
    if (offerWallEnabled_) InitOfferWall(userUUID);
    interstitialsEnabled_ = NonEmpty(ids_.interstitialAppId);
    if (interstitialsEnabled_) {
        PrepareInterstitial(true);
        PrepareInterstitial(false);
    }
    rewardedEnabled_ = NonEmpty(ids_.videoAdGameId);
    if (rewardedEnabled_ && platform::RewardedVideoAds::Current().IsSupported()) {
        std::weak_ptr<AdsManager> weak = weak_from_this();
        platform::RoutineHost::StartRoutine(AfterFrames(1, [weak] {
            auto self = weak.lock();
            if (!self) return;
            platform::RewardedVideoAds::Current().Initialize(*self->ids_.videoAdGameId, false, self->listener_);
        }));
    }
}

void AdsManager::InitOfferWall(const std::string& userUUID) {
    auto& sdk = platform::OfferWall::Current();
    if (sdk.IsConnected())
        sdk.SetUserId(userUUID);
    else
        sdk.OnConnected([userUUID] { platform::OfferWall::Current().SetUserId(userUUID); });
    sdk.SetListener(listener_);
}

void AdsManager::PrepareInterstitial(bool segmented) {
    const auto& unit = segmented ? ids_.segmentedInterstitialUnitId : ids_.interstitialUnitId;
    if (!NonEmpty(unit)) return;
    std::weak_ptr<AdsManager> weak = weak_from_this();
    auto self = std::make_shared<std::weak_ptr<platform::InterstitialAd>>();  // the advert these events belong to
    platform::InterstitialEvents events;
    events.onPaid = [weak, segmented] {
        if (auto m = weak.lock()) {
            m->OnVideoResult(true);
            m->PrepareInterstitial(segmented);
        }
    };
    events.onClosed = [weak, segmented] {
        if (auto m = weak.lock()) {
            m->OnVideoResult(false);
            m->PrepareInterstitial(segmented);
        }
    };
    events.onFailedToShow = [weak] {
        if (auto m = weak.lock()) m->OnVideoResult(false);
    };
    events.onLoaded = [] {};
    events.onFailedToLoad = [weak, self, segmented](const std::string&) {
        auto m = weak.lock();
        auto ad = self->lock();
        if (!m) return;
        for (bool kind : {false, true})
            if (ad && m->Slot(kind) == ad) m->Slot(kind).reset();
        if (ad) ad->Destroy();
        platform::RoutineHost::StartRoutine(AfterSeconds(kInterstitialRetrySeconds, [weak, segmented] {
            if (auto again = weak.lock()) again->PrepareInterstitial(segmented);
        }));
    };
    auto ad = platform::InterstitialAds::Current().Create(*unit, std::move(events));
    *self = ad;
    Slot(segmented) = ad;
    if (ad) ad->Load();
}

bool AdsManager::IsReady(AdKind kind) const {
    switch (kind) {
        case AdKind::SegmentedInterstitial:
            return interstitialsEnabled_ && segmentedInterstitial_ && segmentedInterstitial_->IsLoaded();
        case AdKind::Interstitial:
            return interstitialsEnabled_ && interstitial_ && interstitial_->IsLoaded();
        case AdKind::RewardedVideo:
            return rewardedEnabled_ && rewardedLoaded_;
        default:
            return false;
    }
}

AdKind AdsManager::FirstReadyKind() const {
    for (AdKind kind : {AdKind::RewardedVideo, AdKind::Interstitial})
        if (IsReady(kind)) return kind;
    return AdKind::None;
}

void AdsManager::Show(AdKind kind, std::function<void()> onSuccess, std::function<void()> onFailure) {
    // A caller still waiting for its outcome is answered, not forgotten: its advert counts as failed.
    if (onVideoSuccess_ || onVideoFailure_) {
        auto earlier = std::move(onVideoFailure_);
        onVideoSuccess_ = nullptr;
        onVideoFailure_ = nullptr;
        platform::RoutineHost::StartRoutine(AtEndOfFrame(std::move(earlier)));
    }
    onVideoSuccess_ = std::move(onSuccess);
    onVideoFailure_ = std::move(onFailure);
    if (!IsReady(kind)) {
        OnVideoResult(false);
        return;
    }
    switch (kind) {
        case AdKind::RewardedVideo:
            CrashMetadata::SetAdState("ua");
            rewardedLoaded_ = false;
            platform::RewardedVideoAds::Current().Show(kRewardedPlacement, listener_);
            break;
        case AdKind::Interstitial:
            CrashMetadata::SetAdState("am");
            interstitial_->Show();
            break;
        case AdKind::SegmentedInterstitial:
            CrashMetadata::SetAdState("ams");
            segmentedInterstitial_->Show();
            break;
        default:
            break;
    }
}

void AdsManager::ShowOfferWall(std::function<void()> onDismiss, std::function<void()> onFail) {
    onOfferWallDismiss_ = std::move(onDismiss);
    onOfferWallFail_ = std::move(onFail);
    auto& sdk = platform::OfferWall::Current();
    if (offerWallEnabled_ && sdk.IsConnected()) {
        CrashMetadata::SetAdState("tjw");
        sdk.RequestContent(kOfferWallPlacement);
        return;
    }
    auto fail = std::move(onOfferWallFail_);
    onOfferWallFail_ = nullptr;
    onOfferWallDismiss_ = nullptr;
    if (fail) fail();
}

void AdsManager::OnVideoResult(bool success) {
    CrashMetadata::SetAdState("");
    auto callback = success ? std::move(onVideoSuccess_) : std::move(onVideoFailure_);
    onVideoSuccess_ = nullptr;
    onVideoFailure_ = nullptr;
    platform::RoutineHost::StartRoutine(AtEndOfFrame(std::move(callback)));
}

void AdsManager::OnRewardedInitialized() {
    platform::RewardedVideoAds::Current().Load(kRewardedPlacement, listener_);
}

void AdsManager::OnRewardedShowComplete(platform::ShowCompletionState state) {
    OnVideoResult(state == platform::ShowCompletionState::Completed);
    platform::RewardedVideoAds::Current().Load(kRewardedPlacement, listener_);
}

void AdsManager::OnOfferWallRequestSuccess(const std::string& placement, bool contentAvailable) {
    bool ours = placement == kOfferWallPlacement || placement == kRewardedPlacement;
    if (contentAvailable && ours) {
        platform::OfferWall::Current().ShowContent(placement);
        return;
    }
    if (contentAvailable) return;
    if (placement == kRewardedPlacement) {
        OnVideoResult(false);
    } else if (placement == kOfferWallPlacement) {
        // Nothing to show: the caller hears so instead of waiting for a dismissal that never comes.
        CrashMetadata::SetAdState("");
        auto fail = std::move(onOfferWallFail_);
        onOfferWallFail_ = nullptr;
        onOfferWallDismiss_ = nullptr;
        if (fail) fail();
    }
}

void AdsManager::OnOfferWallRequestFailure(const std::string& placement) {
    CrashMetadata::SetAdState("");
    if (placement == kOfferWallPlacement) {
        auto fail = std::move(onOfferWallFail_);
        onOfferWallFail_ = nullptr;
        if (fail) fail();
    } else if (placement == kRewardedPlacement) {
        OnVideoResult(false);
    }
}

void AdsManager::OnOfferWallDismiss(const std::string& placement) {
    CrashMetadata::SetAdState("");
    if (placement == kOfferWallPlacement) {
        auto dismiss = std::move(onOfferWallDismiss_);
        onOfferWallDismiss_ = nullptr;
        if (dismiss) dismiss();
    } else if (placement == kRewardedPlacement) {
        OnVideoResult(true);
    }
}

void AdsManager::OnOfferWallVideoComplete(const std::string& placement) {
    if (placement == kRewardedPlacement) OnVideoResult(true);
}

}  // namespace player
