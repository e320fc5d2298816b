/*
 * Applies a skin as a side effect of becoming visible. CreateNode makes the instance, OnAttached
 * shows it, and SetVisible looks up the Spine node by id from the object's root and calls its
 * SetSkin. The target is looked up at each showing and not stored, so a rebuilt Spine node is
 * found again.
 */
#include "scene/nodes/SpineSkinNode.h"

#include "scene/nodes/SpineNodeInstance.h"
#include "util/Error.h"

namespace player {

PLAYER_DEFINE_RECORD(SpineSkinNode::Description, PLAYER_SCENE_RECORD("SpineSkinNode+Description"), NodeDescription) {
    using D = SpineSkinNode::Description;
    r.field("spineID", &D::spineID).field("skin", &D::skin);
}

std::shared_ptr<SceneNode> SpineSkinNode::CreateNode(ResourceLookup&, const std::shared_ptr<NodeDescription>& description,
                                                     const std::shared_ptr<TransformNodeInstance>& parent) {
    auto d = std::dynamic_pointer_cast<Description>(description);
    if (!d) throw Error("SpineSkinNode: the description is not a Spine skin node");
    if (!parent) throw Error("SpineSkinNode: no parent node");
    return MakeNode<SpineSkinNodeInstance>(parent, std::move(d));
}

// The base class reads the id before `d` is moved into the member. The parent is used unchecked
// here; CreateNode has already refused a null one.
SpineSkinNodeInstance::SpineSkinNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                             std::shared_ptr<SpineSkinNode::Description> d)
    : SceneNode(d->id), description(std::move(d)), root(parent->Root()) {}

void SpineSkinNodeInstance::SetVisible(bool shown) {
    // Showing a node that is already shown does not apply the skin again.
    if (shown == visible) return;
    visible = shown;
    if (!shown) return;
    auto top = root.lock();
    if (!top || !description->spineID) return;
    // An id that belongs to another kind of node is ignored. An absent skin is passed on as an
    // empty name.
    if (auto spine = std::dynamic_pointer_cast<SpineNodeInstance>(top->FindNode(*description->spineID)))
        spine->SetSkin(description->skin.value_or(""));
}

}  // namespace player
