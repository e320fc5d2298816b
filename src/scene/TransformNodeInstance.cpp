/*
 * Keeps a group's transform and visibility, mirrors them onto one engine object per layer, and
 * passes most other operations on to the children. The members hold the state and the layer
 * objects only copy it: setters store a value and push it to the objects that exist, and objects
 * made later start from the stored values. GetOrAdd makes those objects on demand, parent first,
 * so the groups' hierarchy is repeated for each layer in use.
 */
#include "scene/TransformNodeInstance.h"

#include <algorithm>

namespace player {

TransformNodeInstance::TransformNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent,
                                             const std::string& id)
    : SceneNode(id), parent_(parent) {}

TransformNodeInstance::~TransformNodeInstance() {
    // A group dropped without Destroy leaves no engine objects behind.
    for (auto& [layer, object] : layerObjects_) platform::Destroy(object);
}

const std::vector<std::shared_ptr<SceneNode>>& TransformNodeInstance::Children() const {
    // A group that never had a child has no list, so a shared empty one backs the returned
    // reference.
    static const std::vector<std::shared_ptr<SceneNode>> none;
    return children_ ? *children_ : none;
}

// Forwarding walks the live list by index and holds each child while it is called, so a child that ends
// its own life during the call is not freed under it.
#define FOR_EACH_CHILD(child)                                                \
    if (children_)                                                           \
        for (size_t i_ = 0; i_ < children_->size(); ++i_)                    \
            if (std::shared_ptr<SceneNode> child = (*children_)[i_]; child)

void TransformNodeInstance::SetDepth(float z) {
    position_.z = z;
    ApplyPosition();
}

// Children are not told; only this group's own layer objects are switched. The flag is also what
// Update and newly made objects go by.
void TransformNodeInstance::SetVisible(bool visible) {
    visible_ = visible;
    for (auto& [layer, object] : layerObjects_)
        if (auto* o = object.get()) o->SetActive(visible);
}

void TransformNodeInstance::SetLayerTint(const std::string& layer, platform::Color color, float saturation) {
    FOR_EACH_CHILD(child) child->SetLayerTint(layer, color, saturation);
}

void TransformNodeInstance::Animate(const std::string& animation, float time) {
    FOR_EACH_CHILD(child) child->Animate(animation, time);
}

void TransformNodeInstance::SetVariables(const NodeVariables& variables) {
    FOR_EACH_CHILD(child) child->SetVariables(variables);
}

bool TransformNodeInstance::GetBounds(platform::Bounds& bounds) {
    bounds = {};
    bool any = false;
    platform::Vector3 lo, hi;
    FOR_EACH_CHILD(child) {
        platform::Bounds b;
        if (!child->GetBounds(b)) continue;
        platform::Vector3 bl = b.min(), bh = b.max();
        // The first child with bounds sets both corners, since starting from a zero box would
        // stretch the result to the origin. Boxes spanning x 2 to 4 and 3 to 7 join to 2 to 7.
        if (!any) {
            lo = bl, hi = bh;
            any = true;
        } else {
            lo = {std::min(lo.x, bl.x), std::min(lo.y, bl.y), std::min(lo.z, bl.z)};
            hi = {std::max(hi.x, bh.x), std::max(hi.y, bh.y), std::max(hi.z, bh.z)};
        }
    }
    if (any) bounds = platform::Bounds::FromMinMax(lo, hi);
    return any;
}

bool TransformNodeInstance::HitTest(platform::Vector2 point) {
    FOR_EACH_CHILD(child) if (child->HitTest(point)) return true;
    return false;
}

std::optional<std::vector<std::string>> TransformNodeInstance::GetLayers() {
    std::optional<std::vector<std::string>> layers;
    FOR_EACH_CHILD(child) {
        auto own = child->GetLayers();
        if (!own) continue;
        // Made only once a child reports layers, so a group whose children all report none returns
        // none as well.
        if (!layers) layers.emplace();
        // Each name is kept once, in first-seen order: children on a, b and b, c give a, b, c.
        for (auto& name : *own)
            if (std::find(layers->begin(), layers->end(), name) == layers->end()) layers->push_back(name);
    }
    return layers;
}

