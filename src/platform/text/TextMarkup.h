#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/GraphicsMath.h"

namespace platform {

// How a run of characters is drawn.
struct TextStyle {
    bool bold = false;
    bool italic = false;
    float size = 14.0f;
    Color color{1, 1, 1, 1};
    bool operator==(const TextStyle&) const = default;
};

// Characters (code points) with the style of each, after the label markup was applied.
struct StyledText {
    std::u32string chars;
    std::vector<uint32_t> styleOf;  // per character, an index into styles
    std::vector<TextStyle> styles;
};

// The label markup: <b>, <i>, <size=N>, <color=#RGB|#RRGGBB|#RRGGBBAA|name>, each closed by its </…>, nested
// up to kMaxMarkupDepth. A tag that is unknown, malformed, beyond the depth or not closed in order (a
// closing tag must close the innermost open one) is drawn as the text it is. A colour tag replaces the
// base colour and multiplies its alpha; sizes in tags are absolute.
inline constexpr int kMaxMarkupDepth = 32;
StyledText ParseMarkup(std::string_view utf8, const TextStyle& base, bool richText = true);

// A colour by name or hex form as the colour tag reads it; false when it is neither.
bool ParseMarkupColor(std::string_view value, Color& out);

}  // namespace platform
