#pragma once

#include <memory>
#include <string>

#include "scene/TransformNodeInstance.h"

namespace player {

// The root node of an object's tree, "Object<id>" under the camera node. Object transitions add their own
// factors on top of the placement: a scale (flips) and an offset (pops).
class ObjectRootNode : public TransformNodeInstance {
public:
    ObjectRootNode(const std::shared_ptr<TransformNodeInstance>& parent, const std::string& id);

    platform::Vector2 transitionScale{1, 1};
    platform::Vector3 transitionOffset;

    void SetTransitionOffset(float x, float y);
    void SetTransitionScale(float x, float y);
    // The base reset, then the transition values back to rest without applying them: they take effect at
    // the next position or scale change.
    void ResetTransform() override;

protected:
    void ApplyPosition() override;
    void ApplyScale() override;
};

}  // namespace player
