#pragma once

#include <vector>

#include "platform/math/GraphicsMath.h"
#include "platform/spine/SkeletonData.h"

namespace platform::spine {

class Bone;
class Skeleton;

// A slot of a posed skeleton: the attachment it shows, its colour and the deform of a mesh attachment.
class Slot {
public:
    Slot(const SlotData& data, Bone& bone, Skeleton& skeleton);

    const SlotData& data() const { return data_; }
    Bone& bone() const { return bone_; }

    Color color = Color::White();
    // Vertex positions or offsets for the mesh shown (see DeformTimeline); empty: the mesh as set up.
    std::vector<float> deform;
    // Which apply of the animation state last keyed the attachment (see AnimationState::Apply).
    int attachmentState = 0;

    Attachment* attachment() const { return attachment_; }
    // Changing to a mesh that does not take the same deform keys drops the deform.
    void SetAttachment(Attachment* attachment);
    void SetToSetupPose();

private:
    const SlotData& data_;
    Bone& bone_;
    Skeleton& skeleton_;
    Attachment* attachment_ = nullptr;
};

}  // namespace platform::spine
