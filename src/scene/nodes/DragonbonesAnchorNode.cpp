/*
 * Ties an anchor to one bone of a skeleton node that is found by id under the same root. Both
 * anchor queries go through GetDragonbonesNode, which keeps a weak reference and searches again
 * whenever that no longer yields a bone source. Construction looks nothing up, so the anchor may
 * be built before its skeleton. The node kind at the end turns a description into such an anchor
 * and gives it the description's scale.
 */
#include "scene/nodes/DragonbonesAnchorNode.h"

namespace player {

DragonbonesAnchorNodeInstance::DragonbonesAnchorNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                                             const std::string& id, std::string dragonbones,
                                                             std::string bone)
    : AnchorNodeInstance(parent, id), dragonbonesID(std::move(dragonbones)), boneName(std::move(bone)) {}

IDragonbonesBoneSource* DragonbonesAnchorNodeInstance::GetDragonbonesNode() {
    if (auto held = skeleton_.lock())
        if (auto* source = dynamic_cast<IDragonbonesBoneSource*>(held.get())) return source;
    // Reached when nothing is held yet, or the held node has expired or is no bone source. A
    // search that fails is not remembered, so the next call searches again.
    skeleton_.reset();
    std::shared_ptr<SceneNode> found = Root()->FindNode(dragonbonesID);
    auto* source = dynamic_cast<IDragonbonesBoneSource*>(found.get());
    if (source) skeleton_ = found;
    return source;
}

std::string DragonbonesAnchorNodeInstance::GetAnchorLayer() {
    IDragonbonesBoneSource* skeleton = GetDragonbonesNode();
    return skeleton ? skeleton->GetSkeletonLayer() : std::string();
}

platform::Vector2 DragonbonesAnchorNodeInstance::GetAnchorPoint() {
    IDragonbonesBoneSource* skeleton = GetDragonbonesNode();
    // Without a skeleton the point is (0, 0), just as GetAnchorLayer then answers with an empty
    // name.
    return skeleton ? skeleton->GetBonePosition(boneName) : platform::Vector2{0, 0};
}

PLAYER_DEFINE_RECORD(DragonbonesAnchorNode::Description, PLAYER_SCENE_RECORD("DragonbonesAnchorNode+Description"),
                     NodeDescription) {
    r.field("dragonbonesID", &DragonbonesAnchorNode::Description::dragonbonesID)
        .field("bone", &DragonbonesAnchorNode::Description::bone)
        .field("scale", &DragonbonesAnchorNode::Description::scale);
}

std::shared_ptr<SceneNode> DragonbonesAnchorNode::CreateNode(ResourceLookup&, const std::shared_ptr<NodeDescription>& description,
                                                             const std::shared_ptr<TransformNodeInstance>& parent) {
    auto* d = dynamic_cast<Description*>(description.get());
    if (!d) return nullptr;
    auto anchor = MakeNode<DragonbonesAnchorNodeInstance>(parent, d->id, d->dragonbonesID, d->bone);
    anchor->SetScale(d->scale);
    return anchor;
}

}  // namespace player