void TransformNodeInstance::Update(float dt) {
    // A hidden group holds its whole subtree still, and the skipped time is not handed on later.
    if (!visible_) return;
    FOR_EACH_CHILD(child) child->Update(dt);
}

void TransformNodeInstance::Destroy() {
    // This leaves visible_ false, so layer objects made after a Destroy start inactive until the
    // group is shown again.
    SetVisible(false);
    if (children_) {
        // The list is taken first, so a child that reaches back into this group meets an empty one.
        auto children = std::move(*children_);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        children_->clear();
        for (auto& child : children)
            if (child) child->Destroy();
    }
    for (auto& [layer, object] : layerObjects_) {
        if (auto* o = object.get()) {
            o->SetActive(false);
            platform::Destroy(o);
        }
    }
    layerObjects_.clear();
}

#undef FOR_EACH_CHILD

// Resets placement, rotation, scale and flip but keeps position_.z, so the depth given by SetDepth
// survives.
void TransformNodeInstance::ResetTransform() {
    position_.x = 0;
    position_.y = 0;
    ApplyPosition();
    SetRotation(0);
    scale_.y = 1;
    ApplyScale();
    flipped_ = false;
    ApplyScale();
}

// Unlinks the node without calling Destroy on it; it lives on while someone else holds it.
void TransformNodeInstance::RemoveChild(const SceneNode* node) {
    if (!children_) return;
    auto found = std::find_if(children_->begin(), children_->end(), [node](auto& c) { return c.get() == node; });
    if (found != children_->end()) children_->erase(found);
}

// Climbs to the top before making anything: a new layer asked of a grandchild makes the top
// group's object, then the child's, then its own. An empty layer name gives null, and a null from
// the parent is passed on.
platform::Object* TransformNodeInstance::GetOrAdd(const std::string& layer) {
    if (layer.empty()) return nullptr;
    auto found = layerObjects_.find(layer);
    if (found != layerObjects_.end()) {
        if (auto* o = found->second.get()) return o;
        layerObjects_.erase(layer);  // destroyed from outside: made again
    }
    platform::Object* parentObject = nullptr;
    auto parentNode = parent_.lock();
    if (parentNode) {
        parentObject = parentNode->GetOrAdd(layer);
        if (!parentObject) return nullptr;
    }
    platform::Object* object = platform::Object::Create(layer);
    if (parentObject) {
        object->transform().SetParent(&parentObject->transform(), false);
        // Copied once at creation, so a later change of the parent object's engine layer does not
        // reach this one through here.
        object->SetLayer(parentObject->layer());
    }
    object->SetActive(visible_);
    object->transform().SetLocalPosition(position_);
    object->transform().SetLocalEulerAngles(rotation_);
    object->transform().SetLocalScale(scale_);
    layerObjects_.insert_or_assign(layer, platform::Ref<platform::Object>(object));
    return object;
}

// Only the list changes here; a child group got its parent link in its constructor.
void TransformNodeInstance::AddChild(const std::shared_ptr<SceneNode>& node) {
    if (!children_) children_.emplace();
    children_->push_back(node);
}

// Searches depth first, this node before its children, so the first match in that order wins when
// ids repeat.
std::shared_ptr<SceneNode> TransformNodeInstance::FindFrom(int32_t key) {
    if (this->key == key) return shared_from_this();
    if (!children_) return nullptr;
    for (size_t i = 0; i < children_->size(); ++i) {
        std::shared_ptr<SceneNode> child = (*children_)[i];
        if (!child) continue;
        if (auto* group = dynamic_cast<TransformNodeInstance*>(child.get())) {
            if (auto found = group->FindFrom(key)) return found;
        } else if (child->key == key) {
            return child;
        }
    }
    return nullptr;
}

