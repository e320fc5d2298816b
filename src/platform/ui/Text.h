#pragma once

#include <memory>
#include <string>

#include "platform/text/TextLayout.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"

namespace platform::ui {

// A text label: the text laid out in the element's rectangle (wrapped, aligned, truncated or overflowing,
// or best fit between two sizes), with the label markup when rich text is on. Sizes are canvas units;
// the glyphs are drawn at the pixel size they take on the screen. It asks the layout for its preferred
// size: the unwrapped width, and the height at the width it was given.
class Text : public Graphic, public ILayoutElement {
public:
    Text();
    Text(const Text& other);
    Component* Clone(Object& target) const override { return target.AddComponent<Text>(*this); }

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    const std::shared_ptr<Font>& font() const { return font_; }
    void SetFont(std::shared_ptr<Font> font) { font_ = font ? std::move(font) : Font::Default(); }
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size; }
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle style) { fontStyle_ = style; }
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float spacing) { lineSpacing_ = spacing; }
    bool supportRichText() const { return richText_; }
    void SetSupportRichText(bool on) { richText_ = on; }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a) { alignment_ = a; }
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode m) { horizontalOverflow_ = m; }
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode m) { verticalOverflow_ = m; }
    bool resizeTextForBestFit() const { return bestFit_; }
    void SetResizeTextForBestFit(bool on) { bestFit_ = on; }
    int resizeTextMinSize() const { return minSize_; }
    int resizeTextMaxSize() const { return maxSize_; }
    void SetResizeTextMinSize(int s) { minSize_ = s; }
    void SetResizeTextMaxSize(int s) { maxSize_ = s; }
    // An outline round the glyphs, `distance` units wide, in its own colour (eight copies of the glyphs
    // behind them, shifted out in each direction), so the text reads over any background; an alpha or a
    // distance of 0: none. The text's colour and its state tint do not colour it; a glyph's own alpha does.
    Color outlineColor() const { return outlineColor_; }
    float outlineDistance() const { return outlineDistance_; }
    void SetOutline(Color color, float distance) {
        outlineColor_ = color;
        outlineDistance_ = distance;
    }

    // The layout in the rectangle as it is now (box origin at the rectangle's lower-left corner).
    const TextLayout& layout() const;
    int fontSizeUsedForBestFit() const { return static_cast<int>(layout().fontSize); }
    // Where a character's pen position lies, in the element's space (the end of the text for an index
    // past it).
    Vector2 CharacterPosition(int index) const;
    TextSettings Settings(Vector2 extents) const;

    float preferredWidth() const override;
    float preferredHeight() const override;
    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }
    float flexibleWidth() const override { return -1; }
    float flexibleHeight() const override { return -1; }

    void Populate(UIGeometry& geometry, const GraphicContext& context) const override;

private:
    struct Key {
        std::string text;
        TextSettings settings;
        bool operator==(const Key& o) const;
    };
    Key MakeKey(Vector2 extents) const;

    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    float lineSpacing_ = 1.0f;
    bool richText_ = true;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    bool bestFit_ = false;
    int minSize_ = 10;
    int maxSize_ = 40;
    Color outlineColor_{0, 0, 0, 0};
    float outlineDistance_ = 0;

    mutable Key layoutKey_;
    mutable bool hasLayout_ = false;
    mutable TextLayout layout_;
    mutable Key widthKey_, heightKey_;
    mutable bool hasWidth_ = false, hasHeight_ = false;
    mutable float width_ = 0, height_ = 0;
    struct Quads {
        float pixelsPerUnit = 0;
        Vector2 fraction;
        uint64_t generation = 0;
        const TextLayout* layout = nullptr;
        std::vector<GlyphQuad> quads;
        bool valid = false;
    };
    mutable Quads quads_;
};

}  // namespace platform::ui
