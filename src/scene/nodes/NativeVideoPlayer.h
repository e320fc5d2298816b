#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Texture.h"
#include "platform/services/Files.h"
#include "scene/nodes/NativeVideoPlayerImpl.h"

namespace player {

// The one way the system plays a video into a texture: make one, Load a local file, a web address or bytes
// held in memory, Play or Pause, and read `texture` once the video is ready. The decoding is done by a back
// end (NativeVideoPlayerImpl) of the kind chosen once per process, on the first load (StaticInit): the
// Android player where the device has it, else the engine's own player (NativeVideoPlayer_Vantor).
//
// Loads report failure as false, never as an exception. The caller's onReady runs at most once per load:
// on the first frame the back end reports ready (even without a texture), when the player is closed before
// that, or at once on some failed loads (see the Load forms). A closed back end is kept alive for four more
// frames before it is closed (DeferredVideoRelease), so a frame still being shown is not freed under it.
//
// Main thread only. A player closes itself when it goes (without running onReady then).
class NativeVideoPlayer {
public:
    using Action = std::function<void()>;
    using Factory = std::function<std::shared_ptr<NativeVideoPlayerImpl>()>;

    NativeVideoPlayer() = default;
    ~NativeVideoPlayer();
    NativeVideoPlayer(const NativeVideoPlayer&) = delete;
    NativeVideoPlayer& operator=(const NativeVideoPlayer&) = delete;

    // A local file, or a web address ("http://", "https://"). False for an empty path (onReady not run),
    // a file that does not exist, or a back end that cannot load it (onReady run in both).
    bool Load(const std::string& path, bool loop, Action onReady);
    // Bytes in memory; a back end that cannot load from memory plays a copy in the temporary cache, named
    // by the bytes' digest. False (onReady run) for no data or when the copy cannot be written.
    bool Load(std::shared_ptr<const platform::Bytes> data, bool loop, Action onReady);
    // Plays, now or once the video is ready; Pause cancels that. Nothing without a back end.
    void Play();
    void Pause();
    // The per-frame step (the holder's VideoPlayerTicker calls it).
    void Update();
    // Ends the current video; onReady runs now if it has not.
    void Close();

    // The size of `texture`; 0 without one.
    int GetWidth() const;
    int GetHeight() const;
    const std::shared_ptr<platform::Texture>& texture() const { return texture_; }
    bool playRequested() const { return playRequested_; }
    bool prepared() const { return prepared_; }
    const std::shared_ptr<NativeVideoPlayerImpl>& impl() const { return impl_; }
    platform::Object* holder() const { return holder_.get(); }

    // Kept as given (not clamped): every open player applies it to its back end at once, and every later
    // one when it loads. The audio module sets it from the player's main volume.
    static inline float globalVolume = 1.0f;
    static void SetGlobalVolume(float volume);
    void ApplyVolume();

    // The back-end choice; runs once, later calls answer the first result.
    static bool StaticInit();
    // A new back end of the chosen kind.
    static std::shared_ptr<NativeVideoPlayerImpl> Create();
    // The MD5 of the bytes in 32 lower-case hexadecimal digits: the name of their cache file.
    static std::string ContentHash(const platform::Bytes& data);

    // Players whose load succeeded and that are not closed; none until the first.
    static const std::optional<std::vector<NativeVideoPlayer*>>& openPlayers() { return openPlayers_; }

    // Tests: forget the choice (and the volume, the open list); or choose `factory` without the log lines.
    static void ResetForTests();
    static void UseFactoryForTests(Factory factory);

private:
    void Opened(Action onReady);

    std::shared_ptr<NativeVideoPlayerImpl> impl_;
    platform::Ref<platform::Object> holder_;
    std::shared_ptr<platform::Texture> texture_;
    bool playRequested_ = false;
    bool prepared_ = true;
    Action onReady_;

    static inline Factory implFactory_;
    static inline bool selectionDone_ = false;
    static inline bool haveFactory_ = false;
    static inline std::optional<std::vector<NativeVideoPlayer*>> openPlayers_;
};

// Calls its player's Update once every frame, from the player's "VideoPlayer" holder object.
class VideoPlayerTicker : public platform::Behaviour {
public:
    explicit VideoPlayerTicker(NativeVideoPlayer* player) : player_(player) {}

protected:
    void Update() override;

private:
    NativeVideoPlayer* player_;
};

// Holds a closed back end for a few frames: on the fourth frame it sees it closes it and ends the holder
// object it sits on. Whoever ends the object sooner closes the back end then.
class DeferredVideoRelease : public platform::Behaviour {
public:
    explicit DeferredVideoRelease(std::shared_ptr<NativeVideoPlayerImpl> impl) : impl_(std::move(impl)) {}

    int counter() const { return counter_; }
    bool holding() const { return impl_ != nullptr; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    std::shared_ptr<NativeVideoPlayerImpl> impl_;
    int counter_ = 3;
};

}  // namespace player
