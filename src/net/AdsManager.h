#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/services/AdSdks.h"

namespace player {

enum class AdKind : int32_t { None = 0, RewardedVideo = 1, Interstitial = 2, SegmentedInterstitial = 3 };

// One small face over the rewarded-video, interstitial (ordinary and segmented) and offer-wall SDKs. Each
// SDK is on only when its identifier is not empty. The advert in use is noted in the crash metadata ("ad"),
// adverts are reloaded after use, and a failed interstitial load is tried again after ten minutes.
//
// Outcomes reach the caller at the end of a frame, from a routine, never inside an SDK event. `Show` calls
// exactly one of its callbacks (unless the SDK never reports an outcome); a `Show` while an outcome is
// still waiting answers the earlier caller with its failure callback.
//
// Made with std::make_shared; the SDKs hold it weakly.
class AdsManager : public std::enable_shared_from_this<AdsManager> {
public:
    static constexpr const char* kRewardedPlacement = "rewardedVideo";
    static constexpr const char* kOfferWallPlacement = "OfferWall";
    static constexpr double kInterstitialRetrySeconds = 600;

    struct Ids {
        std::optional<std::string> offerWallKey;
        std::optional<std::string> interstitialAppId;
        std::optional<std::string> interstitialUnitId;
        std::optional<std::string> segmentedInterstitialUnitId;
        std::optional<std::string> videoAdGameId;
        static Ids FromBuildSettings();
    };

    static std::shared_ptr<AdsManager> Create(const std::string& userUUID);
    static std::shared_ptr<AdsManager> Create(const std::string& userUUID, Ids ids);

    bool IsReady(AdKind kind) const;
    AdKind FirstReadyKind() const;  // RewardedVideo, then Interstitial; None when neither
    void Show(AdKind kind, std::function<void()> onSuccess, std::function<void()> onFailure);
    void ShowOfferWall(std::function<void()> onDismiss, std::function<void()> onFail);

    bool noAdsBetweenChapters = false;  // set by the app from the login data

    bool offerWallEnabled() const { return offerWallEnabled_; }
    bool interstitialsEnabled() const { return interstitialsEnabled_; }
    bool rewardedEnabled() const { return rewardedEnabled_; }
    bool rewardedLoaded() const { return rewardedLoaded_; }

    explicit AdsManager(Ids ids);  // use Create

private:
    class Listener;
    void Start(const std::string& userUUID);
    void InitOfferWall(const std::string& userUUID);
    void PrepareInterstitial(bool segmented);
    void OnVideoResult(bool success);
    std::shared_ptr<platform::InterstitialAd>& Slot(bool segmented) {
        return segmented ? segmentedInterstitial_ : interstitial_;
    }

    // Listener events.
    void OnRewardedInitialized();
    void OnRewardedLoaded() { rewardedLoaded_ = true; }
    void OnRewardedShowStart() { rewardedLoaded_ = false; }
    void OnRewardedShowComplete(platform::ShowCompletionState state);
    void OnRewardedShowFailure() { OnVideoResult(false); }
    void OnOfferWallRequestSuccess(const std::string& placement, bool contentAvailable);
    void OnOfferWallRequestFailure(const std::string& placement);
    void OnOfferWallDismiss(const std::string& placement);
    void OnOfferWallVideoComplete(const std::string& placement);

    Ids ids_;
    std::function<void()> onOfferWallDismiss_, onOfferWallFail_;
    std::function<void()> onVideoSuccess_, onVideoFailure_;
    bool offerWallEnabled_ = false;
    bool interstitialsEnabled_ = false;
    bool rewardedEnabled_ = false;
    bool rewardedLoaded_ = false;
    std::shared_ptr<platform::InterstitialAd> interstitial_, segmentedInterstitial_;
    std::shared_ptr<Listener> listener_;
};

}  // namespace player
