#pragma once

#include <cstdint>

namespace platform {

// The Unicode general category of a code point, each named in full with its two-letter code beside it.
// Looked up in HarfBuzz's Unicode tables, so the whole system answers from one Unicode version.
enum class UnicodeCategory : int32_t {
    UppercaseLetter,       // Lu
    LowercaseLetter,       // Ll
    TitlecaseLetter,       // Lt
    ModifierLetter,        // Lm
    OtherLetter,           // Lo
    NonSpacingMark,        // Mn
    SpacingCombiningMark,  // Mc
    EnclosingMark,         // Me
    DecimalDigitNumber,    // Nd
    LetterNumber,          // Nl
    OtherNumber,           // No
    SpaceSeparator,        // Zs
    LineSeparator,         // Zl
    ParagraphSeparator,    // Zp
    Control,               // Cc
    Format,                // Cf
    Surrogate,             // Cs
    PrivateUse,            // Co
    ConnectorPunctuation,  // Pc
    DashPunctuation,       // Pd
    OpenPunctuation,       // Ps
    ClosePunctuation,      // Pe
    InitialQuotePunctuation,  // Pi
    FinalQuotePunctuation,    // Pf
    OtherPunctuation,      // Po
    MathSymbol,            // Sm
    CurrencySymbol,        // Sc
    ModifierSymbol,        // Sk
    OtherSymbol,           // So
    OtherNotAssigned,      // Cn, and anything beyond U+10FFFF
};

UnicodeCategory GeneralCategory(char32_t codePoint);

// Character classes by category: letters L*, decimal digits Nd, punctuation P*, separators Z*, marks M*.
bool IsLetter(char32_t codePoint);
bool IsDigit(char32_t codePoint);
bool IsLetterOrDigit(char32_t codePoint);
bool IsPunctuation(char32_t codePoint);
bool IsSeparator(char32_t codePoint);
bool IsMark(char32_t codePoint);
// Separators, the controls U+0009 to U+000D and U+0085.
bool IsWhiteSpace(char32_t codePoint);

}  // namespace platform

#include <string>
#include <string_view>

namespace platform {

// UTF-8 to code points and back, for the text engine; an ill-formed sequence gives U+FFFD for its first
// byte and decoding goes on after it.
std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t codePoint);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace platform
