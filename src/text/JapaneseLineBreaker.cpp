/*
 * Decides whether a text counts as Japanese and inserts line breaks at a fixed column count,
 * working on decoded code points so that a multi-byte character is never split.
 */
#include "text/JapaneseLineBreaker.h"

#include <exception>

#include "platform/services/Log.h"
#include "platform/text/Unicode.h"

namespace player {

// With one Japanese character, one other still passes (1 < 2) but two do not (2 < 2). A text with
// nothing to count gives 0 < 0, so false.
bool JapaneseLineBreaker::IsMostlyJapanese(std::string_view text) {
    if (text.empty()) return false;
    int japanese = 0, other = 0;
    for (char32_t c : platform::DecodeUtf8(text)) {
        if (c < 0x21 || c == kIgnored || platform::IsSeparator(c) || platform::IsDigit(c) || platform::IsPunctuation(c))
            continue;
        if ((c >= 0x4E00 && c <= 0x9FBF) || (c >= 0x3000 && c <= 0x30FF) || (c >= 0xFF00 && c <= 0xFFEF))
            ++japanese;
        else
            ++other;
    }
    return other < 2 * japanese;
}

bool JapaneseLineBreaker::CanStartLine(char32_t c) {
    static constexpr std::u32string_view kNever = U"っ？！。、…：；）°ー〜";
    return !platform::IsPunctuation(c) && kNever.find(c) == std::u32string_view::npos;
}

std::string JapaneseLineBreaker::BreakLines(std::string_view text, int charactersPerLine) {
    const int L = charactersPerLine;
    if (L < 1 || text.empty()) return std::string(text);
    std::u32string chars;
    try {
        // In this order: zero width spaces out, "..." to "…", then line breaks out.
        std::u32string in = platform::DecodeUtf8(text);
        std::erase(in, kIgnored);
        chars.reserve(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            if (in[i] == U'.' && i + 2 < in.size() && in[i + 1] == U'.' && in[i + 2] == U'.') {
                chars.push_back(U'…');
                i += 2;
            } else {
                chars.push_back(in[i]);
            }
        }
        std::erase_if(chars, [](char32_t c) { return c == U'\r' || c == U'\n'; });
        size_t start = 0;
        // The strict comparison leaves a rest of exactly L characters unbroken, and it keeps the
        // index start + L below within the text.
        while (start + static_cast<size_t>(L) < chars.size()) {
            int j = 0;
            // k is the offset of the character that would begin the next line, so the search runs
            // from a full line backwards. With L = 10 and "。" at offset 10, a permitted character
            // at offset 9 gives j = 9. A j of 4 is under half, so the line is cut at 10 after all;
            // 5 is accepted.
            for (int k = L; k >= 0; --k)
                if (CanStartLine(chars[start + static_cast<size_t>(k)])) {
                    j = k;
                    break;
                }
            // A line holds at least one character: at one per line, breaking before the first would
            // make an empty line and never move on.
            size_t at = start + static_cast<size_t>(j < L / 2 || j == 0 ? L : j);
            chars.insert(chars.begin() + static_cast<std::ptrdiff_t>(at), U'\n');
            // Steps over the inserted break, so that it is not counted in the next line.
            start = at + 1;
        }
    } catch (const std::exception& e) {
        platform::Log::Warning(e.what());
    }
    return platform::EncodeUtf8(chars);
}

}  // namespace player
