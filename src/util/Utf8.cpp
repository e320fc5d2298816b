/*
 * Converts between UTF-8, UTF-16 and code points, and checks or repairs UTF-8. Everything that
 * reads UTF-8 goes through Next, so counting, conversion and repair agree on where an ill-formed
 * part ends. Everything that writes UTF-8 from code points goes through Append, which keeps the
 * output well-formed. Bad input never raises an error here; it turns into kReplacement, or makes
 * IsValid return false.
 */
#include "util/Utf8.h"

#include <cstdint>
#include <cstring>

namespace player::utf8 {

// The caller must ensure pos < s.size(), since the first byte is read unchecked. E2 82 AC starts
// with cp = 2, becomes 0x82 after the second byte and 0x20AC after the third, and pos moves by 3.
char32_t Next(std::string_view s, size_t& pos) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    // The second byte's range excludes overlong forms, surrogates and values above U+10FFFF, so any prefix
    // that passes these checks can still become a well-formed sequence.
    size_t need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1, cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2, cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3, cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        // A stray continuation byte, or a lead byte that no well-formed sequence starts with, is
        // consumed alone.
        ++pos;
        return kReplacement;
    }
    for (size_t i = 1; i <= need; ++i) {
        // The maximal subpart ends here: it is replaced as one, and the byte that broke it starts afresh.
        if (pos + i >= s.size() || byte(pos + i) < lo || byte(pos + i) > hi) {
            // E0 80 fails at i = 1, so pos moves by one and 80 is then judged by itself, giving
            // two replacements in all.
            pos += i;
            return kReplacement;
        }
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
        // The narrowed range applies to the second byte alone; later ones may be anything from 80
        // to BF.
        lo = 0x80, hi = 0xBF;
    }
    pos += need + 1;
    return cp;
}

void Append(std::string& out, char32_t cp) {
    // Surrogates and values above U+10FFFF have no UTF-8 form, so they are replaced before the
    // length is chosen.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsValid(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        // Most texts are ASCII: step over it 32 bytes at a time, then eight.
        constexpr uint64_t kHigh = 0x8080808080808080ull;
        for (uint64_t w[4]; pos + 32 <= text.size(); pos += 32) {
            std::memcpy(w, text.data() + pos, 32);
            // The block may still start with ASCII; the narrower loop and the single-byte step
            // below find the exact position.
            if ((w[0] | w[1] | w[2] | w[3]) & kHigh) break;
        }
        for (uint64_t word; pos + 8 <= text.size(); pos += 8) {
            std::memcpy(&word, text.data() + pos, 8);
            if (word & kHigh) break;
        }
        if (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        if (pos >= text.size()) break;
        size_t before = pos;
        char32_t cp = Next(text, pos);
        // Next returns kReplacement both for a failure and for a real U+FFFD in the text. Length
        // alone cannot tell them apart, as a cut-off four-byte sequence also consumes three bytes,
        // so the bytes are compared too.
        if (cp == kReplacement && !(pos - before == 3 && text.substr(before, 3) == "\xEF\xBF\xBD")) return false;
    }
    return true;
}

std::string Sanitize(std::string_view text) {
    if (IsValid(text)) return std::string(text);
    std::string out;
    // Just a starting size: one bad byte grows to the three bytes of U+FFFD.
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) Append(out, Next(text, pos));
    return out;
}

size_t CodePointCount(std::string_view text) {
    size_t n = 0, pos = 0;
    while (pos < text.size()) {
        Next(text, pos);
        ++n;
    }
    return n;
}

// Must stay equal to the size of what ToUtf16 returns for the same text.
size_t Utf16Length(std::string_view text) {
    size_t n = 0, pos = 0;
    while (pos < text.size()) n += Next(text, pos) >= 0x10000 ? 2 : 1;
    return n;
}

std::u16string ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = Next(text, pos);
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200
            // give DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string FromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            char32_t cp = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            Append(out, cp);
            ++i;
        } else {
            // A lone surrogate consumes one unit, so whatever follows it is still decoded by
            // itself.
            Append(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
        }
    }
    return out;
}

std::vector<char32_t> ToCodePoints(std::string_view text) {
    std::vector<char32_t> out;
    size_t pos = 0;
    while (pos < text.size()) out.push_back(Next(text, pos));
    return out;
}

std::string FromCodePoints(const std::vector<char32_t>& cps) {
    std::string out;
    for (char32_t cp : cps) Append(out, cp);
    return out;
}

}  // namespace player::utf8
