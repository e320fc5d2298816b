#pragma once

#include <string>
#include <string_view>

namespace player {

// Line breaking for Japanese story text shown in fixed columns: whether a text is mostly Japanese, and
// breaks at a fixed number of characters (code points) per line that keep punctuation and a few marks
// off the start of a line.
class JapaneseLineBreaker {
public:
    static constexpr char32_t kIgnored = 0x200B;  // zero width space

    // Japanese characters (CJK ideographs, kana and CJK punctuation, full-width forms) against the others,
    // leaving out controls, spaces, digits, separators and punctuation: mostly Japanese when the others are
    // fewer than twice the Japanese ones.
    static bool IsMostlyJapanese(std::string_view text);
    // Breaks into lines of at most `charactersPerLine`: zero width spaces and existing line breaks are
    // dropped and "..." becomes "…" first; a break moves back so that no line starts with a character
    // that may not start one, unless that would leave the line shorter than half.
    static std::string BreakLines(std::string_view text, int charactersPerLine);
    // Punctuation and "っ？！。、…：；）°ー〜" may not start a line.
    static bool CanStartLine(char32_t c);
};

}  // namespace player
