/*
 * Picks the face that draws each character and measures text with it. The constructor only records
 * file names; Face opens a family's file for a style when first asked and remembers the outcome,
 * and the lookups and metrics all go through it. The default font is a shared instance built on
 * demand from a replaceable family list. Const methods fill the mutable face cache without a lock,
 * so use of one Font from several threads has to be serialised by the caller.
 */
#include "platform/text/Font.h"

#include <hb.h>

#include <cmath>

#include "platform/services/Log.h"

namespace platform {

namespace {

std::vector<FontFamilyFiles>& DefaultFamilies() {
    static std::vector<FontFamilyFiles> families = Font::DebianFamilies();
    return families;
}

std::shared_ptr<Font>& DefaultFont() {
    static std::shared_ptr<Font> font;
    return font;
}

}  // namespace

int32_t ToSize26_6(float size) {
    // Written as a negated test so that NaN gives 0 too, as zero and negative sizes do. Otherwise
    // 12.5 gives 800, and huge sizes stop at 1000000000 so the cast cannot overflow.
    if (!(size > 0.0f)) return 0;
    double v = std::round(static_cast<double>(size) * 64.0);
    return v > 1e9 ? 1000000000 : static_cast<int32_t>(v);
}

std::vector<FontFamilyFiles> Font::DebianFamilies() {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    const std::string noto = "/usr/share/fonts/opentype/noto/";
    return {
        {dejavu + "DejaVuSans.ttf", dejavu + "DejaVuSans-Bold.ttf", dejavu + "DejaVuSans-Oblique.ttf",
         dejavu + "DejaVuSans-BoldOblique.ttf", 0},
        // Face 0 of the collections is the Japanese one.
        {noto + "NotoSansCJK-Regular.ttc", noto + "NotoSansCJK-Bold.ttc", "", "", 0},
    };
}

// The reference is to the shared slot itself, which SetDefaultFamilies empties; copy the pointer
// to keep a font across such a call.
const std::shared_ptr<Font>& Font::Default() {
    auto& font = DefaultFont();
    if (!font) font = std::make_shared<Font>(DefaultFamilies());
    return font;
}

void Font::SetDefaultFamilies(std::vector<FontFamilyFiles> families) {
    DefaultFamilies() = families.empty() ? DebianFamilies() : std::move(families);
    // Drops only the shared slot's hold: a font that others still hold lives on with its old
    // files, and the next Default() builds one from the new list.
    DefaultFont().reset();
}

Font::Font(std::vector<FontFamilyFiles> families) : families_(std::move(families)) {
    loaded_.resize(families_.size());
    for (size_t i = 0; i < families_.size(); ++i) loaded_[i].files = families_[i];
}

const FontFace* Font::Face(Family& family, bool bold, bool italic) const {
    // Bit 0 is bold and bit 1 italic, so 3 is both; the value indexes `wanted`, `faces` and
    // `tried` alike.
    int style = (bold ? 1 : 0) | (italic ? 2 : 0);
    if (!family.tried[style]) {
        // Set before the attempt, so a file that fails to open is logged once and not tried again
        // for this style.
        family.tried[style] = true;
        const FontFamilyFiles& f = family.files;
        const std::string* wanted[4] = {&f.regular, &f.bold, &f.italic, &f.boldItalic};
        // The file of the style, else the nearest one, drawn with what it lacks made up.
        std::string path = *wanted[style];
        bool synthOblique = false, synthBold = false;
        // Bold italic prefers the bold file slanted, then the italic file thickened, then the
        // regular file with both. The choice looks only at which paths are given: if the chosen
        // file fails to open, the style stays null and callers move on to the next family.
        if (path.empty() && style == 3 && !f.bold.empty()) path = f.bold, synthOblique = true;
        if (path.empty() && style == 3 && !f.italic.empty()) path = f.italic, synthBold = true;
        if (path.empty() && (style & 2)) path = f.regular, synthOblique = true, synthBold = (style & 1) != 0;
        if (path.empty() && (style & 1)) path = f.regular, synthBold = true;
        if (!path.empty()) {
            try {
                family.faces[style] = std::make_unique<FontFace>(path, f.faceIndex, synthOblique, synthBold);
            } catch (const FontError& e) {
                Log::Error(e.what());
            }
        }
    }
    return family.faces[style].get();
}

// Families are opened only as far as the search goes, so a character found in the first one leaves
// the later files untouched.
const FontFace* Font::FaceFor(char32_t codePoint, bool bold, bool italic) const {
    const FontFace* first = nullptr;
    for (Family& family : loaded_) {
        const FontFace* face = Face(family, bold, italic);
        if (!face) continue;
        if (!first) first = face;
        if (face->HasGlyph(codePoint)) return face;
    }
    return first;
}

const FontFace* Font::PrimaryFace(bool bold, bool italic) const {
    for (Family& family : loaded_)
        if (const FontFace* face = Face(family, bold, italic)) return face;
    return nullptr;
}

bool Font::HasCharacter(char32_t codePoint) const {
    for (Family& family : loaded_)
        if (const FontFace* face = Face(family, false, false); face && face->HasGlyph(codePoint)) return true;
    return false;
}

float Font::Ascent(float size) const {
    const FontFace* f = PrimaryFace();
    // Without any face, 0.8 and 0.2 stand in; they add up to 1, which agrees with the plain `size`
    // LineHeight then returns.
    return (f ? f->ascender() : 0.8f) * size;
}

float Font::Descent(float size) const {
    const FontFace* f = PrimaryFace();
    return (f ? -f->descender() : 0.2f) * size;
}

float Font::LineHeight(float size) const {
    const FontFace* f = PrimaryFace();
    if (!f) return size;
    // The descender is negative, so subtracting it adds the depth: 0.9 + 0.2 + 0.1 at size 20
    // gives 24.
    return (f->ascender() - f->descender() + f->lineGap()) * size;
}

float Font::GetCharacterAdvance(char32_t codePoint, float size, FontStyle style) const {
    bool bold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
    bool italic = style == FontStyle::Italic || style == FontStyle::BoldAndItalic;
    const FontFace* face = FaceFor(codePoint, bold, italic);
    int32_t s = ToSize26_6(size);
    // Checked before the buffer is created, so this early return has nothing to free.
    if (!face || s <= 0) return 0.0f;
    hb_buffer_t* buffer = hb_buffer_create();
    uint32_t cp = codePoint;
    hb_buffer_add_utf32(buffer, &cp, 1, 0, 1);
    // Set before the guess, which fills in only what is unset; the run stays horizontal even for
    // right-to-left scripts, so x_advance holds the width.
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face->ShapingFont(s), buffer, nullptr, 0);
    unsigned count = 0;
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    int64_t advance = 0;
    // One character may shape into several glyphs, so all advances are summed. They are in 1/64 of
    // a pixel because ShapingFont scales by the 26.6 size: 800 becomes 12.5. Thickening made up
    // for bold does not enter into it.
    for (unsigned i = 0; i < count; ++i) advance += pos[i].x_advance;
    hb_buffer_destroy(buffer);
    return static_cast<float>(advance) / 64.0f;
}

}  // namespace platform
