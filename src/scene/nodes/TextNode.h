#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/text/TextMesh.h"
#include "scene/INodeFactory.h"
#include "scene/SceneNode.h"
#include "scene/TransformNodeInstance.h"

namespace player {

// The node kind of texts in the scene: a fixed caption, or the value of one of the object's variables,
// drawn on one layer by a mesh text, tinted with the other nodes of that layer and hit-tested by its box.
class TextNode : public NodeKind<TextNode> {
public:
    enum class TextAlignment : int32_t { Left = 0, Center = 1, Right = 2 };

    class Description : public NodeDescription {
    public:
        std::optional<std::string> text;  // absent: empty
        int32_t fontSize = 16;            // the text is drawn at twice this; below 1 builds nothing
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
        float a = 1.0f;
        TextAlignment alignment = TextAlignment::Center;  // around the node's position
        std::optional<std::string> layer;
        std::optional<std::string> variable;  // the object variable shown instead of the text
        PLAYER_RECORD(Description)
    };

    // Throws Error for a description of another kind; none for a size below 1 or a layer without a
    // container.
    std::shared_ptr<SceneNode> CreateNode(ResourceLookup& resources, const std::shared_ptr<NodeDescription>& description,
                                          const std::shared_ptr<TransformNodeInstance>& parent) override;
};

const EnumInfo& DescribeEnum(TextNode::TextAlignment);

// The node of one text: its mesh text object, owned by the node.
class TextNodeInstance : public SceneNode {
public:
    TextNodeInstance(const std::shared_ptr<TransformNodeInstance>& parent, platform::TextMesh* text,
                     std::shared_ptr<TextNode::Description> description);
    ~TextNodeInstance() override;

    platform::Ref<platform::TextMesh> textObject;
    std::shared_ptr<TextNode::Description> description;

    void SetDepth(float z) override;
    void SetVisible(bool visible) override;
    // For the description's own layer only: tint × the description's colour moved toward its grey by the
    // saturation; the alpha is the tint's.
    void SetLayerTint(const std::string& layer, platform::Color tint, float saturation) override;
    // With a variable: its value, or nothing when the variables lack it.
    void SetVariables(const NodeVariables& variables) override;
    // The world box of the text's lines; true while the text is shown.
    bool GetBounds(platform::Bounds& bounds) override;
    bool HitTest(platform::Vector2 point) override;
    void Destroy() override;
};

}  // namespace player
