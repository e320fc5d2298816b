/*
 * Starts a track on a Spine node each time this node goes from hidden to shown. Attaching the node
 * shows it, so the first start belongs to creation, and the target must already be in the object's
 * tree by then. The target is looked up again by id at each start, from the root taken at
 * construction.
 */
#include "scene/nodes/AnimationNode.h"

#include "scene/nodes/SpineNodeInstance.h"
#include "util/Error.h"

namespace player {

PLAYER_DEFINE_RECORD(AnimationNode::Description, PLAYER_SCENE_RECORD("AnimationNode+Description"), NodeDescription) {
    using D = AnimationNode::Description;
    r.field("targetID", &D::targetID)
        .field("animation", &D::animation)
        .field("track", &D::track)
        .field("weight", &D::weight)
        .field("speed", &D::speed)
        .field("mix", &D::mix)
        .field("loop", &D::loop);
}

std::shared_ptr<SceneNode> AnimationNode::CreateNode(ResourceLookup&, const std::shared_ptr<NodeDescription>& description,
                                                     const std::shared_ptr<TransformNodeInstance>& parent) {
    auto d = std::dynamic_pointer_cast<Description>(description);
    if (!d) throw Error("AnimationNode: the description is not an animation node");
    // The instance's constructor calls parent->Root() without a check, so a null parent has to
    // stop here.
    if (!parent) throw Error("AnimationNode: no parent node");
    return MakeNode<AnimationNodeInstance>(parent, std::move(d));
}

AnimationNodeInstance::AnimationNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                             std::shared_ptr<AnimationNode::Description> d)
    : SceneNode(d->id), description(std::move(d)), topNode(parent->Root()) {}

void AnimationNodeInstance::SetVisible(bool visible) {
    // Showing a shown node does nothing: the calls true, true, false, true start the track twice.
    if (visible == shown) return;
    shown = visible;
    if (!visible) return;
    auto top = topNode.lock();
    if (!top) return;
    if (auto spine = std::dynamic_pointer_cast<SpineNodeInstance>(top->FindNode(description->targetID)))
        spine->PlayTrack(description->animation, description->track, description->weight, description->speed,
                         description->mix, description->loop);
}

}  // namespace player
