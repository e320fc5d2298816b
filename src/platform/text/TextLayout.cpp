/*
 * Turns marked-up text into placed glyphs, and those into textured quads. Lay handles one base
 * size: it parses the markup, shapes the characters, breaks them into lines and measures the
 * lines. LayoutText calls it once, or repeatedly to search for the best fit, then cuts off lines
 * and aligns the rest, while the Preferred functions keep just a measurement. The stages share one
 * index, the character's position in the text without its tags, for advances, styles, clusters and
 * line ranges. BuildGlyphQuads is a separate later step that depends on the screen scale and the
 * glyph atlas.
 */
#include "platform/text/TextLayout.h"

#include <hb.h>

#include <algorithm>
#include <cmath>

#include "platform/text/GlyphAtlas.h"
#include "platform/text/Unicode.h"

namespace platform {

namespace {

// Tolerance in box units for rounding in summed advances and heights, so that a box made exactly
// as large as the measured text does not wrap or truncate it.
constexpr float kFitSlack = 1e-3f;

// Spaces that may end a line and then take no room there.
bool IsHangingSpace(char32_t c) {
    // U+2007 is left out of the range because IsGlue claims it. U+200B has no width but belongs
    // here, since it marks a place where a line may break.
    return c == 0x20 || c == 0x09 || c == 0x3000 || c == 0x1680 || c == 0x205F || c == 0x200B ||
           (c >= 0x2000 && c <= 0x200A && c != 0x2007);
}

// Characters that hold their neighbours together: no-break spaces and joiners.
bool IsGlue(char32_t c) { return c == 0x00A0 || c == 0x2007 || c == 0x202F || c == 0x2060 || c == 0xFEFF; }

bool IsCjk(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3100 && c <= 0x31FF) || (c >= 0x3200 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// Closing punctuation, small kana and marks that never start a line.
bool IsNoStart(char32_t c) {
    static constexpr char32_t kList[] = {
        U')', U']', U'}', U',', U'.', U':', U';', U'!', U'?', U'%', 0x00B0, 0x00BB, 0x2019, 0x201D, 0x2010, 0x2013,
        0x2026, 0x2025, 0x203C, 0x2047, 0x2048, 0x2049, 0x2032, 0x2033, 0x2103, 0x3001, 0x3002, 0x3005, 0x300B,
        0x3009, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301F, 0x301C, 0x303B, 0x30A0, 0x30FB, 0x30FC,
        0x309D, 0x309E, 0x30FD, 0x30FE, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087,
        0x308E, 0x3095, 0x3096, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE,
        0x30F5, 0x30F6, 0xFF09, 0xFF3D, 0xFF5D, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF01, 0xFF1F, 0xFF05, 0xFF60,
        0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF70, 0xFF9E, 0xFF9F,
    };
    if (c >= 0x31F0 && c <= 0x31FF) return true;  // small katakana extension
    return std::find(std::begin(kList), std::end(kList), c) != std::end(kList);
}

// Opening brackets and signs that never end a line.
bool IsNoEnd(char32_t c) {
    static constexpr char32_t kList[] = {U'(', U'[', U'{', 0x00AB, 0x2018, 0x201C, 0x3008, 0x300A, 0x300C, 0x300E,
                                         0x3010, 0x3014, 0x3016, 0x3018, 0x301D, 0xFF08, 0xFF3B, 0xFF5B, 0xFF5F,
                                         0xFF62, 0xFF04, 0xFFE1, 0xFFE5};
    return std::find(std::begin(kList), std::end(kList), c) != std::end(kList);
}

// Covers tab and line feed as well, so callers that treat those differently must test for them
// separately.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Marks, the zero width joiner and variation selectors act on the character before them. Shape
// keeps them in that character's face, because a change of face would split the run and shape them
// apart.
bool JoinsPrevious(char32_t c) {
    return IsMark(c) || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

// The cluster is the index of the first character the glyph stands for. Advance and offsets are in
// the same unit as size. The face is borrowed, so the font that supplied it must outlive the
// glyph.
struct ShapedGlyph {
    const FontFace* face;
    uint32_t glyph;
    float size;
    int32_t cluster;
    float advance, dx, dy;
};

// A cluster's whole advance sits on its first character. If characters 3 and 4 form one ligature
// 12 wide, advance[3] is 12, advance[4] is 0 and clusterStart[4] is 0, so no line can split them.
struct Shaped {
    std::vector<ShapedGlyph> glyphs;
    std::vector<float> advance;          // per character: the advances of the glyphs of its cluster
    std::vector<uint8_t> clusterStart;   // per character: a line may break before it
};

bool IsStrongScript(hb_script_t s) {
    return s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN;
}

// Works in three passes: choose a face and script for each character, resolve neutral scripts,
// then shape each run of equal face, script and size. Colour does not end a run, so kerning and
// ligatures carry across a change of colour.
Shaped Shape(const StyledText& text, const Font& font) {
    const size_t n = text.chars.size();
    Shaped out;
    out.advance.assign(n, 0.0f);
    out.clusterStart.assign(n, 1);
    if (n == 0) return out;

    std::vector<const FontFace*> faces(n, nullptr);
    std::vector<hb_script_t> scripts(n, HB_SCRIPT_COMMON);
    std::vector<uint32_t> shaping(n);
    hb_unicode_funcs_t* ufuncs = hb_unicode_funcs_get_default();
    for (size_t i = 0; i < n; ++i) {
        char32_t c = text.chars[i];
        // A tab is shaped as a space, so it has a space's width and no tab stops.
        shaping[i] = c == U'\t' ? U' ' : c;
        const TextStyle& st = text.styles[text.styleOf[i]];
        // The face stays null here, which makes the run loop step over the character with zero
        // advance while it still counts as a cluster of its own.
        if (IsControl(c) && c != U'\t') continue;  // line feeds and the like take no room and draw nothing
        if (JoinsPrevious(c) && i > 0 && faces[i - 1] && text.styleOf[i] == text.styleOf[i - 1])
            faces[i] = faces[i - 1];
        else
            faces[i] = font.FaceFor(shaping[i], st.bold, st.italic);
        scripts[i] = hb_unicode_script(ufuncs, c);
    }
    // Neutral characters take the script around them.
    hb_script_t last = HB_SCRIPT_COMMON;
    // The forward pass gives neutrals the script before them; the backward pass then serves those
    // at the start of the text. In "(abc)" the closing bracket becomes Latin in the first pass and
    // the opening one in the second.
    for (size_t i = 0; i < n; ++i) {
        if (IsStrongScript(scripts[i])) last = scripts[i];
        else scripts[i] = last;
    }
    last = HB_SCRIPT_COMMON;
    for (size_t i = n; i-- > 0;) {
        if (IsStrongScript(scripts[i])) last = scripts[i];
        else if (!IsStrongScript(scripts[i])) scripts[i] = last;
    }

    hb_buffer_t* buffer = hb_buffer_create();
    size_t i = 0;
    while (i < n) {
        if (!faces[i]) {
            ++i;
            continue;
        }
        const FontFace* face = faces[i];
        float size = text.styles[text.styleOf[i]].size;
        size_t j = i + 1;
        while (j < n && faces[j] == face && scripts[j] == scripts[i] && text.styles[text.styleOf[j]].size == size) ++j;
        int32_t size26 = ToSize26_6(size);
        if (size26 > 0) {
            // Clearing also resets direction and script, so both are set again for each run.
            hb_buffer_clear_contents(buffer);
            // The whole text is passed with the run as a range in it. HarfBuzz then sees the
            // neighbouring characters as context, and the clusters it returns are indexes into the
            // whole text rather than into the run.
            hb_buffer_add_utf32(buffer, shaping.data(), static_cast<int>(n), static_cast<unsigned>(i),
                                static_cast<int>(j - i));
            // Lines run left to right; the system shows Latin and Japanese text.
            hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
            hb_buffer_set_script(buffer, scripts[i]);
            // Direction and script are already set, so this fills in only the language.
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(face->ShapingFont(size26), buffer, nullptr, 0);
            unsigned count = 0;
            hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
            // All flags of the run are lowered first and raised again just for characters that
            // begin a cluster in the shaped result.
            for (size_t k = i; k < j; ++k) out.clusterStart[k] = 0;
            for (unsigned g = 0; g < count; ++g) {
                auto cluster = static_cast<int32_t>(info[g].cluster);
                if (cluster < static_cast<int32_t>(i) || cluster >= static_cast<int32_t>(j)) continue;
                // Positions are 26.6 fixed point: 640 becomes 10.0.
                float adv = static_cast<float>(pos[g].x_advance) / 64.0f;
                out.glyphs.push_back({face, info[g].codepoint, size, cluster, adv,
                                      static_cast<float>(pos[g].x_offset) / 64.0f,
                                      static_cast<float>(pos[g].y_offset) / 64.0f});
                out.advance[static_cast<size_t>(cluster)] += adv;
                out.clusterStart[static_cast<size_t>(cluster)] = 1;
            }
        }
        i = j;
    }
    hb_buffer_destroy(buffer);
    return out;
}

// The tests run in order of strength: glue forbids a break even beside a space, a space allows one
// after it but never before it, and CJK text may break between characters unless the punctuation
// rules object. Other text breaks only after spaces, so a hyphen in a Latin word gives no break.
bool CanBreakBefore(const std::u32string& chars, const Shaped& shaped, size_t i) {
    if (i == 0 || !shaped.clusterStart[i]) return false;
    char32_t prev = chars[i - 1], cur = chars[i];
    if (IsGlue(prev) || IsGlue(cur) || IsHangingSpace(cur) || IsMark(cur)) return false;
    if (IsHangingSpace(prev)) return true;
    return (IsCjk(prev) || IsCjk(cur)) && !IsNoStart(cur) && !IsNoEnd(prev);
}

// Greedy breaking: characters are added until one does not fit, then the line ends at the last
// allowed break. Empty text gives no lines, but text ending in a line feed gives an empty last
// line, since the rest is always finished after the loop.
std::vector<TextLine> BreakIntoLines(const std::u32string& chars, const Shaped& shaped, bool wrap, float maxWidth) {
    std::vector<TextLine> lines;
    const size_t n = chars.size();
    if (n == 0) return lines;
    auto finish = [&](size_t start, size_t end) {
        TextLine line;
        line.start = static_cast<int32_t>(start);
        line.end = static_cast<int32_t>(end);
        size_t last = end;
        while (last > start && (IsHangingSpace(chars[last - 1]) || IsControl(chars[last - 1]))) --last;
        // Trailing spaces stay within the line's character range but not in its width, so they do
        // not shift centred or right-aligned text.
        for (size_t k = start; k < last; ++k) line.width += shaped.advance[k];
        lines.push_back(line);
    };
    size_t start = 0, lastBreak = 0;
    float x = 0;
    for (size_t i = 0; i < n;) {
        char32_t c = chars[i];
        if (c == U'\n') {
            finish(start, i);
            start = lastBreak = i + 1;
            x = 0;
            ++i;
            continue;
        }
        if (i > start && CanBreakBefore(chars, shaped, i)) lastBreak = i;
        float w = shaped.advance[i];
        // Requiring i > start puts at least one character on every line, so the loop advances even
        // in a box narrower than a glyph. Spaces are exempt and may run past the edge.
        if (wrap && i > start && shaped.clusterStart[i] && !IsHangingSpace(c) && x + w > maxWidth + kFitSlack) {
            // With characters 10 wide and a box of 50, "abc def" overflows at "e". The last break
            // is 4, so the line is 0 to 4 with width 30, and measuring resumes at "d". A word with
            // no break inside the line is cut at i.
            size_t end = lastBreak > start ? lastBreak : i;
            finish(start, end);
            start = lastBreak = end;
            x = 0;
            i = end;
            continue;
        }
        x += w;
        ++i;
    }
    finish(start, n);
    return lines;
}

// The three line vectors run parallel to lines. lineAdvance is the step to the next line with line
// spacing applied; lineHeight is the line's own height without it.
struct Laid {
    StyledText styled;
    Shaped shaped;
    std::vector<TextLine> lines;
    std::vector<float> lineAdvance, lineAscent, lineHeight;
    float totalHeight = 0;
    float widest = 0;
};

// The text at one base size, broken into lines, with the vertical metrics of each line.
Laid Lay(std::string_view text, const TextSettings& s, const Font& font, float size, bool wrap) {
    Laid l;
    TextStyle base;
    base.size = size;
    base.bold = s.fontStyle == FontStyle::Bold || s.fontStyle == FontStyle::BoldAndItalic;
    base.italic = s.fontStyle == FontStyle::Italic || s.fontStyle == FontStyle::BoldAndItalic;
    base.color = s.color;
    // Size tags replace the base size with an absolute one, so tagged characters do not shrink or
    // grow during the best-fit search.
    l.styled = ParseMarkup(text, base, s.richText);
    l.shaped = Shape(l.styled, font);
    l.lines = BreakIntoLines(l.styled.chars, l.shaped, wrap, s.extents.x);
    const size_t n = l.styled.chars.size();
    for (size_t k = 0; k < l.lines.size(); ++k) {
        const TextLine& line = l.lines[k];
        float lineSize = 0;
        for (int32_t c = line.start; c < line.end; ++c)
            lineSize = std::max(lineSize, l.styled.styles[l.styled.styleOf[static_cast<size_t>(c)]].size);
        if (lineSize <= 0)  // an empty line has the size of the line feed that ends it
            lineSize = static_cast<size_t>(line.end) < n ? l.styled.styles[l.styled.styleOf[static_cast<size_t>(line.end)]].size
                                                          : size;
        float h = font.LineHeight(lineSize);
        l.lineHeight.push_back(h);
        l.lineAscent.push_back(font.Ascent(lineSize));
        l.lineAdvance.push_back(h * s.lineSpacing);
        l.widest = std::max(l.widest, line.width);
    }
    l.totalHeight = 0;
    for (size_t k = 0; k < l.lines.size(); ++k)
        l.totalHeight += k + 1 < l.lines.size() ? l.lineAdvance[k] : l.lineHeight[k];
    return l;
}

// Both extents count here whatever the overflow modes are, so best fit also stays within the box
// for text that is allowed to overflow.
bool Fits(const Laid& l, const TextSettings& s) {
    return l.widest <= s.extents.x + kFitSlack && l.totalHeight <= s.extents.y + kFitSlack;
}

const Font& FontOf(const TextSettings& s) { return s.font ? *s.font : *Font::Default(); }

}  // namespace

TextLayout LayoutText(std::string_view text, const TextSettings& s) {
    const Font& font = FontOf(s);
    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
    float size = s.fontSize;
    Laid l;
    if (s.bestFit) {
        // Swapped limits collapse to the smaller one: minSize 40 with maxSize 10 tries only size
        // 10. The lower bound of 1 keeps the size positive.
        int lo = std::max(1, std::min(s.minSize, s.maxSize)), hi = std::max(lo, s.maxSize);
        // The largest size that fits; fitting only gets harder as the size grows.
        int best = lo;
        Laid bestLaid = Lay(text, s, font, static_cast<float>(lo), wrap);
        if (Fits(bestLaid, s)) {
            // Binary search in which each trial is a full layout, and the best one is kept so it
            // need not be redone. For 10 to 40 it tries 10, then 25, then 33 if 25 fits.
            int a = lo + 1, b = hi;
            while (a <= b) {
                int mid = a + (b - a) / 2;
                Laid t = Lay(text, s, font, static_cast<float>(mid), wrap);
                if (Fits(t, s)) {
                    best = mid;
                    bestLaid = std::move(t);
                    a = mid + 1;
                } else {
                    b = mid - 1;
                }
            }
        }
        size = static_cast<float>(best);
        l = std::move(bestLaid);
    } else {
        l = Lay(text, s, font, size, wrap);
    }

    TextLayout out;
    out.fontSize = size;
    out.totalLines = static_cast<int32_t>(l.lines.size());
    out.chars = l.styled.chars;
    const size_t n = out.chars.size();
    out.charX.assign(n, 0.0f);
    out.charLine.assign(n, -1);

    // Lines that fit the box (all of them when it overflows).
    size_t shown = l.lines.size();
    if (s.verticalOverflow == VerticalWrapMode::Truncate) {
        float bottom = 0;
        shown = 0;
        for (size_t k = 0; k < l.lines.size(); ++k) {
            float lineBottom = bottom + l.lineHeight[k];
            // A line must fit with its full height. In a box 50 high, lines of 20 end at 20, 40
            // and 60, so two are shown; if the first does not fit, none are.
            if (lineBottom > s.extents.y + kFitSlack) break;
            bottom += l.lineAdvance[k];
            shown = k + 1;
        }
    }
    float height = 0;
    for (size_t k = 0; k < shown; ++k) height += k + 1 < shown ? l.lineAdvance[k] : l.lineHeight[k];
    out.height = height;

    // The anchor values form a grid of three by three: MiddleRight is 5, so vertical is 1 and
    // horizontal is 2.
    int vertical = static_cast<int>(s.alignment) / 3, horizontal = static_cast<int>(s.alignment) % 3;
    // y points up, so top is the upper edge of the first line. Centred text 40 high in a box of
    // 100 starts at 70, with 30 free above and below.
    float top = vertical == 0 ? s.extents.y : vertical == 1 ? (s.extents.y + height) * 0.5f : height;
    float y = top;
    for (size_t k = 0; k < shown; ++k) {
        TextLine line = l.lines[k];
        line.top = y;
        line.height = l.lineHeight[k];
        line.baseline = y - l.lineAscent[k];
        line.x = horizontal == 0 ? 0.0f : horizontal == 1 ? (s.extents.x - line.width) * 0.5f : s.extents.x - line.width;
        out.width = std::max(out.width, line.width);
        float pen = 0;
        for (int32_t c = line.start; c < line.end; ++c) {
            out.charX[static_cast<size_t>(c)] = line.x + pen;
            out.charLine[static_cast<size_t>(c)] = static_cast<int32_t>(k);
            // Since a cluster's advance sits on its first character, its other characters get the
            // position at the cluster's end.
            pen += l.shaped.advance[static_cast<size_t>(c)];
        }
        if (static_cast<size_t>(line.end) < n) {  // the line feed that ends it
            out.charX[static_cast<size_t>(line.end)] = line.x + pen;
            out.charLine[static_cast<size_t>(line.end)] = static_cast<int32_t>(k);
        }
        out.lines.push_back(line);
        y -= l.lineAdvance[k];
    }

    // Glyphs, in logical order: a cluster starts at the pen position of its first character and its
    // further glyphs follow it.
    int32_t cluster = -1;
    float clusterPen = 0;
    for (const ShapedGlyph& g : l.shaped.glyphs) {
        auto ci = static_cast<size_t>(g.cluster);
        // A base glyph with advance 10 followed by a mark in the same cluster places the mark at
        // 10 plus its own offset.
        if (g.cluster != cluster) {
            cluster = g.cluster;
            clusterPen = 0;
        }
        float pen = clusterPen;
        clusterPen += g.advance;
        int32_t lineIndex = out.charLine[ci];
        if (lineIndex < 0) continue;
        const TextLine& line = out.lines[static_cast<size_t>(lineIndex)];
        // The character at line.end also has this line's number. When it is not drawn on a later
        // line, its glyphs must not appear past the end of this one.
        if (g.cluster >= line.end) continue;
        PlacedGlyph p;
        p.face = g.face;
        p.glyph = g.glyph;
        p.size = g.size;
        p.x = out.charX[ci] + pen + g.dx;
        p.y = line.baseline + g.dy;
        p.color = l.styled.styles[l.styled.styleOf[ci]].color;
        p.charIndex = g.cluster;
        out.glyphs.push_back(p);
    }
    return out;
}

float PreferredWidth(std::string_view text, const TextSettings& s) {
    Laid l = Lay(text, s, FontOf(s), s.fontSize, false);
    return l.widest;
}

float PreferredHeight(std::string_view text, const TextSettings& s) {
    Laid l = Lay(text, s, FontOf(s), s.fontSize, s.horizontalOverflow == HorizontalWrapMode::Wrap);
    return l.totalHeight;
}

void BuildGlyphQuads(const TextLayout& layout, float pixelsPerUnit, Vector2 originPixel, std::vector<GlyphQuad>& out) {
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    const size_t first = out.size();
    // Written as a negated comparison so that NaN is refused too; out is then left as it was.
    if (!(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit)) return;
    const float k = pixelsPerUnit, inv = 1.0f / pixelsPerUnit;
    const float page = static_cast<float>(GlyphAtlas::kPageSize);
    // Get can restart the atlas midway, which makes the pages and coordinates of quads built
    // earlier in the pass stale. They are dropped and built once more. Quads the caller already
    // had in out are not rebuilt.
    for (int attempt = 0; attempt < 2; ++attempt) {
        uint64_t generation = atlas.generation();
        out.resize(first);
        for (const PlacedGlyph& g : layout.glyphs) {
            if (!g.face || !(g.color.a > 0.0f)) continue;
            AtlasGlyph a = atlas.Get(*g.face, g.glyph, ToSize26_6(g.size * k));
            if (a.page < 0) continue;
            // Rounds the pen in screen pixels, then makes it relative to the origin again. With
            // the origin at 10.3 and the glyph 5.4 further, 15.7 rounds to 16 and px is 5.7.
            float px = std::round(originPixel.x + g.x * k) - originPixel.x;
            float py = std::round(originPixel.y + g.y * k) - originPixel.y;
            // The bearing and the bitmap size are in drawn pixels, so a.scale brings them to the
            // size asked for.
            float x0 = px + static_cast<float>(a.left) * a.scale, y1 = py + static_cast<float>(a.top) * a.scale;
            float x1 = x0 + static_cast<float>(a.width) * a.scale, y0 = y1 - static_cast<float>(a.height) * a.scale;
            GlyphQuad q;
            q.page = a.page;
            q.min = {x0 * inv, y0 * inv};
            q.max = {x1 * inv, y1 * inv};
            q.uvMin = {static_cast<float>(a.x) / page, static_cast<float>(a.y) / page};
            q.uvMax = {static_cast<float>(a.x + a.width) / page, static_cast<float>(a.y + a.height) / page};
            q.color = g.color;
            out.push_back(q);
        }
        if (atlas.generation() == generation) return;  // the atlas started over meanwhile: draw again
    }
}

}  // namespace platform
