#pragma once

#include "storage/resources/AudioClipLoader.h"

namespace player {

// The loader of music and ambience: its clips decode their source while they play, from the local file
// when the provider names one, else from the bytes in memory; only a download is decoded whole.
class StreamingAudioClipLoader : public AudioClipLoader {
public:
    void Load(const std::vector<std::string>& paths, std::function<void()> onComplete) override;
};

}  // namespace player
