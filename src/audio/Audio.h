#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

#include "audio/LoopChannel.h"
#include "audio/OneShotPlayer.h"
#include "engine/EngineModule.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace player {

// The playback module of an episode's sound: a looping music channel and a looping ambience channel with
// fades and cross-fades, overlapping sound effects and overlapping voice lines. The eight audio commands
// become timeline events; when they fire, the channels start, stop and fade.
//
// Music follows the timeline's replays without a break: every replay from the timeline's start prepares
// both channels (a playing track is marked to stop), the replayed events ask for their tracks again (the
// same track clears its mark and plays on where it is), and a track nobody asked for again stops on the
// next frame. An effect or a voice line sounds once per command between two batches (or resets), however
// often the timeline replays it, and never when its event fires later than the clip is long.
//
// It also takes the player's main volume into the mixer and the video players, and silences everything
// when the engine resets. A behaviour of the playback scene, in the engine's module list while enabled.
class Audio : public platform::Behaviour, public IEngineModule, public ISettingsListener, public IEngineResetListener {
public:
    // The four sources and the mixer with the name of its exposed master volume, as the scene sets them.
    Audio(platform::AudioSource* bgmAudioSource, platform::AudioSource* ambientAudioSource,
          platform::AudioSource* sfxAudioSource, platform::AudioSource* voiceAudioSource, platform::AudioMixer* mixer,
          std::string mixerMaster);

    void SetModuleActive(bool active) override;
    void PreloadCommands(const CommandList& commands, ResourceRequests& requests) override;
    bool Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup& resources) override;
    void StartCommands(TimelineAnimator& animator, const CommandList& commands, ResourceLookup& resources) override;
    void UpdateModule(TimelineAnimator& animator, float dt) override;

    // The mixer's master volume becomes 20·log10(v) dB with v clamped to (0, 1] (0 gives the smallest
    // level a float allows, not minus infinity); the video players get v as it is.
    void ApplySettings(const PlaybackSettings& settings) override;
    // Where the main volume reaches the video players: they belong to the 2D scene, which stands above
    // this module and installs their volume here. An empty function removes it.
    static void SetVideoVolumeSink(std::function<void(float volume)> sink);
    void OnEngineReset() override;

    LoopChannel& bgmChannel() { return bgm_; }
    LoopChannel& ambientChannel() { return ambient_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Whether the command's one-shot action runs now: only the first time after the last batch or reset.
    bool FirstTime(const std::shared_ptr<Command>& command);

    platform::Ref<platform::AudioSource> _bgmAudioSource;
    platform::Ref<platform::AudioSource> _ambientAudioSource;
    platform::Ref<platform::AudioSource> _sfxAudioSource;
    platform::Ref<platform::AudioSource> _voiceAudioSource;
    platform::AudioMixer* _mixer;
    std::string _mixerMaster;

    LoopChannel bgm_;
    LoopChannel ambient_;
    OneShotPlayer effects_;
    OneShotPlayer voices_;
    std::unordered_set<std::shared_ptr<Command>> playedCommands_;
};

}  // namespace player
