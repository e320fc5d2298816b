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
    // Two-colour tint: what the texture's black turns into (only with the data's dark colour).
    Color darkColor = Color::Black();
    bool hasDarkColor() const { return data_.darkColor.has_value(); }
    // Vertex positions or offsets for the attachment shown (see DeformTimeline); empty: as set up.
    std::vector<float> deform;
    // The sequence frame shown (see SequenceTimeline); -1: the sequence's setup frame.
    int sequenceIndex = -1;
    // Which apply of the animation state last keyed the attachment (see AnimationState::Apply).
    int attachmentState = 0;

    Attachment* attachment() const { return attachment_; }
    // Changing to an attachment that does not take the same deform keys drops the deform; any change goes
    // back to the setup frame of a sequence.
    void SetAttachment(Attachment* attachment);
    void SetToSetupPose();

private:
    const SlotData& data_;
    Bone& bone_;
    Skeleton& skeleton_;
    Attachment* attachment_ = nullptr;
};

}  // namespace platform::spine
