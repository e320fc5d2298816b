#pragma once

#include <string>

#include "platform/math/Vector.h"

namespace player {

// What an anchor on a skeleton's bone (DragonbonesAnchorNode) asks of the DragonBones skeleton node it
// follows: the layer the skeleton draws on and where one of its bones is. The DragonBones node instance
// implements it beside SceneNode; the anchor finds it by description id in its object's tree.
class IDragonbonesBoneSource {
public:
    virtual ~IDragonbonesBoneSource() = default;
    // The skeleton's layer name; empty when it has none.
    virtual std::string GetSkeletonLayer() = 0;
    // The bone's position in world space; (0, 0) when the skeleton has no bone of that name.
    virtual platform::Vector2 GetBonePosition(const std::string& bone) = 0;
};

}  // namespace player
