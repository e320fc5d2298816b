#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/FontFace.h"

namespace platform {

enum class FontStyle : int32_t { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// The files of one font family. A style without a file of its own is drawn from the nearest one with
// its outline slanted (italic) or thickened (bold).
struct FontFamilyFiles {
    std::string regular;
    std::string bold;
    std::string italic;
    std::string boldItalic;
    int faceIndex = 0;  // the face inside each file (a collection holds several)
};

// A font as labels use it: a primary family and fallback families, tried in order for every character,
// so a Latin label shows Japanese through the CJK family. Line metrics are the primary family's, so lines
// keep one height whatever mix of scripts they hold. Faces are opened on first use; a file that cannot
// be opened is reported once and its family skipped. Sizes are pixels (or units) per em.
class Font {
public:
    explicit Font(std::vector<FontFamilyFiles> families);

    // DejaVu Sans with Noto Sans CJK JP behind it, from their Debian paths (or those set below).
    static const std::shared_ptr<Font>& Default();
    static std::vector<FontFamilyFiles> DebianFamilies();
    // Other files for the default font (tests, other systems); an empty list restores the Debian ones.
    static void SetDefaultFamilies(std::vector<FontFamilyFiles> families);

    const std::vector<FontFamilyFiles>& families() const { return families_; }

    // The face that draws a character in a style: the first family whose face has a glyph for it, else
    // the primary family's (which draws its missing-glyph box). Null only when no face could be opened.
    const FontFace* FaceFor(char32_t codePoint, bool bold, bool italic) const;
    const FontFace* PrimaryFace(bool bold = false, bool italic = false) const;
    bool HasCharacter(char32_t codePoint) const;

    // Metrics of the primary family at a size.
    float Ascent(float size) const;
    float Descent(float size) const;  // positive, below the baseline
    float LineHeight(float size) const;
    // The shaped advance of one character alone (its face's, with fallback).
    float GetCharacterAdvance(char32_t codePoint, float size, FontStyle style = FontStyle::Normal) const;

private:
    struct Family {
        FontFamilyFiles files;
        std::unique_ptr<FontFace> faces[4];
        bool tried[4] = {false, false, false, false};
    };
    const FontFace* Face(Family& family, bool bold, bool italic) const;

    std::vector<FontFamilyFiles> families_;
    mutable std::vector<Family> loaded_;
};

// 26.6 fixed point of a size (rounded), the unit faces and the atlas key sizes by.
int32_t ToSize26_6(float size);

}  // namespace platform
