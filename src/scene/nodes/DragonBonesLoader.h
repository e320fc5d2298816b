#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scene/nodes/DragonbonesNode.h"
#include "storage/resources/TypedResource.h"

namespace player {

// Loads a DragonBones resource for a resource set: the skeleton JSON (paths[0]), its atlas JSON files (the
// further paths, or one named after the skeleton: "hero_ske.json" gives "hero_tex.json") and each atlas's
// texture. Parsed JSON is kept in the node kind's caches across resource sets, for as long as the file
// provider stays the same. Failures give no data (a skeleton that cannot be had) or leave an atlas out (an
// atlas that cannot be had); a texture that cannot be had is replaced by a blank one.
class DragonBonesLoader : public TypedResource<DragonbonesNode::DragonBonesData> {
public:
    using Data = DragonbonesNode::DragonBonesData;
    using Json = DragonbonesNode::Json;
    using ResultCallback = std::function<void(std::shared_ptr<Data> data)>;

    // Calls `onResult` exactly once, with the data or none, at once when everything is at hand or later.
    static void Load(const std::vector<std::string>& paths, ResultCallback onResult);

    // A JSON object, or none: for absent or empty text, and for text that does not parse or is no object
    // (logged as "JSON parse exception " and the reason). Nesting deeper than 128 levels does not parse.
    static std::shared_ptr<const Json> ParseJson(const std::optional<std::string>& text);

    // The texture an atlas names, found as the runtime finds it beside the atlas file.
    static std::string TextureNameBesideAtlas(const std::string& atlasName, const std::string& imagePath);

    void Load(const std::vector<std::string>& paths, std::function<void()> onComplete) override;
    // Releases the textures; the parsed JSON stays in the caches.
    void Release() override;
};

}  // namespace player
