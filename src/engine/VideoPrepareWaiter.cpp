/*
 * Polls for a video player beside it and, on the first frame it reports prepared, disables itself
 * and runs the owner's callback once. Errors take a second path into the same callback.
 */
#include "engine/VideoPrepareWaiter.h"

#include "platform/services/Log.h"

namespace player {

void VideoPrepareWaiter::Update() {
    if (!videoPlayer_) {
        videoPlayer_ = GetComponent<platform::VideoPlayer>();
        subscription_ = 0;
        if (videoPlayer_)
            subscription_ = videoPlayer_->AddErrorHandler(
                [this](platform::VideoPlayer& player, const std::string& message) { OnPlayerError(player, message); });
    }
    if (videoPlayer_ && videoPlayer_->isPrepared()) {
        // Taken out first: the callback may destroy this waiter with its object.
        auto callback = std::move(onPrepared);
        // A moved-from std::function has an unspecified state, and OnPlayerError tests this
        // member.
        onPrepared = nullptr;
        SetEnabled(false);
        if (callback) callback();
    }
}

void VideoPrepareWaiter::OnPlayerError(platform::VideoPlayer& player, const std::string& message) {
    platform::Log::Error("WaitForPrepare " + message);
    // Only the first error is heard, since Update subscribes just when it has no player.
    player.RemoveErrorHandler(subscription_);
    subscription_ = 0;
    // Kept: a later preparation runs it again.
    if (onPrepared) {
        // A copy runs, so the callback may replace onPrepared.
        auto callback = onPrepared;
        callback();
    }
}

void VideoPrepareWaiter::OnDestroy() {
    if (auto* player = videoPlayer_.get(); player && subscription_) player->RemoveErrorHandler(subscription_);
}

}  // namespace player
