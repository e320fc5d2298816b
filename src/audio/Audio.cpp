/*
 * Turns the audio commands into timeline events and routes them, as they fire, to two looping
 * channels and two one-shot players. PreloadCommands requests a batch's clips, Apply adds one
 * event per accepted command, and a playing event looks its clip up only when it fires. On a
 * replay StartCommands marks the playing tracks, the replayed events claim theirs again, and
 * UpdateModule stops what is still marked. Effects, voices and their stop commands share
 * playedCommands_, which keeps a replay from repeating them.
 */
#include "audio/Audio.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "commands/AudioCommands.h"
#include "engine/Engine.h"
#include "engine/PlaybackSettings.h"
#include "platform/core/Object.h"
#include "storage/resources/AudioClipLoader.h"
#include "storage/resources/ResourceLookup.h"
#include "storage/resources/ResourceRequests.h"
#include "storage/resources/StreamingAudioClipLoader.h"

namespace player {

namespace {
// One sink for the whole process, shared by every Audio. Being a function-local static, it is
// built on first use, so it can be set at any point of start-up.
std::function<void(float)>& VideoVolumeSink() {
    static std::function<void(float)> sink;
    return sink;
}
}  // namespace

Audio::Audio(platform::AudioSource* bgmAudioSource, platform::AudioSource* ambientAudioSource,
             platform::AudioSource* sfxAudioSource, platform::AudioSource* voiceAudioSource, platform::AudioMixer* mixer,
             std::string mixerMaster)
    : _bgmAudioSource(bgmAudioSource),
      _ambientAudioSource(ambientAudioSource),
      _sfxAudioSource(sfxAudioSource),
      _voiceAudioSource(voiceAudioSource),
      _mixer(mixer),
      _mixerMaster(std::move(mixerMaster)),
      bgm_(*this, bgmAudioSource),
      ambient_(*this, ambientAudioSource),
      effects_(sfxAudioSource),
      voices_(voiceAudioSource) {}

void Audio::OnEnable() { Engine::RegisterModule<Audio>(this, false, 0); }

void Audio::OnDisable() { Engine::UnregisterModule<Audio>(this); }

void Audio::SetModuleActive(bool active) { object()->SetActive(active); }

void Audio::PreloadCommands(const CommandList& commands, ResourceRequests& requests) {
    // A new batch may sound its effects and voices again. Until this point the set's shared
    // pointers keep the played commands alive, so a new command cannot take the address of an old
    // one and pass for played.
    playedCommands_.clear();
    for (const auto& command : commands) {
        auto* play = dynamic_cast<const PlayCommand*>(command.get());
        if (!play) continue;
        if (dynamic_cast<const PlayBGM*>(play) || dynamic_cast<const PlayAmbient*>(play))
            requests.Add<StreamingAudioClipLoader>({play->name});
        else
            requests.Add<AudioClipLoader>({play->name});
    }
    // What plays now stays loaded into the next batch, so a track asked for again keeps playing.
    for (LoopChannel* channel : {&ambient_, &bgm_})
        if (auto name = channel->currentClipName()) requests.Add<StreamingAudioClipLoader>({*name});
}

// The insertion is test and mark in one. Commands are told apart by pointer, not content, so two
// PlaySFX commands with the same name sound once each.
bool Audio::FirstTime(const std::shared_ptr<Command>& command) { return playedCommands_.insert(command).second; }

bool Audio::Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup& resources) {
    if (!command) return false;
    // The events look their clips up when they fire. The lookup is the batch's resource set, which the
    // timeline's start event keeps alive as long as the timeline and its events.
    ResourceLookup* lookup = &resources;
    platform::Ref<Audio> self(this);
    TimelineId id(command->id);
    auto clipOf = [lookup](const PlayCommand& play) { return lookup->Get<platform::AudioClip>({play.name}); };
    // Everything is captured by value, because the event outlives this call and references to
    // these locals would dangle.
    auto oneShot = [self, clipOf](const std::shared_ptr<Command>& c, bool voice) {
        return [self, clipOf, c, voice](float lateness) {
            Audio* audio = self.get();
            // The command counts as played before the clip and the lateness are checked. With a 2
            // s clip and an event 3 s late nothing sounds, and a replay within the same batch
            // stays silent too.
            if (!audio || !audio->FirstTime(c)) return;
            auto clip = clipOf(static_cast<const PlayCommand&>(*c));
            if (clip && lateness < clip->length()) (voice ? audio->voices_ : audio->effects_).Play(clip);
        };
    };
    TimelineCallback event;
    if (auto bgm = std::dynamic_pointer_cast<PlayBGM>(command)) {
        // The loop events skip FirstTime on purpose of the replay: each one has to reach the
        // channel again to clear its stop mark. A null clip is passed on as well, and the channel
        // then fades out.
        event = [self, clipOf, bgm](float) {
            if (Audio* a = self.get()) a->bgm_.Play(clipOf(*bgm), bgm->fadeTime);
        };
    } else if (auto stop = std::dynamic_pointer_cast<StopBGM>(command)) {
        event = [self, stop](float) {
            if (Audio* a = self.get()) a->bgm_.Stop(stop->fadeTime);
        };
    } else if (auto ambient = std::dynamic_pointer_cast<PlayAmbient>(command)) {
        event = [self, clipOf, ambient](float) {
            if (Audio* a = self.get()) a->ambient_.Play(clipOf(*ambient), ambient->fadeTime);
        };
    } else if (auto stopAmbient = std::dynamic_pointer_cast<StopAmbient>(command)) {
        event = [self, stopAmbient](float) {
            if (Audio* a = self.get()) a->ambient_.Stop(stopAmbient->fadeTime);
        };
    } else if (std::dynamic_pointer_cast<PlaySFX>(command)) {
        event = oneShot(command, false);
    } else if (std::dynamic_pointer_cast<PlayVoice>(command)) {
        event = oneShot(command, true);
    } else if (std::dynamic_pointer_cast<StopAllSFX>(command) || std::dynamic_pointer_cast<StopAllVoices>(command)) {
        bool voices = std::dynamic_pointer_cast<StopAllVoices>(command) != nullptr;
        event = [self, command, voices](float) {
            // Runs once like the sounds it ends. Earlier one-shots do not restart on a replay, so
            // a repeated stop would only cut those that began after it.
            Audio* a = self.get();
            if (a && a->FirstTime(command)) (voices ? a->voices_ : a->effects_).Stop();
        };
    } else {
        return false;
    }
    animator.AddEvent(id, command->startTime, std::move(event));
    return true;
}

