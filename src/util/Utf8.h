#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

namespace player::utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `pos` and advances it. An ill-formed sequence gives U+FFFD and advances past
// its maximal subpart (the longest start of a well-formed sequence, at least one byte), as Unicode
// recommends and Python and ICU do: "61 E6 97" is "a" and one U+FFFD.
char32_t Next(std::string_view text, size_t& pos);

void Append(std::string& out, char32_t codePoint);

bool IsValid(std::string_view text);

// The text with every maximal ill-formed subpart replaced by one U+FFFD.
std::string Sanitize(std::string_view text);

// Unicode code points (each maximal ill-formed subpart counts one, as the U+FFFD it becomes).
size_t CodePointCount(std::string_view text);

// Length in UTF-16 code units: a code point above U+FFFF counts two, each maximal ill-formed subpart one.
// Where the stored timings count characters (the auto mode's wait per character) this is the count.
size_t Utf16Length(std::string_view text);

std::u16string ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string FromUtf16(std::u16string_view text);

std::vector<char32_t> ToCodePoints(std::string_view text);
std::string FromCodePoints(const std::vector<char32_t>& codePoints);

}  // namespace player::utf8
