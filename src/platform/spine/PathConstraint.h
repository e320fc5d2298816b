#pragma once

#include <vector>

#include "platform/spine/ConstraintData.h"

namespace platform::spine {

class Bone;
class PathAttachment;
class Skeleton;
class Slot;

// Places bones along the path attachment its target slot shows; animations change the position, the
// spacing and the mixes.
//
// The first bone sits at `position` along the path (a distance, or with the percent mode that part of the
// path's length); each next bone one space further, and one more space past the last marks where the last
// bone points in the chain modes. A space is the bone's own length plus the spacing (length mode), the
// spacing itself (fixed), that part of the path's length (percent), or the spacing as a part of the path's
// length shared among the bones in proportion to their lengths (proportional). Distances are measured
// along the curve (constant speed) or, without constant speed, over the curves' setup lengths with each
// curve's parameter taken in proportion. A closed path wraps round; an open one runs on straight past its
// ends. Bones turn to the path's tangent, or toward the next bone's place (chain), scaling their length to
// reach it (chain scale); the mixes move them part way.
class PathConstraint {
public:
    PathConstraint(const PathConstraintData& data, Skeleton& skeleton);

    const PathConstraintData& data() const { return data_; }
    std::vector<Bone*> bones;
    Slot* target = nullptr;
    float position = 0, spacing = 0, mixRotate = 1, mixX = 1, mixY = 1;
    bool active = true;

    void SetToSetupPose();
    void Update(const Skeleton& skeleton);

    // Samples per curve for measuring lengths along it.
    static constexpr int kSamples = 32;

private:
    struct Place {
        float x, y, tangent;  // tangent in radians
    };
    // Where the path is at the first bone's position and `count` − 1 spaces on from it, in order; none
    // when the path has no length.
    void PlacesAlong(const Skeleton& skeleton, const PathAttachment& path, size_t count, bool partOfLength,
                     std::vector<Place>& out);

    const PathConstraintData& data_;
    std::vector<float> world_, spaces_, lengths_, curveLengths_, samples_;
    std::vector<Place> places_;
};

}  // namespace platform::spine
