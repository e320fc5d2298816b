/*
 * Lays out a label's text, measures it for the layout system and turns it into textured
 * rectangles. Nothing here is told when a property changes: each query builds a key from the text
 * and the current settings, and recomputes only when the key differs from the stored one. Drawing
 * goes through layout(), which drops the cached quads whenever it lays out anew, so Populate must
 * call it before it looks at them. The caches are mutable state behind const methods.
 */
#include "platform/ui/Text.h"

#include <cmath>

#include "platform/text/GlyphAtlas.h"

namespace platform::ui {

// Has to cover every setting that Settings() fills in: one left out here would let a change to it
// keep showing the old layout.
bool Text::Key::operator==(const Key& o) const {
    const TextSettings &a = settings, &b = o.settings;
    return text == o.text && a.font == b.font && a.fontSize == b.fontSize && a.fontStyle == b.fontStyle &&
           a.richText == b.richText && a.color == b.color && a.lineSpacing == b.lineSpacing && a.alignment == b.alignment &&
           a.horizontalOverflow == b.horizontalOverflow && a.verticalOverflow == b.verticalOverflow &&
           a.bestFit == b.bestFit && a.minSize == b.minSize && a.maxSize == b.maxSize && a.extents == b.extents;
}

Text::Text() : font_(Font::Default()) {}

// The caches are left out, so a copy lays out its text on first use.
Text::Text(const Text& o)
    : Graphic(o),
      text_(o.text_),
      font_(o.font_),
      fontSize_(o.fontSize_),
      fontStyle_(o.fontStyle_),
      lineSpacing_(o.lineSpacing_),
      richText_(o.richText_),
      alignment_(o.alignment_),
      horizontalOverflow_(o.horizontalOverflow_),
      verticalOverflow_(o.verticalOverflow_),
      bestFit_(o.bestFit_),
      minSize_(o.minSize_),
      maxSize_(o.maxSize_),
      outlineColor_(o.outlineColor_),
      outlineDistance_(o.outlineDistance_) {}

// The colour is part of the settings, so changing it causes a new layout and new quads. The
// outline is not: Populate reads it afresh on each call.
TextSettings Text::Settings(Vector2 extents) const {
    TextSettings s;
    s.font = font_;
    s.fontSize = static_cast<float>(fontSize_);
    s.fontStyle = fontStyle_;
    s.richText = richText_;
    s.color = color();
    s.lineSpacing = lineSpacing_;
    s.alignment = alignment_;
    s.horizontalOverflow = horizontalOverflow_;
    s.verticalOverflow = verticalOverflow_;
    s.bestFit = bestFit_;
    s.minSize = minSize_;
    s.maxSize = maxSize_;
    s.extents = extents;
    return s;
}

Text::Key Text::MakeKey(Vector2 extents) const { return {text_, Settings(extents)}; }

const TextLayout& Text::layout() const {
    Rect r = rectTransform()->rect();
    Key key = MakeKey({r.width, r.height});
    if (!hasLayout_ || !(key == layoutKey_)) {
        // The layout is made before the key is moved from, as it reads the key's settings.
        layout_ = LayoutText(text_, key.settings);
        layoutKey_ = std::move(key);
        hasLayout_ = true;
        // The quads were built from the previous layout's glyphs.
        quads_.valid = false;
    }
    return layout_;
}

float Text::preferredWidth() const {
    // Zero extents keep the rectangle out of the key, so resizing the element does not force a new
    // measurement.
    Key key = MakeKey({});
    key.settings.bestFit = false;
    if (!hasWidth_ || !(key == widthKey_)) {
        width_ = PreferredWidth(text_, key.settings);
        widthKey_ = std::move(key);
        hasWidth_ = true;
    }
    return width_;
}

float Text::preferredHeight() const {
    // Only the width matters here, as it decides the wrapping; a change of height alone leaves the
    // cached result in use.
    Key key = MakeKey({rectTransform()->rect().width, 0});
    key.settings.bestFit = false;
    if (!hasHeight_ || !(key == heightKey_)) {
        height_ = PreferredHeight(text_, key.settings);
        heightKey_ = std::move(key);
        hasHeight_ = true;
    }
    return height_;
}

Vector2 Text::CharacterPosition(int index) const {
    const TextLayout& l = layout();
    Rect r = rectTransform()->rect();
    if (l.lines.empty()) {
        // An empty text: where its first line would start.
        TextSettings s = Settings({r.width, r.height});
        // One visible character gives a line to measure, so a caret in an empty text follows the
        // alignment and font size.
        TextLayout probe = LayoutText("|", s);
        float x = probe.lines.empty() ? 0 : probe.lines[0].x;
        float y = probe.lines.empty() ? r.height : probe.lines[0].baseline;
        return {r.x + x, r.y + y};
    }
    size_t n = l.chars.size();
    // A negative index, one past the end, or a character that was given no line falls through to
    // the end of the last line.
    if (index >= 0 && static_cast<size_t>(index) < n && l.charLine[static_cast<size_t>(index)] >= 0) {
        const TextLine& line = l.lines[static_cast<size_t>(l.charLine[static_cast<size_t>(index)])];
        return {r.x + l.charX[static_cast<size_t>(index)], r.y + line.baseline};
    }
    const TextLine& last = l.lines.back();
    return {r.x + last.x + last.width, r.y + last.baseline};
}

void Text::Populate(UIGeometry& geometry, const GraphicContext& context) const {
    const TextLayout& l = layout();
    if (l.glyphs.empty()) return;
    Rect r = rectTransform()->rect();
    Vector3 origin = context.localToPixel.MultiplyPoint({r.x, r.y, 0});
    // Quads depend on where the origin falls within a pixel, not on which pixel. Moving from x =
    // 10.25 to 13.25 keeps the fraction 0.25 and reuses them; moving to 13.5 rebuilds them.
    Vector2 fraction{origin.x - std::floor(origin.x), origin.y - std::floor(origin.y)};
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    // A new atlas generation also forces a rebuild, since the quads hold page numbers and texture
    // coordinates into the atlas.
    if (!quads_.valid || quads_.pixelsPerUnit != context.pixelsPerUnit || !(quads_.fraction == fraction) ||
        quads_.generation != atlas.generation()) {
        quads_.quads.clear();
        BuildGlyphQuads(l, context.pixelsPerUnit, fraction, quads_.quads);
        quads_.pixelsPerUnit = context.pixelsPerUnit;
        quads_.fraction = fraction;
        quads_.generation = atlas.generation();
        quads_.valid = true;
    }
    Color tint = stateTint();
    if (outlineColor_.a > 0 && outlineDistance_ > 0) {
        // The diagonal shifts are scaled by about 1/√2 so that they reach as far as the straight
        // ones: for a distance of 2 each part is 1.414, and the length is again 2.
        const float d = outlineDistance_, e = outlineDistance_ * 0.7071f;
        const Vector2 offsets[] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {e, e}, {-e, e}, {e, -e}, {-e, -e}};
        for (Vector2 o : offsets)
            for (const GlyphQuad& q : quads_.quads) {
                Color c = outlineColor_;
                // Fades the outline with its glyph and with the state tint: alphas of 0.8, 0.5 and
                // 1 give 0.4.
                c.a *= q.color.a * tint.a;
                geometry.AddRect(atlas.page(q.page),
                                 {r.x + q.min.x + o.x, r.y + q.min.y + o.y, q.max.x - q.min.x, q.max.y - q.min.y},
                                 {q.uvMin.x, q.uvMin.y, q.uvMax.x - q.uvMin.x, q.uvMax.y - q.uvMin.y}, c);
            }
    }
    // The glyphs are added after the outline so that they lie over it. The tint is applied here
    // and not stored in the quads, so a state change needs no rebuild.
    for (const GlyphQuad& q : quads_.quads) {
        geometry.AddRect(atlas.page(q.page), {r.x + q.min.x, r.y + q.min.y, q.max.x - q.min.x, q.max.y - q.min.y},
                         {q.uvMin.x, q.uvMin.y, q.uvMax.x - q.uvMin.x, q.uvMax.y - q.uvMin.y}, q.color * tint);
    }
}

}  // namespace platform::ui
