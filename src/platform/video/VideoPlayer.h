#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Behaviour.h"
#include "platform/graphics/Texture.h"

namespace platform {

class VideoSound;

// How the player shows its pictures. It never draws anything itself here: callers read its texture.
enum class VideoRenderMode { APIOnly };
// Where its sound goes: nowhere, or straight to the main mixer in a voice of its own.
enum class VideoAudioOutputMode { None, Direct };

// The engine's video player component: plays one MP4 (a local path, or an http/https address) into a
// texture, with its sound in a mixer voice.
//
// FFmpeg opens and decodes on a worker thread of the player's own (see VideoDecoder for what it agrees to
// open); pictures reach the texture only on the main thread, in LateUpdate. Prepare starts the opening;
// its result, prepared or an error, is seen on the main thread in a later LateUpdate, never inside
// Prepare, so whoever subscribes to the error event in the next Update still hears it.
//
// Time runs from Play on the unscaled frame clock, and each frame shows the last picture due by then; a
// looping video starts over from the beginning, a video that ends holds its last picture. Headless (no
// real-clock driver), a frame waits (bounded) for the picture and the sound it is due, so frame N always
// shows the same picture and the recording holds the same sound; on the real clock nothing waits, and
// pictures that come late are skipped.
//
// The sound's voice bypasses the mixer's "MasterVolume": the player's direct volume is the whole of its
// level (whoever sets it applies the main volume there), as an engine's direct output does.
//
// Main thread only (the worker is internal). Error handlers may run only from LateUpdate.
class VideoPlayer : public Behaviour {
public:
    // (the player, the message): "<url>: <FFmpeg's text>" or "<url>: no video stream".
    using ErrorHandler = std::function<void(VideoPlayer& source, const std::string& message)>;

    VideoPlayer();
    ~VideoPlayer() override;

    const std::string& url() const { return url_; }
    // A new address stops whatever was prepared.
    void SetUrl(std::string url);
    bool isLooping() const { return loop_; }
    void SetLooping(bool loop);
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
    VideoRenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(VideoRenderMode mode) { renderMode_ = mode; }
    VideoAudioOutputMode audioOutputMode() const { return audioOutputMode_; }
    void SetAudioOutputMode(VideoAudioOutputMode mode) { audioOutputMode_ = mode; }
    // Track 0 is the sound; 0 to 1, clamped; NaN is ignored. Other tracks: nothing, 0.
    float GetDirectAudioVolume(int track) const { return track == 0 ? volume_ : 0.0f; }
    void SetDirectAudioVolume(int track, float volume);

    // Opens the address; nothing when it is being prepared or is prepared already.
    void Prepare();
    virtual bool isPrepared() const { return prepared_; }
    // Subscribes to errors; the id unsubscribes.
    int AddErrorHandler(ErrorHandler handler);
    void RemoveErrorHandler(int id);

    // Plays from where it stands (preparing first when needed; from the start again once it has ended).
    void Play();
    void Pause();
    // Pauses and goes back to the start.
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the video. Setting it starts the pictures and the sound there (decoding from the start).
    double time() const;
    void SetTime(double seconds);

    // The picture: RGBA32, upright (its raw data bottom row first, as every texture's), made when
    // preparation ends; none before.
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    int width() const { return texture_ ? texture_->width() : 0; }
    int height() const { return texture_ ? texture_->height() : 0; }
    bool hasAudio() const { return hasAudio_; }

    // The mixer the sound goes to (tests may give another; the main one by default).
    void SetMixer(AudioMixer* mixer) { mixer_ = mixer; }

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Tells every error handler (snapshot of the list), in the order they subscribed.
    void RaiseError(const std::string& message);

private:
    struct Worker;

    void StopWorker();
    void FinishPreparing();
    void ShowDueFrames();
    void StartClock();
    void StartVoice();
    void StopVoice();
    double Now() const;

    std::string url_;
    bool loop_ = false;
    bool playOnAwake_ = true;
    VideoRenderMode renderMode_ = VideoRenderMode::APIOnly;
    VideoAudioOutputMode audioOutputMode_ = VideoAudioOutputMode::Direct;
    float volume_ = 1.0f;
    AudioMixer* mixer_ = nullptr;

    std::shared_ptr<Worker> worker_;
    std::shared_ptr<VideoSound> sound_;
    std::shared_ptr<Texture2D> texture_;
    bool prepared_ = false;
    bool playRequested_ = false;
    bool playing_ = false;
    bool ended_ = false;
    bool hasAudio_ = false;
    double accumulated_ = 0;  // seconds played before the current run of the clock
    double clockBase_ = 0;    // unscaled time when the clock last started
    AudioMixer::VoiceId voice_ = 0;

    std::vector<std::pair<int, ErrorHandler>> errorHandlers_;
    int nextHandlerId_ = 1;
};

}  // namespace platform
