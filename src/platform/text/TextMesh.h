#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Renderer.h"
#include "platform/text/Font.h"
#include "platform/text/TextLayout.h"

namespace platform {

// How the lines of a mesh text line up with each other.
enum class TextAlignment : int32_t { Left = 0, Center = 1, Right = 2 };

// Text drawn into the world on its object: the lines laid out around the object's origin by the anchor,
// lined up among themselves by the alignment. One em is kUnitsPerPoint × fontSize × characterSize local
// units, and glyphs are drawn at the size they take on the screen of each camera, so they stay sharp
// under any scale. The label markup applies when richText is on.
class TextMesh : public Renderer {
public:
    static constexpr float kUnitsPerPoint = 4.0f;

    TextMesh();
    TextMesh(const TextMesh& other);
    Component* Clone(Object& target) const override;

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    const std::shared_ptr<Font>& font() const { return font_; }
    void SetFont(std::shared_ptr<Font> font);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle style);
    float characterSize() const { return characterSize_; }
    void SetCharacterSize(float size);
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float spacing);
    TextAnchor anchor() const { return anchor_; }
    void SetAnchor(TextAnchor anchor);
    TextAlignment alignment() const { return alignment_; }
    void SetAlignment(TextAlignment alignment);
    Color color() const { return color_; }
    void SetColor(Color color);
    bool richText() const { return richText_; }
    void SetRichText(bool on);

    // The lines' box, in the object's space and in the world.
    Rect localRect() const;
    Bounds bounds() const override;
    void Submit(RenderView& view) const override;

    const TextLayout& layout() const;

private:
    void Invalidate() { layoutDirty_ = true; }

    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 13;
    FontStyle fontStyle_ = FontStyle::Normal;
    float characterSize_ = 1.0f;
    float lineSpacing_ = 1.0f;
    TextAnchor anchor_ = TextAnchor::UpperLeft;
    TextAlignment alignment_ = TextAlignment::Left;
    Color color_{1, 1, 1, 1};
    bool richText_ = true;

    mutable bool layoutDirty_ = true;
    mutable TextLayout layout_;
    mutable Vector2 offset_;  // from the layout's box to the object's space
    struct Built {
        float pixelsPerUnit = 0;
        Vector2 originFraction;
        uint64_t generation = 0;
        std::shared_ptr<Mesh> mesh;
        std::vector<int> pages;  // atlas page of each sub-mesh
    };
    mutable Built built_;
    mutable bool builtDirty_ = true;
};

}  // namespace platform
