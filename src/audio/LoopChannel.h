#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace player {

// One looping track on one source (the music, the ambience), with fades that follow the timeline's
// replays: the track keeps playing across a replay that asks for it again and stops on the next frame when
// the replay does not. The source's volume is always the fade level cubed.
//
// Fades are routines of the owner stepping on the frame time (Time::deltaTime), not on the timeline's
// clock, one step per frame. A fade time under 0.05 s, or one that is not a finite number (damaged
// content), means at once. At most one fade runs; its handle stays held after it has finished, until Play,
// Stop or Prepare drops it.
class LoopChannel {
public:
    LoopChannel(platform::Behaviour& owner, platform::AudioSource* source);

    void Play(std::shared_ptr<platform::AudioClip> clip, float fadeTime);
    void Stop(float fadeTime);
    // Before a replay from the timeline's start: marks the playing track to stop, unless a fade is held
    // (then only the handle goes) or it is fading out.
    void Prepare();
    // Every frame: a marked track stops, keeping its clip.
    void Refresh();
    // The name of the clip on the source, or none.
    std::optional<std::string> currentClipName() const;

    float level() const { return level_; }
    bool playing() const { return playing_; }
    bool stopPending() const { return stopPending_; }
    bool fadingOut() const { return fadingOut_; }
    bool holdsFade() const { return fade_.has_value(); }

    static bool AtOnce(float fadeTime);

private:
    platform::Routine FadeIn(float fadeTime);
    platform::Routine FadeOut(float fadeTime);
    platform::Routine CrossFade(std::shared_ptr<platform::AudioClip> clip, float fadeTime);
    void SetLevel(float level);
    void DropFade();
    void Start(platform::Routine routine);

    platform::Behaviour& owner_;
    platform::Ref<platform::AudioSource> source_;
    std::optional<platform::RoutineHandle> fade_;
    bool playing_ = false;
    bool stopPending_ = false;
    bool fadingOut_ = false;
    float level_ = 1.0f;
};

}  // namespace player
