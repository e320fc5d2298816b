/*
 * Plays, fades and cross-fades one looping track, and settles on each replay whether it goes on or
 * stops. Play, Stop, Prepare and Refresh act at once, while gradual changes are coroutines run by
 * the owner. Both sides write level_ and playing_, so Play and Stop drop the held fade before they
 * touch the source. On a replay the order is Prepare, then a possible Play, then Refresh.
 */
#include "audio/LoopChannel.h"

#include <cmath>

#include "platform/core/Time.h"

namespace player {

LoopChannel::LoopChannel(platform::Behaviour& owner, platform::AudioSource* source) : owner_(owner), source_(source) {
    if (source) source->SetLoop(true);
}

// The finite test is needed for NaN, which compares false with 0.05 and would otherwise count as a
// long fade. What passes is at least 0.05 s, so even a halved time gives the fades a divisor above
// zero.
bool LoopChannel::AtOnce(float fadeTime) { return !std::isfinite(fadeTime) || fadeTime < 0.05f; }

void LoopChannel::SetLevel(float level) {
    level_ = level;
    if (auto* source = source_.get()) source->SetVolume(level * level * level);
}

void LoopChannel::DropFade() {
    if (fade_) owner_.StopRoutine(*fade_);
    fade_.reset();
}

void LoopChannel::Start(platform::Routine routine) { fade_ = owner_.StartRoutine(std::move(routine)); }

std::optional<std::string> LoopChannel::currentClipName() const {
    auto* source = source_.get();
    if (!source || !source->clip()) return std::nullopt;
    return source->clip()->name();
}

void LoopChannel::Play(std::shared_ptr<platform::AudioClip> clip, float fadeTime) {
    DropFade();
    stopPending_ = false;
    fadingOut_ = false;
    if (!clip) {
        Stop(fadeTime / 2);
        return;
    }
    auto* source = source_.get();
    if (!source) return;
    const auto& current = source->clip();
    if (current && current->name() == clip->name()) {
        // The same track: it goes on where it is, even when a new batch loaded it again as another clip.
        if (current != clip) {
            // The position has to be read before the source is stopped and its clip replaced.
            // Clearing playing_ makes the next branch start the new clip.
            int64_t position = source->timeSamples();
            source->Stop();
            source->SetClip(clip);
            playing_ = false;
            source->SetTimeSamples(position);
        }
        // Also resumes a track that Refresh stopped: its clip is still on the source, so the name
        // matches.
        if (!playing_) {
            source->Play();
            playing_ = true;
        }
        // An interrupted fade goes on from the level it reached: from 0.4 with a fade time of 2 s,
        // the rise takes about 1.2 s.
        if (level_ < 1.0f) {
            if (AtOnce(fadeTime))
                SetLevel(1.0f);
            else
                Start(FadeIn(fadeTime));
        }
        return;
    }
    if (AtOnce(fadeTime)) {
        source->Stop();
        source->SetClip(clip);
        source->Play();
        SetLevel(1.0f);
        playing_ = true;
    } else if (playing_) {
        Start(CrossFade(std::move(clip), fadeTime));
    } else {
        source->SetClip(clip);
        // Silent before Play, so the track does not begin at the level left by the last one.
        SetLevel(0.0f);
        source->Play();
        playing_ = true;
        Start(FadeIn(fadeTime / 2));
    }
}

void LoopChannel::Stop(float fadeTime) {
    stopPending_ = false;
    fadingOut_ = false;
    DropFade();
    if (AtOnce(fadeTime)) {
        if (auto* source = source_.get()) {
            source->Stop();
            source->SetClip(nullptr);
        }
        playing_ = false;
        return;
    }
    fadingOut_ = true;
    Start(FadeOut(fadeTime));
}

void LoopChannel::Prepare() {
    if (fadingOut_ && fade_) return;
    // A held handle, finished or running, is dropped and the track stays unmarked at its present
    // level. The next Prepare without a new fade marks it.
    if (fade_) {
        DropFade();
        return;
    }
    if (playing_) stopPending_ = true;
}

void LoopChannel::Refresh() {
    if (!stopPending_) return;
    if (auto* source = source_.get()) source->Stop();
    playing_ = false;
    stopPending_ = false;
}

platform::Routine LoopChannel::FadeIn(float fadeTime) {
    for (;;) {
        if (level_ >= 1.0f) {
            SetLevel(1.0f);
            co_return;
        }
        SetLevel(level_ + platform::Time::deltaTime() / fadeTime);
        co_await platform::Wait::NextFrame();
    }
}

platform::Routine LoopChannel::FadeOut(float fadeTime) {
    for (;;) {
        if (level_ > 0.0f) {
            SetLevel(level_ - platform::Time::deltaTime() / fadeTime);
            co_await platform::Wait::NextFrame();
            continue;
        }
        SetLevel(0.0f);
        if (auto* source = source_.get()) {
            source->Stop();
            source->SetClip(nullptr);
        }
        playing_ = false;
        co_return;
    }
}

// The clip is taken by value because the coroutine frame must own it while suspended. A fade time
// of 2 s means 1 s out and 1 s in.
platform::Routine LoopChannel::CrossFade(std::shared_ptr<platform::AudioClip> clip, float fadeTime) {
    co_await FadeOut(fadeTime / 2);
    // The old track has stopped: the two never sound together.
    if (auto* source = source_.get()) {
        source->SetClip(clip);
        source->Play();
    }
    SetLevel(0.0f);
    // FadeOut ended by clearing both the clip and playing_, so they are set again here.
    playing_ = true;
    co_await FadeIn(fadeTime / 2);
}

}  // namespace player
