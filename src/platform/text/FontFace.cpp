/*
 * Opens one face of a font file twice, with FreeType to draw glyphs and with HarfBuzz to shape
 * text. The constructor reads the metrics as fractions of the em, so callers just multiply by a
 * size. Render and ShapingFont both take 26.6 sizes but keep separate state: Render switches among
 * cached FreeType sizes, while ShapingFont rescales the single HarfBuzz font. Both change the
 * shared handles behind const methods, so calls on one face must not overlap.
 */
#include "platform/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include FT_SIZES_H

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace platform {

namespace {

// Started on first use and shared by all faces for the rest of the process. If the start throws,
// the static stays unset and the next call tries again.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) throw FontError("Unable to start FreeType");
        return lib;
    }();
    return library;
}

std::atomic<uint64_t> nextFaceId{1};

// Sizes kept per face before the oldest are dropped; each holds the hinting state of one size.
constexpr size_t kMaxSizes = 48;

}  // namespace

// Owns the handles of both libraries. The constructor of FontFace can throw halfway, and this
// member is then still destroyed, so each handle starts null and is released only if it was set.
struct FontFace::Impl {
    FT_Face face = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;
    std::map<int32_t, FT_Size> sizes;

    ~Impl() {
        if (hbFont) hb_font_destroy(hbFont);
        if (hbFace) hb_face_destroy(hbFace);
        if (blob) hb_blob_destroy(blob);
        if (face) FT_Done_Face(face);  // frees its sizes too
    }

    bool UseSize(int32_t size26_6) {
        auto it = sizes.find(size26_6);
        if (it == sizes.end()) {
            if (sizes.size() >= kMaxSizes) {
                // At the limit the whole cache is emptied, not just one entry: the 49th distinct
                // size starts it afresh, and sizes still in use are built again when next asked
                // for.
                for (auto& [s, size] : sizes) FT_Done_Size(size);
                sizes.clear();
            }
            FT_Size size = nullptr;
            if (FT_New_Size(face, &size) != 0) return false;
            // FT_Set_Char_Size acts on the face's active size, so the new one has to be activated
            // first. At 72 dpi a point is a pixel, so 800 means 12.5 pixels per em; width 0 means
            // the same as the height.
            if (FT_Activate_Size(size) != 0 || FT_Set_Char_Size(face, 0, size26_6, 72, 72) != 0) {
                FT_Done_Size(size);
                return false;
            }
            it = sizes.emplace(size26_6, size).first;
        }
        // Needed for a cached size too, since FT_Load_Glyph uses whichever size was activated
        // last.
        return FT_Activate_Size(it->second) == 0;
    }
};

FontFace::FontFace(const std::string& path, int index, bool syntheticOblique, bool syntheticBold)
    : impl_(std::make_unique<Impl>()),
      path_(path),
      index_(index),
      id_(nextFaceId++),
      oblique_(syntheticOblique),
      bold_(syntheticBold) {
    if (FT_New_Face(Library(), path.c_str(), index, &impl_->face) != 0 || !impl_->face)
        throw FontError("Unable to load font " + path + " (face " + std::to_string(index) + ")");
    FT_Face f = impl_->face;
    familyName_ = f->family_name ? f->family_name : "";
    // Fonts without scalable outlines may report 0 here; 1000 keeps the divisions below valid.
    unitsPerEm_ = f->units_per_EM > 0 ? f->units_per_EM : 1000;
    float upem = static_cast<float>(unitsPerEm_);
    // The hhea table's values are preferred. Without it the gap is what the line height leaves
    // over: height 2400, ascender 1800 and descender -400 leave 200, or 0.1 em at 2000 units.
    if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA))) {
        ascender_ = static_cast<float>(hhea->Ascender) / upem;
        descender_ = static_cast<float>(hhea->Descender) / upem;
        lineGap_ = static_cast<float>(hhea->Line_Gap) / upem;
    } else {
        ascender_ = static_cast<float>(f->ascender) / upem;
        descender_ = static_cast<float>(f->descender) / upem;
        lineGap_ = static_cast<float>(f->height - f->ascender + f->descender) / upem;
    }
    impl_->blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (!impl_->blob) throw FontError("Unable to read font " + path);
    impl_->hbFace = hb_face_create(impl_->blob, static_cast<unsigned>(index));
    impl_->hbFont = hb_font_create(impl_->hbFace);
    hb_ot_font_set_funcs(impl_->hbFont);
}

// Defined here because destroying the unique_ptr needs the complete Impl.
FontFace::~FontFace() = default;

// Gives 0, the missing-glyph index, when the font does not map the character.
uint32_t FontFace::GlyphIndex(char32_t codePoint) const {
    return FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(codePoint));
}

hb_font_t* FontFace::ShapingFont(int32_t size26_6) const {
    // One HarfBuzz font serves all sizes, so the result is at this size only until the next call;
    // shape with it before asking for another. The scale makes advances come out in 1/64 of a
    // pixel.
    hb_font_set_scale(impl_->hbFont, size26_6, size26_6);
    hb_font_set_ppem(impl_->hbFont, 0, 0);
    return impl_->hbFont;
}

bool FontFace::Render(uint32_t glyph, int32_t size26_6, GlyphBitmap& out) const {
    // Cleared first, and filled only after the last check, so every false return leaves it empty.
    out = GlyphBitmap{};
    if (size26_6 <= 0 || !impl_->UseSize(size26_6)) return false;
    FT_Face f = impl_->face;
    // Embedded bitmaps are refused so that the slot holds an outline, which the slanting and
    // thickening below work on; both must come before rendering.
    if (FT_Load_Glyph(f, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return false;
    if (oblique_) FT_GlyphSlot_Oblique(f->glyph);
    if (bold_) FT_GlyphSlot_Embolden(f->glyph);
    if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = f->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    out.width = static_cast<int>(bm.width);
    out.height = static_cast<int>(bm.rows);
    out.left = f->glyph->bitmap_left;
    out.top = f->glyph->bitmap_top;
    out.coverage.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // FreeType's rows may be padded, so pitch can differ from width; copying row by row packs
        // the coverage tightly at one byte per pixel.
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        std::memcpy(out.coverage.data() + static_cast<size_t>(y) * out.width, row, static_cast<size_t>(out.width));
    }
    return true;
}

}  // namespace platform
