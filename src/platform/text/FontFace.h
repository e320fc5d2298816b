#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct hb_font_t;

namespace platform {

// Raised when a font file cannot be opened or holds no face at the index asked for.
class FontError : public std::runtime_error {
public:
    explicit FontError(const std::string& message) : std::runtime_error(message) {}
};

// A glyph's coverage image as FreeType draws it: one byte per pixel, top row first, placed by its bearing
// (left: pixels from the pen to the first column; top: pixels from the baseline up to the first row).
struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;
    std::vector<uint8_t> coverage;
};

// One face of one font file: FreeType for drawing glyphs, HarfBuzz (with its own OpenType functions, so
// advances are the font's, unhinted and linear in the size) for shaping. Sizes are pixels per em in 26.6
// fixed point. Main thread only.
class FontFace {
public:
    // Face `index` of the file; oblique and bold are drawn by slanting and thickening the outlines, for a
    // family that has no such file. Throws FontError.
    FontFace(const std::string& path, int index, bool syntheticOblique, bool syntheticBold);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& path() const { return path_; }
    int index() const { return index_; }
    uint64_t id() const { return id_; }  // unique for the run, for caches
    const std::string& familyName() const { return familyName_; }
    bool syntheticOblique() const { return oblique_; }
    bool syntheticBold() const { return bold_; }

    uint32_t GlyphIndex(char32_t codePoint) const;  // 0 when the face has none
    bool HasGlyph(char32_t codePoint) const { return GlyphIndex(codePoint) != 0; }

    // Vertical metrics in ems (the horizontal header's: ascender up, descender down as a negative number).
    int unitsPerEm() const { return unitsPerEm_; }
    float ascender() const { return ascender_; }
    float descender() const { return descender_; }
    float lineGap() const { return lineGap_; }

    // The shaping font scaled to a size: positions come out in 26.6 pixels.
    hb_font_t* ShapingFont(int32_t size26_6) const;

    // Draws a glyph with light hinting (vertical only, so the drawn glyph keeps its unhinted advance).
    // False when the glyph cannot be loaded or drawn.
    bool Render(uint32_t glyph, int32_t size26_6, GlyphBitmap& out) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    std::string familyName_;
    int index_;
    uint64_t id_;
    bool oblique_, bold_;
    int unitsPerEm_ = 1000;
    float ascender_ = 0.8f, descender_ = -0.2f, lineGap_ = 0.0f;
};

}  // namespace platform
