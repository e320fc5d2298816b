/*
 * Builds a mesh text under the parent's container for the description's layer and keeps it in step
 * with the scene. CreateNode sets text, size, colour, anchor and scale once; afterwards the
 * instance's methods change depth, visibility, tint and text on the same object. Each of these
 * methods checks `textObject` first, so after Destroy, which resets it, they do nothing or report
 * no hit.
 */
#include "scene/nodes/TextNode.h"

#include "platform/core/Object.h"
#include "util/Error.h"

namespace player {

namespace {

// The text's scale that undoes the layer root's, so a text keeps its size on screen whatever the root's.
constexpr float kTextScale = 0.125f;

}  // namespace

const EnumInfo& DescribeEnum(TextNode::TextAlignment) {
    static const EnumInfo info{"TextAlignment", PLAYER_SCENE_RECORD("TextNode+TextAlignment"),
                               {{"Left", 0}, {"Center", 1}, {"Right", 2}}};
    return info;
}

PLAYER_DEFINE_RECORD(TextNode::Description, PLAYER_SCENE_RECORD("TextNode+Description"), NodeDescription) {
    using D = TextNode::Description;
    r.field("text", &D::text)
        .field("fontSize", &D::fontSize)
        .field("r", &D::r)
        .field("g", &D::g)
        .field("b", &D::b)
        .field("a", &D::a)
        .field("alignment", &D::alignment)
        .field("layer", &D::layer)
        .field("variable", &D::variable);
}

std::shared_ptr<SceneNode> TextNode::CreateNode(ResourceLookup&, const std::shared_ptr<NodeDescription>& description,
                                                const std::shared_ptr<TransformNodeInstance>& parent) {
    auto d = std::dynamic_pointer_cast<Description>(description);
    if (!d) throw Error("TextNode: the description is not a text");
    // These checks and the container lookup come before the text object is created, so returning
    // early leaves no stray object behind.
    if (d->fontSize < 1 || !parent) return nullptr;
    const std::string layer = d->layer.value_or("");
    platform::Object* container = parent->GetOrAdd(layer);
    if (!container) return nullptr;

    platform::Object* object = platform::Object::Create(d->id);
    auto* text = object->AddComponent<platform::TextMesh>();
    text->SetText(d->text.value_or(""));
    // The default size of 16 is set as 32.
    text->SetFontSize(2 * d->fontSize);
    text->SetColor({d->r, d->g, d->b, d->a});
    switch (d->alignment) {
        case TextAlignment::Left: text->SetAnchor(platform::TextAnchor::MiddleLeft); break;
        case TextAlignment::Center: text->SetAnchor(platform::TextAnchor::MiddleCenter); break;
        case TextAlignment::Right: text->SetAnchor(platform::TextAnchor::MiddleRight); break;
    }
    object->transform().SetParent(&container->transform(), false);
    // The text takes over the platform layer number of its container.
    object->SetLayer(container->layer());

    // Two levels above the object root's container for the layer: the layer's root object.
    platform::Vector3 rootScale{1, 1, 1};
    // The chain is followed only as far as it exists; if any link is missing, the scale stays 1 on
    // each axis.
    if (auto root = parent->Root())
        if (platform::Object* own = root->FindLayerObject(layer))
            if (platform::Object* up = own->parent())
                if (platform::Object* layerRoot = up->parent()) rootScale = layerRoot->transform().localScale();
    // A root scaled to nothing would make the text infinitely large: it stays unscaled then.
    float sx = rootScale.x != 0 ? rootScale.x : 1.0f, sy = rootScale.y != 0 ? rootScale.y : 1.0f;
    // With a layer root scaled by 0.5 the local scale is 0.125 / 0.5 = 0.25, and 0.25 × 0.5 gives
    // 0.125 again. The z axis is left at 1.
    object->transform().SetLocalScale({kTextScale / sx, kTextScale / sy, 1});
    return MakeNode<TextNodeInstance>(parent, text, d);
}

// The base class reads the id before `d` is moved into the member.
TextNodeInstance::TextNodeInstance(const std::shared_ptr<TransformNodeInstance>&, platform::TextMesh* text,
                                   std::shared_ptr<TextNode::Description> d)
    : SceneNode(d->id), textObject(text), description(std::move(d)) {}

// After Destroy the reference is empty, so the object is not destroyed a second time here.
TextNodeInstance::~TextNodeInstance() {
    // A node dropped without Destroy leaves no text behind.
    if (platform::TextMesh* t = textObject.get()) platform::Destroy(t->object());
}

void TextNodeInstance::SetDepth(float z) {
    if (platform::TextMesh* t = textObject.get()) {
        platform::Vector3 p = t->transform().localPosition();
        t->transform().SetLocalPosition({p.x, p.y, z});
    }
}

void TextNodeInstance::SetVisible(bool visible) {
    if (platform::TextMesh* t = textObject.get()) t->object()->SetActive(visible);
}

// An absent layer counts as the layer with the empty name, as in CreateNode. The colour is worked
// out from the description each time, not from the mesh's current colour, so repeated tints do not
// add up.
void TextNodeInstance::SetLayerTint(const std::string& layer, platform::Color tint, float saturation) {
    platform::TextMesh* t = textObject.get();
    if (!t || description->layer.value_or("") != layer) return;
    const float r = description->r, g = description->g, b = description->b;
    // For pure red (1, 0, 0) the grey is 0.299. Saturation 1 keeps the red, 0 gives 0.299 in all
    // three channels, and 0.5 gives 0.6495 for red and 0.1495 for green and blue.
    const float grey = 0.299f * r + 0.587f * g + 0.114f * b;
    platform::Color base{grey + (r - grey) * saturation, grey + (g - grey) * saturation, grey + (b - grey) * saturation, 1};
    t->SetColor({tint.r * base.r, tint.g * base.g, tint.b * base.b, tint.a});
}

// Without a variable name, or with an empty one, the caption stays. A named variable that is
// missing clears the text and does not bring the caption back.
void TextNodeInstance::SetVariables(const NodeVariables& variables) {
    platform::TextMesh* t = textObject.get();
    if (!t || !description->variable || description->variable->empty()) return;
    auto it = variables.find(*description->variable);
    t->SetText(it != variables.end() ? it->second : "");
}

// The box is filled in for a hidden text too; only the result tells whether it is shown. Without a
// text the box is reset and the result is false.
bool TextNodeInstance::GetBounds(platform::Bounds& bounds) {
    bounds = {};
    platform::TextMesh* t = textObject.get();
    if (!t) return false;
    bounds = t->bounds();
    return t->object()->activeInHierarchy();
}

bool TextNodeInstance::HitTest(platform::Vector2 point) {
    platform::Bounds box;
    if (!GetBounds(box)) return false;
    // The box's own centre depth is used for z, so only x and y decide the hit, whatever depth
    // SetDepth gave the text.
    return box.Contains({point.x, point.y, box.center.z});
}

// The object is deactivated first, so it is out of sight whenever the platform removes it.
void TextNodeInstance::Destroy() {
    if (platform::TextMesh* t = textObject.get()) {
        t->object()->SetActive(false);
        platform::Destroy(t->object());
    }
    textObject.Reset();
}

}  // namespace player
