/*
 * Splits rich text into visible characters and a style index for each. ParseMarkup makes two
 * passes: the first finds the tags and pairs them, the second copies the characters and keeps a
 * stack of styles for the pairs around them. Whatever is not part of a pair, such as an unknown,
 * unclosed or wrongly nested tag, stays in the text as ordinary characters. ParseMarkupColor reads
 * colour values for the tags and can be called separately.
 */
#include "platform/text/TextMarkup.h"

#include <algorithm>
#include <cctype>

#include "platform/text/Unicode.h"

namespace platform {

namespace {

enum class TagKind { Bold, Italic, Size, Color };

struct Tag {
    size_t begin = 0, end = 0;  // character range of the tag, '<' to past '>'
    TagKind kind = TagKind::Bold;
    bool closing = false;
    float size = 0;
    Color color;
    bool matched = false;
};

// Only a is lowered, so b has to be given in lower case. Characters beyond ASCII match nothing in
// an ASCII name.
bool EqualsIgnoreCase(std::u32string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char32_t c = a[i];
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (c != static_cast<unsigned char>(b[i])) return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Parses the tag that starts at chars[at] == '<'; false when it is none of the known tags.
bool ParseTag(const std::u32string& chars, size_t at, Tag& tag) {
    size_t close = chars.find(U'>', at + 1);
    // The length limit keeps a stray '<' from being taken together with a distant '>'.
    if (close == std::u32string::npos || close - at > 64) return false;
    std::u32string_view body(chars.data() + at + 1, close - at - 1);
    tag = Tag{};
    tag.begin = at;
    tag.end = close + 1;
    if (!body.empty() && body[0] == U'/') {
        tag.closing = true;
        body.remove_prefix(1);
    }
    size_t eq = body.find(U'=');
    std::u32string_view name = body.substr(0, eq);
    std::u32string_view value = eq == std::u32string_view::npos ? std::u32string_view() : body.substr(eq + 1);
    if (EqualsIgnoreCase(name, "b")) tag.kind = TagKind::Bold;
    else if (EqualsIgnoreCase(name, "i")) tag.kind = TagKind::Italic;
    else if (EqualsIgnoreCase(name, "size")) tag.kind = TagKind::Size;
    else if (EqualsIgnoreCase(name, "color")) tag.kind = TagKind::Color;
    else return false;
    bool hasValue = eq != std::u32string_view::npos;
    // Closing tags and the bold and italic tags must have no '='; "</size=3>" is therefore plain
    // text.
    if (tag.closing || tag.kind == TagKind::Bold || tag.kind == TagKind::Italic) return !hasValue;
    // Quotes are removed only as a pair, and the length test keeps a single quote character from
    // counting as both.
    if (value.size() >= 2 && value.front() == U'"' && value.back() == U'"') value = value.substr(1, value.size() - 2);
    if (value.empty()) return false;
    std::string ascii;
    for (char32_t c : value) {
        if (c < 0x21 || c > 0x7E) return false;
        ascii.push_back(static_cast<char>(c));
    }
    if (tag.kind == TagKind::Size) {
        // Four digits at most, so sizes run from 1 to 9999 and n cannot overflow. Signs, fractions
        // and zero make the tag plain text.
        if (ascii.size() > 4) return false;
        int n = 0;
        for (char c : ascii) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        if (n < 1) return false;
        tag.size = static_cast<float>(n);
        return true;
    }
    return ParseMarkupColor(ascii, tag.color);
}

}  // namespace

// Accepts '#' with 3, 6 or 8 hex digits, or a colour name in any case. All digits are checked
// before out is written, so a failed call leaves it unchanged.
bool ParseMarkupColor(std::string_view v, Color& out) {
    if (!v.empty() && v[0] == '#') {
        std::string_view hex = v.substr(1);
        // This check also bounds the writes into d below.
        if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return false;
        int d[8];
        for (size_t i = 0; i < hex.size(); ++i)
            if ((d[i] = HexDigit(hex[i])) < 0) return false;
        // In the short form a digit fills both halves: "#f80" gives 255, 136 and 0, the same as
        // "#ff8800".
        auto ch = [](int hi, int lo) { return static_cast<float>(hi * 16 + lo) / 255.0f; };
        if (hex.size() == 3)
            out = {ch(d[0], d[0]), ch(d[1], d[1]), ch(d[2], d[2]), 1.0f};
        else
            out = {ch(d[0], d[1]), ch(d[2], d[3]), ch(d[4], d[5]), hex.size() == 8 ? ch(d[6], d[7]) : 1.0f};
        return true;
    }
    struct Named {
        const char* name;
        uint32_t rgb;
    };
    static constexpr Named kNames[] = {
        {"aqua", 0x00FFFF},   {"black", 0x000000},  {"blue", 0x0000FF},      {"brown", 0xA52A2A},
        {"cyan", 0x00FFFF},   {"darkblue", 0x0000A0}, {"fuchsia", 0xFF00FF}, {"green", 0x008000},
        {"grey", 0x808080},   {"gray", 0x808080},   {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},
        {"magenta", 0xFF00FF}, {"maroon", 0x800000}, {"navy", 0x000080},     {"olive", 0x808000},
        {"orange", 0xFFA500}, {"purple", 0x800080}, {"red", 0xFF0000},       {"silver", 0xC0C0C0},
        {"teal", 0x008080},   {"white", 0xFFFFFF},  {"yellow", 0xFFFF00},
    };
    std::string lower(v);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const Named& n : kNames)
        if (lower == n.name) {
            out = {static_cast<float>((n.rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((n.rgb >> 8) & 0xFF) / 255.0f,
                   static_cast<float>(n.rgb & 0xFF) / 255.0f, 1.0f};
            return true;
        }
    return false;
}

// styles[0] is always the base style, and styleOf has one entry for each character, so any
// character's style can be looked up without a check.
StyledText ParseMarkup(std::string_view utf8, const TextStyle& base, bool richText) {
    StyledText out;
    std::u32string chars = DecodeUtf8(utf8);
    out.styles.push_back(base);
    if (!richText) {
        out.chars = std::move(chars);
        out.styleOf.assign(out.chars.size(), 0);
        return out;
    }

    // First the tags and which of them pair up, innermost first.
    std::vector<Tag> tags;
    // Holds positions in tags rather than pointers, because tags grows while they are in use.
    std::vector<size_t> open;
    // After a '<' that starts no tag the search moves on by one character, so in "<<b>" the second
    // '<' is still recognised.
    for (size_t i = chars.find(U'<'); i != std::u32string::npos; i = chars.find(U'<', i + 1)) {
        Tag tag;
        if (!ParseTag(chars, i, tag)) continue;
        if (!tag.closing) {
            if (open.size() >= static_cast<size_t>(kMaxMarkupDepth)) continue;  // too deep: drawn as text
            open.push_back(tags.size());
            tags.push_back(tag);
        } else if (!open.empty() && tags[open.back()].kind == tag.kind) {
            // Only the innermost open tag can be closed. In "<b><i>x</b>" the closing tag meets an
            // open italic, so nothing pairs and all of it is drawn as text.
            tags[open.back()].matched = true;
            tag.matched = true;
            open.pop_back();
            tags.push_back(tag);
        }
        i = tag.end - 1;
    }

    // Then the characters, with the styles of the pairs around them.
    std::vector<TextStyle> stack{base};
    uint32_t current = 0;
    auto styleIndex = [&](const TextStyle& s) -> uint32_t {
        // Looks at the current style and then at the last eight, so heavy markup stays cheap to
        // process. An equal style further back is missed and stored again, which costs only
        // memory.
        if (out.styles[current] == s) return current;
        for (size_t k = out.styles.size(); k-- > 0 && k + 8 >= out.styles.size();)
            if (out.styles[k] == s) return static_cast<uint32_t>(k);
        out.styles.push_back(s);
        return static_cast<uint32_t>(out.styles.size() - 1);
    };
    out.chars.reserve(chars.size());
    out.styleOf.reserve(chars.size());
    size_t next = 0;  // next tag to reach
    for (size_t i = 0; i < chars.size();) {
        while (next < tags.size() && !tags[next].matched) ++next;
        if (next < tags.size() && tags[next].begin == i) {
            const Tag& t = tags[next++];
            if (t.closing) {
                // Paired tags nest properly, so this never removes the base style.
                stack.pop_back();
            } else {
                TextStyle s = stack.back();
                switch (t.kind) {
                    case TagKind::Bold: s.bold = true; break;
                    case TagKind::Italic: s.italic = true; break;
                    case TagKind::Size: s.size = t.size; break;
                    // The alpha is multiplied by the base colour's, so fading the whole text fades
                    // coloured parts too: a tag alpha of 1 under a base of 0.5 gives 0.5. Taking
                    // base rather than the enclosing style keeps nested colour tags from
                    // multiplying each other.
                    case TagKind::Color: s.color = {t.color.r, t.color.g, t.color.b, t.color.a * base.color.a}; break;
                }
                stack.push_back(s);
            }
            current = styleIndex(stack.back());
            i = t.end;
            continue;
        }
        out.chars.push_back(chars[i]);
        out.styleOf.push_back(current);
        ++i;
    }
    return out;
}

}  // namespace platform
