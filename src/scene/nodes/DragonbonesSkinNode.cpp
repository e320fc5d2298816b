/*
 * Puts another resource's skin on a DragonBones node of the same object. Preloading and creation
 * build the same path list, which is how the created node finds the data loaded for it. The node
 * holds that data and a weak link to the top of the tree, and on each change from hidden to shown
 * it looks up its target and calls ApplySkin.
 */
#include "scene/nodes/DragonbonesSkinNode.h"

#include "scene/nodes/DragonBonesLoader.h"
#include "scene/nodes/DragonbonesNodeInstance.h"
#include "storage/resources/ResourceLookup.h"
#include "storage/resources/ResourceRequests.h"

namespace player {

PLAYER_DEFINE_RECORD(DragonbonesSkinNode::Description, PLAYER_SCENE_RECORD("DragonbonesSkinNode+Description"), NodeDescription) {
    using D = DragonbonesSkinNode::Description;
    r.field("dragonbonesID", &D::dragonbonesID).field("path", &D::path).field("atlasPaths", &D::atlasPaths);
}

namespace {

// The skeleton path is always first, empty if absent, so the atlases start at index 1: path a with
// atlases b and c gives a, b, c.
std::vector<std::string> SkinPaths(const DragonbonesSkinNode::Description& d) {
    std::vector<std::string> paths{d.path.value_or(std::string())};
    if (d.atlasPaths) paths.insert(paths.end(), d.atlasPaths->begin(), d.atlasPaths->end());
    return paths;
}

}  // namespace

void DragonbonesSkinNode::PreloadNode(ResourceRequests& preloader, const std::shared_ptr<NodeDescription>& description) {
    if (auto* d = dynamic_cast<Description*>(description.get())) preloader.Add<DragonBonesLoader>(SkinPaths(*d));
}

std::shared_ptr<SceneNode> DragonbonesSkinNode::CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                                           const std::shared_ptr<TransformNodeInstance>& parent) {
    auto d = std::dynamic_pointer_cast<Description>(description);
    if (!d) return nullptr;
    auto data = resources.Get<DragonbonesNode::DragonBonesData>(SkinPaths(*d));
    if (!data) return nullptr;
    return MakeNode<DragonbonesSkinNodeInstance>(parent, d, data);
}

// The base class is initialised before the members, so d->id is read before d is moved from.
DragonbonesSkinNodeInstance::DragonbonesSkinNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                                         std::shared_ptr<DragonbonesSkinNode::Description> d,
                                                         std::shared_ptr<DragonbonesNode::DragonBonesData> data)
    : SceneNode(d->id), description(std::move(d)), skinData(std::move(data)), topNode(parent ? parent->Root() : nullptr) {}

void DragonbonesSkinNodeInstance::SetVisible(bool shown) {
    // A repeated show does not apply the skin again; hiding and showing does. The state changes
    // even when no target is found.
    if (shown == visible) return;
    visible = shown;
    if (!visible) return;
    if (auto target = GetTarget()) target->ApplySkin(skinData);
}

std::shared_ptr<DragonbonesNodeInstance> DragonbonesSkinNodeInstance::GetTarget() {
    auto top = topNode.lock();
    if (!top || !description->dragonbonesID) return nullptr;
    // An id that belongs to a node of another kind gives null, like an unknown one.
    return std::dynamic_pointer_cast<DragonbonesNodeInstance>(top->FindNode(*description->dragonbonesID));
}

}  // namespace player
