#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/GraphicsMath.h"
#include "platform/text/Font.h"
#include "platform/text/TextMarkup.h"

namespace platform {

// Where a text block sits in its box, and how its lines line up.
enum class TextAnchor : int32_t {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
enum class HorizontalWrapMode : int32_t { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode : int32_t { Truncate = 0, Overflow = 1 };

// Everything that decides how a text is laid out. Units are the caller's (pixels, canvas units): the
// size is the em, the extents the box.
struct TextSettings {
    std::shared_ptr<Font> font;  // none: Font::Default()
    float fontSize = 14.0f;
    FontStyle fontStyle = FontStyle::Normal;
    bool richText = true;
    Color color{1, 1, 1, 1};
    float lineSpacing = 1.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    // Best fit: the largest whole size from minSize to maxSize at which the text fits the box (minSize
    // when none does); fontSize is then ignored.
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    Vector2 extents;  // width and height of the box
};

// One glyph placed in the box: its pen position on the baseline, box coordinates (origin at the lower-left
// corner of the box, y up).
struct PlacedGlyph {
    const FontFace* face = nullptr;
    uint32_t glyph = 0;
    float size = 0;
    float x = 0, y = 0;
    Color color;
    int32_t charIndex = 0;
};

struct TextLine {
    int32_t start = 0, end = 0;  // characters of the line (the line feed that ends it excluded)
    float x = 0;                 // where the line starts
    float width = 0;             // without spaces at its end
    float top = 0, baseline = 0, height = 0;
};

// The result of laying out a text. Characters are code points of the text without its markup.
struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;  // the lines shown (a truncated box drops those that do not fit)
    int32_t totalLines = 0;       // lines before truncation
    float width = 0;              // of the widest line shown
    float height = 0;             // from the top of the first line shown to the bottom of the last
    float fontSize = 0;           // the size used (best fit chooses it)
    std::u32string chars;         // the visible characters
    std::vector<float> charX;     // pen position of each character on its line
    std::vector<int32_t> charLine;  // line of each character, -1 for one truncated away
};

TextLayout LayoutText(std::string_view text, const TextSettings& settings);
// The width of the text on lines broken only at line feeds, at fontSize.
float PreferredWidth(std::string_view text, const TextSettings& settings);
// The height of the text at fontSize, wrapped at the box's width when it wraps; never truncated.
float PreferredHeight(std::string_view text, const TextSettings& settings);

// The drawn form of one glyph: a rectangle in box coordinates and its part of an atlas page.
struct GlyphQuad {
    int page = 0;
    Vector2 min, max;
    Vector2 uvMin, uvMax;
    Color color;
};

// The quads of a layout shown at `pixelsPerUnit` screen pixels per box unit, each glyph drawn at its
// on-screen size. `originPixel` is where the box's origin falls on the screen, so that glyphs snap to
// whole screen pixels. Glyphs that are fully transparent keep their place but give no quad. Upload the
// atlas (GlyphAtlas::Shared().Upload()) before drawing them.
void BuildGlyphQuads(const TextLayout& layout, float pixelsPerUnit, Vector2 originPixel, std::vector<GlyphQuad>& out);

}  // namespace platform
