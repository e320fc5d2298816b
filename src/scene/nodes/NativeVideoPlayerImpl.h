#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Texture.h"
#include "platform/services/Files.h"

namespace player {

// One back end of the native video player: what actually opens, decodes and shows a video. The facade
// (NativeVideoPlayer) makes one per video and drives it from the main thread.
class NativeVideoPlayerImpl {
public:
    virtual ~NativeVideoPlayerImpl() = default;

    // The texture that shows the current frame; none until the video is ready.
    virtual std::shared_ptr<platform::Texture> GetTexture() = 0;
    // Start loading; true when loading has started. LoadUrl and LoadData are false when the back end
    // cannot load that way.
    virtual bool LoadFile(const std::string& path, bool loop) = 0;
    virtual bool LoadUrl(const std::string& url, bool loop) = 0;
    virtual bool LoadData(const platform::Bytes& data, bool loop) = 0;
    // Prepared: a frame texture can be asked for.
    virtual bool IsReady() = 0;
    virtual void SetVolume(float volume) = 0;  // 0 to 1
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void Update() = 0;  // every frame
    virtual void Close() = 0;   // frees everything it holds

    // The name the facade's log lines give it.
    virtual const char* TypeName() const = 0;
};

}  // namespace player
