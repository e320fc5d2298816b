#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector.h"
#include "scene/SceneNode.h"
#include "util/OrderedMap.h"

namespace player {

class TransformNodeInstance;

// Makes a node and hangs it under its parent, as constructing a node does in the scene's contract. Every
// node class takes its parent group (or none) as its first constructor argument; make nodes only this way.
template <class T, class... Args>
std::shared_ptr<T> MakeNode(const std::shared_ptr<TransformNodeInstance>& parent, Args&&... args);

// The group node: an ordered list of child nodes with a common local position, rotation, uniform scale,
// horizontal flip and visibility, which it forwards the scene's calls to. It is the base of every group
// (the camera node, objects' root nodes, anchors, sequences, the groups of variants).
//
// Drawable nodes do not draw under the group itself but under its layer object for their layer
// (GetOrAdd): one engine object per layer name, parented under the parent group's layer object for the same
// name, so each layer has its own chain of objects mirroring the groups, rooted at the camera node. The
// group owns its children and its layer objects; a child keeps a weak reference to its parent.
class TransformNodeInstance : public SceneNode {
public:
    TransformNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent, const std::string& id);
    ~TransformNodeInstance() override;

    // ---- SceneNode ----
    void SetDepth(float z) override;
    // Shows or hides every layer object; the children follow through the engine hierarchy.
    void SetVisible(bool visible) override;
    void SetLayerTint(const std::string& layer, platform::Color color, float saturation) override;
    void Animate(const std::string& animation, float time) override;
    void SetVariables(const NodeVariables& variables) override;
    bool GetBounds(platform::Bounds& bounds) override;
    bool HitTest(platform::Vector2 point) override;
    std::optional<std::vector<std::string>> GetLayers() override;
    // A hidden group does not step its subtree.
    void Update(float dt) override;
    // Hides itself, destroys every child and empties the list, destroys every layer object. Stays usable.
    void Destroy() override;

    // ---- the group's own virtual operations ----
    // Position x and y 0 (z kept), rotation 0, scale 1, not flipped; each applied.
    virtual void ResetTransform();
    // Takes the first occurrence out of the child list without destroying it.
    virtual void RemoveChild(const SceneNode* node);
    // The layer object for `layer`, made on first use under the parent's one (none when the name is
    // empty or the parent gives none), active while the group is visible, with the group's transform.
    virtual platform::Object* GetOrAdd(const std::string& layer);
    virtual void AddChild(const std::shared_ptr<SceneNode>& node);

    // ---- lookups ----
    // The first node of this subtree (this group first, then depth first in child order, descending only
    // into groups) whose key is the id's; none for an id without a key. Adds no key.
    std::shared_ptr<SceneNode> FindNode(const std::string& id);
    // The first direct child with the id's key.
    std::shared_ptr<SceneNode> FindChild(const std::string& id) const;
    // The ancestor just below the top node: an object's root node, for nodes inside an object.
    std::shared_ptr<TransformNodeInstance> Root();
    std::shared_ptr<TransformNodeInstance> parent() const { return parent_.lock(); }
    // The live child list (empty when there is none yet).
    const std::vector<std::shared_ptr<SceneNode>>& Children() const;
    bool HasChildList() const { return children_.has_value(); }
    // The existing layer object, never made here.
    platform::Object* FindLayerObject(const std::string& layer) const;
    const OrderedMap<std::string, platform::Ref<platform::Object>>& layerObjects() const { return layerObjects_; }
    // Keeps the children whose key is in `keys` (and prunes kept groups the same way), walking from the
    // last child to the first; destroys and drops the others.
    void KeepOnly(const std::set<int32_t>& keys);

    // ---- transform ----
    void SetX(float x);
    void SetY(float y);
    void SetPosition(float x, float y);
    void SetScale(float scale);
    void SetFlip(bool flipped);
    void SetRotation(float degrees);
    float GetX() const { return position_.x; }
    float GetY() const { return position_.y; }
    float GetZ() const { return position_.z; }
    float GetDepth() const { return position_.z; }
    platform::Vector2 GetPosition() const { return position_.xy(); }
    float GetRotation() const { return rotation_.z; }
    float GetScale() const { return scale_.y; }
    bool flipped() const { return flipped_; }
    bool IsVisible() const { return visible_; }
    platform::Vector3 position() const { return position_; }
    platform::Vector3 scaleVector() const { return scale_; }

protected:
    // Writes the position to every layer object.
    virtual void ApplyPosition();
    // Recomputes the scale vector (x negated when flipped, z 1) and writes it to every layer object.
    virtual void ApplyScale();

    platform::Vector3 position_;
    platform::Vector3 rotation_;
    platform::Vector3 scale_{1, 1, 1};
    bool flipped_ = false;
    bool visible_ = true;
    std::weak_ptr<TransformNodeInstance> parent_;
    OrderedMap<std::string, platform::Ref<platform::Object>> layerObjects_;
    std::optional<std::vector<std::shared_ptr<SceneNode>>> children_;

private:
    std::shared_ptr<SceneNode> FindFrom(int32_t key);
};

template <class T, class... Args>
std::shared_ptr<T> MakeNode(const std::shared_ptr<TransformNodeInstance>& parent, Args&&... args) {
    static_assert(std::is_base_of_v<SceneNode, T>, "MakeNode makes scene nodes");
    auto node = std::make_shared<T>(parent, std::forward<Args>(args)...);
    if (parent) parent->AddChild(node);
    NodeAttachment::Attached(*node);
    return node;
}

}  // namespace player
