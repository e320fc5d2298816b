#pragma once

#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/video/VideoPlayer.h"
#include "scene/nodes/NativeVideoPlayerImpl.h"

namespace player {

// The back end over the engine's own video player (platform::VideoPlayer): a "VideoPlayer" object carries
// the player and a VideoPrepareWaiter, whose callback takes the player's texture and marks the video ready.
// The engine's player is handed only names ending in ".mp4": any other local file is first copied into the
// temporary cache under its digest followed by ".mp4" (a second load of the same content reuses the copy).
// Memory is never loaded directly (the facade writes such bytes to its own cache file).
//
// After a preparation error the waiter still reports ready, without a texture: the facade then runs its
// caller's callback once and keeps asking for a texture that does not come (the video stays blank).
class NativeVideoPlayer_Vantor : public NativeVideoPlayerImpl {
public:
    NativeVideoPlayer_Vantor() = default;
    ~NativeVideoPlayer_Vantor() override;

    std::shared_ptr<platform::Texture> GetTexture() override { return texture_; }
    bool LoadFile(const std::string& path, bool loop) override;
    // Only for an address whose last segment ends exactly in ".mp4" (a query string after it fails).
    bool LoadUrl(const std::string& url, bool loop) override;
    bool LoadData(const platform::Bytes& data, bool loop) override;
    bool IsReady() override { return ready_; }
    // The player's direct sound, track 0.
    void SetVolume(float volume) override;
    void Play() override;
    void Pause() override;
    // Pauses and goes back to the start.
    void Stop() override;
    void Update() override {}
    void Close() override;
    const char* TypeName() const override { return "NativeVideoPlayer_Vantor"; }

    platform::VideoPlayer* player() const { return player_.get(); }
    platform::Object* holder() const { return holder_.get(); }

    // The text from the last dot of the last path segment ("" without one).
    static std::string Extension(const std::string& path);

private:
    bool Load(const std::string& url, bool loop);

    bool ready_ = true;
    platform::Ref<platform::Object> holder_;
    platform::Ref<platform::VideoPlayer> player_;
    std::shared_ptr<platform::Texture> texture_;
};

}  // namespace player
