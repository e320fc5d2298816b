#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace player {

// A story text split into visible text and its rich-text tags ("<color=…>", "<b>", their closing tags),
// so that callers can have the text without tags, or reveal it letter by letter without the layout moving.
// A character is a code point. A "<" with white space before its ">" is text, not a tag.
class RichTextRuns {
public:
    enum class Kind { Text, Open, Close };
    struct Segment {
        Kind kind = Kind::Text;
        std::u32string text;
        int32_t position = 0;  // visible characters before it; a closing tag: its opening tag's, or -1
        int32_t nameLength = 0;  // opening tags: letters and digits of the name
        int32_t end() const { return position + static_cast<int32_t>(text.size()); }
    };

    explicit RichTextRuns(std::string_view text);

    const std::string& source() const { return source_; }
    // None when the source is empty or could not be parsed.
    const std::optional<std::vector<Segment>>& segments() const { return segments_; }
    int32_t visibleLength() const { return visibleLength_; }

    // The visible characters, tags removed.
    std::string PlainText() const;
    // The text after `count` characters of typing: those characters with every tag that applies to them,
    // then the rest of the characters without tags inside a fully transparent colour, so the laid-out
    // text keeps its size. Nothing below 1; the source from the visible length on (or when unparsed).
    std::string Reveal(int32_t count) const;

private:
    void Parse();

    std::string source_;
    std::u32string chars_;
    std::optional<std::vector<Segment>> segments_;
    int32_t visibleLength_ = 0;
};

}  // namespace player
