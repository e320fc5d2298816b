#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Shader.h"
#include "platform/spine/SkeletonData.h"
#include "storage/resources/TypedResource.h"

namespace player {

// Loads a Spine character for the resource set: from the paths [skeleton file, atlas file] it reads both
// texts through the current resource provider, loads every page image the atlas names (lines ending in
// ".png", beside the atlas file) with the texture loader, then has the Spine runtime build the atlas, with
// one material per page made from a template of `shader`, and the skeleton data.
//
// Every failure (a path missing, a text missing or empty, the runtime refusing the atlas or the skeleton)
// completes with no result and is logged as an error naming the skeleton file and why; a page image that
// cannot be had is replaced by a blank 2 × 2 texture, so one missing page does not lose the character. The page requests are in flight together
// and may answer in any order; the build starts with the last answer.
class SpineSkeletonLoader : public TypedResource<platform::spine::SkeletonData> {
public:
    using LoadedCallback = std::function<void(std::shared_ptr<platform::spine::SkeletonData>)>;

    // The shader of every page material; the Spine node kind sets it before any load runs.
    static std::shared_ptr<platform::Shader> shader;

    // The chain itself: reports the skeleton data, or none, exactly once.
    static void Load(const std::vector<std::string>& paths, LoadedCallback onLoaded);
    // Where the atlas's page images are: every line that ends in ".png" (tested before trimming), trimmed
    // and joined to the atlas file's folder.
    static std::vector<std::string> PagePaths(const std::string& atlasPath, const std::string& atlasText);

    void Load(const std::vector<std::string>& paths, std::function<void()> onComplete) override;
    // Destroys the page textures it made and drops the page materials; nothing when nothing was loaded.
    void Release() override;
};

}  // namespace player
