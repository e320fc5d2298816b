/*
 * Classifies code points and converts between UTF-8 and code points. The class tests ask
 * GeneralCategory(), which maps HarfBuzz's answer to the enum used here, and most then compare
 * against a span of neighbouring enum values, so they depend on the order in which UnicodeCategory
 * is declared. Neither conversion reports an error; U+FFFD stands in the output where input was
 * refused.
 */
#include "platform/text/Unicode.h"

#include <hb.h>

namespace platform {

UnicodeCategory GeneralCategory(char32_t codePoint) {
    if (codePoint > 0x10FFFF) return UnicodeCategory::OtherNotAssigned;
    static hb_unicode_funcs_t* funcs = hb_unicode_funcs_get_default();
    // Matched name by name because HarfBuzz numbers its categories in a different order, so a
    // plain cast would give wrong results.
    switch (hb_unicode_general_category(funcs, codePoint)) {
        case HB_UNICODE_GENERAL_CATEGORY_CONTROL: return UnicodeCategory::Control;
        case HB_UNICODE_GENERAL_CATEGORY_FORMAT: return UnicodeCategory::Format;
        case HB_UNICODE_GENERAL_CATEGORY_UNASSIGNED: return UnicodeCategory::OtherNotAssigned;
        case HB_UNICODE_GENERAL_CATEGORY_PRIVATE_USE: return UnicodeCategory::PrivateUse;
        case HB_UNICODE_GENERAL_CATEGORY_SURROGATE: return UnicodeCategory::Surrogate;
        case HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER: return UnicodeCategory::LowercaseLetter;
        case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER: return UnicodeCategory::ModifierLetter;
        case HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER: return UnicodeCategory::OtherLetter;
        case HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER: return UnicodeCategory::TitlecaseLetter;
        case HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER: return UnicodeCategory::UppercaseLetter;
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK: return UnicodeCategory::SpacingCombiningMark;
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return UnicodeCategory::EnclosingMark;
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK: return UnicodeCategory::NonSpacingMark;
        case HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER: return UnicodeCategory::DecimalDigitNumber;
        case HB_UNICODE_GENERAL_CATEGORY_LETTER_NUMBER: return UnicodeCategory::LetterNumber;
        case HB_UNICODE_GENERAL_CATEGORY_OTHER_NUMBER: return UnicodeCategory::OtherNumber;
        case HB_UNICODE_GENERAL_CATEGORY_CONNECT_PUNCTUATION: return UnicodeCategory::ConnectorPunctuation;
        case HB_UNICODE_GENERAL_CATEGORY_DASH_PUNCTUATION: return UnicodeCategory::DashPunctuation;
        case HB_UNICODE_GENERAL_CATEGORY_CLOSE_PUNCTUATION: return UnicodeCategory::ClosePunctuation;
        case HB_UNICODE_GENERAL_CATEGORY_FINAL_PUNCTUATION: return UnicodeCategory::FinalQuotePunctuation;
        case HB_UNICODE_GENERAL_CATEGORY_INITIAL_PUNCTUATION: return UnicodeCategory::InitialQuotePunctuation;
        case HB_UNICODE_GENERAL_CATEGORY_OTHER_PUNCTUATION: return UnicodeCategory::OtherPunctuation;
        case HB_UNICODE_GENERAL_CATEGORY_OPEN_PUNCTUATION: return UnicodeCategory::OpenPunctuation;
        case HB_UNICODE_GENERAL_CATEGORY_CURRENCY_SYMBOL: return UnicodeCategory::CurrencySymbol;
        case HB_UNICODE_GENERAL_CATEGORY_MODIFIER_SYMBOL: return UnicodeCategory::ModifierSymbol;
        case HB_UNICODE_GENERAL_CATEGORY_MATH_SYMBOL: return UnicodeCategory::MathSymbol;
        case HB_UNICODE_GENERAL_CATEGORY_OTHER_SYMBOL: return UnicodeCategory::OtherSymbol;
        case HB_UNICODE_GENERAL_CATEGORY_LINE_SEPARATOR: return UnicodeCategory::LineSeparator;
        case HB_UNICODE_GENERAL_CATEGORY_PARAGRAPH_SEPARATOR: return UnicodeCategory::ParagraphSeparator;
        case HB_UNICODE_GENERAL_CATEGORY_SPACE_SEPARATOR: return UnicodeCategory::SpaceSeparator;
    }
    return UnicodeCategory::OtherNotAssigned;
}

bool IsLetter(char32_t c) {
    auto k = GeneralCategory(c);
    // Covers Lu, Ll, Lt, Lm and Lo, which stand next to each other in the enum; a value inserted
    // between them would count as a letter.
    return k >= UnicodeCategory::UppercaseLetter && k <= UnicodeCategory::OtherLetter;
}

bool IsDigit(char32_t c) { return GeneralCategory(c) == UnicodeCategory::DecimalDigitNumber; }

bool IsLetterOrDigit(char32_t c) { return IsLetter(c) || IsDigit(c); }

bool IsPunctuation(char32_t c) {
    auto k = GeneralCategory(c);
    // Connector, dash, open, close, both quote kinds and other punctuation; symbols such as + or $
    // come after this span and do not count.
    return k >= UnicodeCategory::ConnectorPunctuation && k <= UnicodeCategory::OtherPunctuation;
}

bool IsSeparator(char32_t c) {
    auto k = GeneralCategory(c);
    return k >= UnicodeCategory::SpaceSeparator && k <= UnicodeCategory::ParagraphSeparator;
}

bool IsMark(char32_t c) {
    auto k = GeneralCategory(c);
    return k >= UnicodeCategory::NonSpacingMark && k <= UnicodeCategory::EnclosingMark;
}

// The controls are listed by hand because their category is Control, not a separator. The no-break
// space U+00A0 counts, being a space separator, while the zero-width space U+200B is a format
// character and does not.
bool IsWhiteSpace(char32_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x85 || IsSeparator(c); }

}  // namespace platform

namespace platform {

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    // No code point takes less than one byte, so this is enough for any input.
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
        char32_t cp = len == 4 ? (b & 0x07u) : len == 3 ? (b & 0x0Fu) : (b & 0x1Fu);
        // The whole sequence has to fit in what is left, which keeps the loop below from reading
        // past the end; length 0 refuses bytes such as a stray 0x80.
        bool ok = len > 0 && i + static_cast<size_t>(len) <= n;
        for (int k = 1; ok && k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends
            // as 0x20AC, the euro sign.
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are ill-formed.
        if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
            ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // One byte is skipped, not the presumed length, so a valid character after a broken
            // start is kept: E2 41 gives U+FFFD and then A, and a cut-off E2 82 gives U+FFFD
            // twice.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    // Surrogates and values past U+10FFFF have no UTF-8 form, so they come out as U+FFFD, the
    // bytes EF BF BD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        // Four bytes carry 3 + 6 + 6 + 6 bits: U+1F600 becomes F0 9F 98 80.
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    // A lower bound, one byte per character; text beyond ASCII makes the string grow.
    out.reserve(text.size());
    for (char32_t c : text) AppendUtf8(out, c);
    return out;
}

}  // namespace platform
