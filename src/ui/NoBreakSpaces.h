#pragma once

#include <string>
#include <string_view>

namespace player {

// Every space (U+0020) made a no-break space (U+00A0), so a short UI text (a name plate, a dialog line
// laid out in columns) does not wrap between its words.
inline std::string NoBreakSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ' ')
            out += "\u00A0";
        else
            out += c;
    }
    return out;
}

}  // namespace player
