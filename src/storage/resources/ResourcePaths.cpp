/*
 * Tests and transforms path text without looking at the file system, so links have to be checked
 * by the caller.
 */
#include "storage/resources/ResourcePaths.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

#include "platform/services/Files.h"
#include "util/Utf8.h"

namespace player {

bool ResourcePaths::IsSafeRelative(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    if (path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        // Only a whole component counts: "a/../b" and "a\.." are refused, while "a..b/c" passes.
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string ResourcePaths::Join(std::string_view base, std::string_view entry) {
    if (!entry.empty() && entry.front() == '/') return std::string(entry);
    return platform::Files::Join(base, entry);
}

namespace {

// The C.UTF-8 locale carries the full Unicode case tables; the plain "C" locale would fold ASCII only.
locale_t CaseLocale() {
    // Made once, on first use, and kept for the life of the process.
    static locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (l == static_cast<locale_t>(0)) l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
        return l;
    }();
    return locale;
}

}  // namespace

std::string ResourcePaths::ToLower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    locale_t locale = CaseLocale();
    size_t pos = 0;
    while (pos < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[pos]);
        // ASCII is lowered by hand and skips both the decoding and the locale, so it folds even
        // when no locale could be made.
        if (c < 0x80) {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            ++pos;
            continue;
        }
        char32_t cp = utf8::Next(text, pos);
        if (locale != static_cast<locale_t>(0)) {
            wint_t lower = towlower_l(static_cast<wint_t>(cp), locale);
            // A result that is zero, a surrogate or above U+10FFFF could not be written as proper
            // UTF-8 text, so the original code point is kept.
            if (lower != 0 && lower <= 0x10FFFF && !(lower >= 0xD800 && lower <= 0xDFFF)) cp = static_cast<char32_t>(lower);
        }
        utf8::Append(out, cp);
    }
    return out;
}

}  // namespace player
