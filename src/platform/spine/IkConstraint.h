#pragma once

#include <vector>

#include "platform/spine/ConstraintData.h"

namespace platform::spine {

class Bone;
class Skeleton;

// Turns one bone, or a parent and its child, toward the target bone's origin; animations change its mix,
// softness, bend direction, compress and stretch.
//
// One bone: its x axis points at the target. Two bones: the chain's tip (the child's origin plus its
// length along its x axis) reaches the target, the elbow bending the way bendDirection says; past full
// reach the chain points straight at it. Softness s slows the straightening over the last s of reach:
// the chain reaches a target at distance d as if it were at reach − s + x − x²/4s (x = d − reach + s),
// so it straightens fully only at reach + s. The mix blends each bone's applied rotation from its own
// toward the solved one (0 no effect, 1 solved), the shortest way round.
class IkConstraint {
public:
    IkConstraint(const IkConstraintData& data, Skeleton& skeleton);

    const IkConstraintData& data() const { return data_; }
    std::vector<Bone*> bones;
    Bone* target = nullptr;
    float mix = 1, softness = 0;
    int bendDirection = 1;
    bool compress = false, stretch = false;
    bool active = true;

    void SetToSetupPose();
    void Update();

    static void Apply(Bone& bone, float targetX, float targetY, bool compress, bool stretch, bool uniform, float alpha);
    static void Apply(Bone& parent, Bone& child, float targetX, float targetY, int bendDirection, bool stretch,
                      float softness, float alpha);

private:
    const IkConstraintData& data_;
};

}  // namespace platform::spine
