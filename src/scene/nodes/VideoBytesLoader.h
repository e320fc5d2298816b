#pragma once

#include <functional>
#include <string>
#include <vector>

#include "scene/nodes/VideoSource.h"
#include "storage/resources/TypedResource.h"

namespace player {

// Loads a video resource's bytes through the current file provider (the first name only). A failed load
// leaves the result empty; the completion runs in every case.
class VideoBytesLoader : public TypedResource<VideoSource> {
public:
    void Load(const std::vector<std::string>& paths, std::function<void()> onComplete) override;
    void Release() override {}

protected:
    void LoadBytes(const std::string& name, std::function<void()> onComplete);
};

// Loads a video resource as a place to open when the file provider can name one, else as its bytes.
class VideoFileLoader : public VideoBytesLoader {
public:
    void Load(const std::vector<std::string>& paths, std::function<void()> onComplete) override;
};

}  // namespace player
