/*
 * Numbers node ids through one shared table and gives the base node its do-nothing defaults. The
 * constructor registers its id, so a later lookup with create = false can find it without adding
 * anything.
 */
#include "scene/SceneNode.h"

#include <unordered_map>

namespace player {

namespace {

std::unordered_map<std::string, int32_t>& KeyTable() {
    static std::unordered_map<std::string, int32_t> table;
    return table;
}

}  // namespace

int32_t GetNodeKey(const std::string& id, bool create) {
    if (id.empty()) return -1;
    auto& table = KeyTable();
    auto found = table.find(id);
    if (found != table.end()) return found->second;
    if (!create) return -1;
    // The size before the insert is the next free number: with two ids stored, the third gets 2.
    // This works because entries are never removed singly.
    auto key = static_cast<int32_t>(table.size());
    table.emplace(id, key);
    return key;
}

// Numbering restarts at 0, so a node that outlives this call may share its key with an unrelated
// new id.
void ClearNodeKeys() { KeyTable().clear(); }

size_t NodeKeyCount() { return KeyTable().size(); }

SceneNode::SceneNode(const std::string& id) : key(GetNodeKey(id, true)) {}
SceneNode::~SceneNode() = default;

void SceneNode::SetDepth(float) {}
void SceneNode::SetVisible(bool) {}
void SceneNode::SetLayerTint(const std::string&, platform::Color, float) {}
void SceneNode::Animate(const std::string&, float) {}
void SceneNode::SetVariables(const NodeVariables&) {}

bool SceneNode::GetBounds(platform::Bounds& bounds) {
    bounds = {};
    return false;
}

bool SceneNode::HitTest(platform::Vector2) { return false; }
std::optional<std::vector<std::string>> SceneNode::GetLayers() { return std::nullopt; }
void SceneNode::Update(float) {}
void SceneNode::Destroy() {}

}  // namespace player
