#pragma once

#include <functional>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/video/VideoPlayer.h"

namespace player {

// Turns the end of a video player's preparation into one callback. The engine's player says it is ready
// only through its prepared flag and its error event; the video back end puts a waiter beside the player on
// its hidden object, hands it the callback, and has the player prepare.
//
// The player is found, and its error event subscribed, on the waiter's first frame, not when it is added:
// an error raised before that is not heard, and the waiter then waits for the prepared state alone. An
// error runs the callback without ending the wait (the callback cannot tell the two apart; the owner reads
// whatever texture the player has), so a player that reports prepared later runs it again. Main thread.
class VideoPrepareWaiter : public platform::Behaviour {
public:
    // Set by the owner right after adding the waiter; may be empty.
    std::function<void()> onPrepared;

    const platform::Ref<platform::VideoPlayer>& videoPlayer() const { return videoPlayer_; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void OnPlayerError(platform::VideoPlayer& player, const std::string& message);

    platform::Ref<platform::VideoPlayer> videoPlayer_;
    int subscription_ = 0;
};

}  // namespace player
