#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/GraphicsMath.h"
#include "platform/math/Vector.h"
#include "util/OrderedMap.h"

namespace player {

// An object's variables, which pick variants and reach the nodes.
using NodeVariables = OrderedMap<std::string, std::string>;

// Node keys: every id a node is made with, and every description id the scene preloads, is numbered into
// a small int in first-seen order (the first new id gets 0). Nodes remember only their key. -1 for an
// empty id, and for an unknown one when `create` is false (which adds nothing).
int32_t GetNodeKey(const std::string& id, bool create);
// Empties the table; the scene does so when descriptions are set while it has no objects.
void ClearNodeKeys();
size_t NodeKeyCount();

// The base of every live node of the 2D scene. Every operation has a default, so a kind overrides only
// what it does. Nodes are shared: their parent group owns them, and others may watch them through weak
// pointers, which expire once the node has been dropped. Main thread only.
class SceneNode : public std::enable_shared_from_this<SceneNode> {
public:
    // `key` comes from GetNodeKey(id, create = true).
    explicit SceneNode(const std::string& id);
    virtual ~SceneNode();
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    const int32_t key;

    // Places the node's visuals at local depth z (smaller is nearer).
    virtual void SetDepth(float z);
    virtual void SetVisible(bool visible);
    // Tints the node's visuals on that layer, if it has any there (the scene passes the product of the
    // layer's and the object's colours and saturations).
    virtual void SetLayerTint(const std::string& layer, platform::Color color, float saturation);
    // Plays (time < 0) or places (time 0..1) the named animation.
    virtual void Animate(const std::string& animation, float time);
    virtual void SetVariables(const NodeVariables& variables);
    // The world box around the node's visuals; false (and a zero box) when it has none.
    virtual bool GetBounds(platform::Bounds& bounds);
    virtual bool HitTest(platform::Vector2 point);
    // The layers the node and its subtree draw on; none when it draws nothing.
    virtual std::optional<std::vector<std::string>> GetLayers();
    virtual void Update(float dt);
    // Frees the node's visuals. A leaf is not used afterwards; a group empties itself and stays usable.
    virtual void Destroy();

protected:
    friend struct NodeAttachment;
    // Runs once the node is in its parent's child list (MakeNode), for kinds that show themselves then.
    virtual void OnAttached() {}
};

struct NodeAttachment {
    static void Attached(SceneNode& node) { node.OnAttached(); }
};

}  // namespace player