void Audio::StartCommands(TimelineAnimator&, const CommandList&, ResourceLookup&) {
    ambient_.Prepare();
    bgm_.Prepare();
}

void Audio::UpdateModule(TimelineAnimator&, float) {
    ambient_.Refresh();
    bgm_.Refresh();
}

void Audio::ApplySettings(const PlaybackSettings& settings) {
    const float v = settings.mainVolume;
    // Not a number stays one, and the mixer keeps its last level.
    const float clamped = std::clamp(v, FLT_TRUE_MIN, 1.0f);
    // For example 0.5 gives about -6.02 dB and 1 gives 0 dB, while 0 is raised to about 1.4e-45
    // and gives about -897 dB.
    const auto decibels = static_cast<float>(20.0 * std::log10(static_cast<double>(clamped)));
    if (_mixer) _mixer->SetFloat(_mixerMaster, decibels);
    if (auto& sink = VideoVolumeSink()) sink(v);
}

void Audio::SetVideoVolumeSink(std::function<void(float)> sink) { VideoVolumeSink() = std::move(sink); }

void Audio::OnEngineReset() {
    playedCommands_.clear();
    // A fade time of 0 takes the immediate path, which also clears the clip, so the next
    // PreloadCommands finds no current track to keep loaded.
    bgm_.Stop(0.0f);
    ambient_.Stop(0.0f);
    effects_.Stop();
    voices_.Stop();
}

}  // namespace player