std::shared_ptr<SceneNode> TransformNodeInstance::FindNode(const std::string& id) {
    int32_t key = GetNodeKey(id, false);
    // Nodes made with an empty id carry -1 too, so without this test a search for an unknown id
    // would return the first of them.
    if (key < 0) return nullptr;
    return FindFrom(key);
}

// Unlike FindNode, this looks at direct children only and never returns the group itself.
std::shared_ptr<SceneNode> TransformNodeInstance::FindChild(const std::string& id) const {
    if (!children_) return nullptr;
    int32_t key = GetNodeKey(id, false);
    if (key < 0) return nullptr;
    for (auto& child : *children_)
        if (child && child->key == key) return child;
    return nullptr;
}

std::shared_ptr<TransformNodeInstance> TransformNodeInstance::Root() {
    auto node = std::static_pointer_cast<TransformNodeInstance>(shared_from_this());
    for (;;) {
        auto up = node->parent();
        // Stops one level below the top: in camera, object, group, a call on the group returns the
        // object. The topmost node returns itself.
        if (!up || !up->parent()) return node;
        node = up;
    }
}

// Looks without creating, unlike GetOrAdd; the result is also null when the object was destroyed
// from outside.
platform::Object* TransformNodeInstance::FindLayerObject(const std::string& layer) const {
    if (layer.empty()) return nullptr;
    auto found = layerObjects_.find(layer);
    return found == layerObjects_.end() ? nullptr : found->second.get();
}

// A child whose key is not listed goes with its whole subtree, even if a descendant is listed, so
// the set must also name the ancestors of each node to keep.
void TransformNodeInstance::KeepOnly(const std::set<int32_t>& keys) {
    if (!children_) return;
    // Walking backwards means an erase does not shift the entries still to be visited.
    for (size_t i = children_->size(); i-- > 0;) {
        // Destroying a child may shorten the list by more than one entry, so the index is checked
        // again.
        if (i >= children_->size()) continue;
        std::shared_ptr<SceneNode> child = (*children_)[i];
        if (child && keys.count(child->key)) {
            if (auto* group = dynamic_cast<TransformNodeInstance*>(child.get())) group->KeepOnly(keys);
            continue;
        }
        if (child) child->Destroy();
        // The child may have unlinked itself during Destroy; comparing first avoids erasing a
        // neighbour that moved into its place.
        if (i < children_->size() && (*children_)[i] == child) children_->erase(children_->begin() + static_cast<long>(i));
    }
}

void TransformNodeInstance::SetX(float x) {
    position_.x = x;
    ApplyPosition();
}

void TransformNodeInstance::SetY(float y) {
    position_.y = y;
    ApplyPosition();
}

void TransformNodeInstance::SetPosition(float x, float y) {
    position_.x = x;
    position_.y = y;
    ApplyPosition();
}

void TransformNodeInstance::SetScale(float scale) {
    scale_.y = scale;
    ApplyScale();
}

void TransformNodeInstance::SetFlip(bool flipped) {
    flipped_ = flipped;
    ApplyScale();
}

void TransformNodeInstance::SetRotation(float degrees) {
    rotation_.z = degrees;
    for (auto& [layer, object] : layerObjects_)
        if (auto* o = object.get()) o->transform().SetLocalEulerAngles(rotation_);
}

void TransformNodeInstance::ApplyPosition() {
    for (auto& [layer, object] : layerObjects_)
        if (auto* o = object.get()) o->transform().SetLocalPosition(position_);
}

void TransformNodeInstance::ApplyScale() {
    // scale_.y holds the size and x is derived from it, so scale and flip can be set in either
    // order: size 2 flipped gives (-2, 2, 1).
    scale_.x = flipped_ ? -scale_.y : scale_.y;
    scale_.z = 1;
    for (auto& [layer, object] : layerObjects_)
        if (auto* o = object.get()) o->transform().SetLocalScale(scale_);
}

}  // namespace player
