#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Ref.h"

namespace player {

// Sound effects or voice lines on one source: each plays once, over whatever already plays there.
class OneShotPlayer {
public:
    explicit OneShotPlayer(platform::AudioSource* source) : source_(source) {}

    void Play(const std::shared_ptr<platform::AudioClip>& clip) {
        if (auto* source = source_.get()) source->PlayOneShot(clip);
    }
    // Ends everything playing on the source.
    void Stop() {
        if (auto* source = source_.get()) source->Stop();
    }

private:
    platform::Ref<platform::AudioSource> source_;
};

}  // namespace player
