#include "platform/spine/Slot.h"

#include "platform/spine/Skeleton.h"

namespace platform::spine {

Slot::Slot(const SlotData& data, Bone& bone, Skeleton& skeleton) : data_(data), bone_(bone), skeleton_(skeleton) {
    SetToSetupPose();
}

void Slot::SetAttachment(Attachment* attachment) {
    if (attachment == attachment_) return;
    auto* to = dynamic_cast<VertexAttachment*>(attachment);
    auto* from = dynamic_cast<VertexAttachment*>(attachment_);
    // A deform belongs to the keys that made it: a mesh moved by other keys starts from its setup shape.
    if (!to || !from || to->timelineAttachment != from->timelineAttachment) deform.clear();
    attachment_ = attachment;
    sequenceIndex = -1;
}

void Slot::SetToSetupPose() {
    color = data_.color;
    darkColor = data_.darkColor.value_or(Color::Black());
    attachment_ = nullptr;
    sequenceIndex = -1;
    deform.clear();
    if (data_.attachmentName) SetAttachment(skeleton_.GetAttachment(data_.index, *data_.attachmentName));
}

}  // namespace platform::spine
