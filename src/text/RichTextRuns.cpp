/*
 * Splits a tagged text into text, opening and closing segments, giving each a position counted in
 * visible characters. Parse runs once in the constructor: it cuts the text at its tags, then pairs
 * closing tags with opening ones so that both carry the same position. PlainText and Reveal only
 * read the result, and Reveal compares those positions with the typed count to decide what to
 * output.
 */
#include "text/RichTextRuns.h"

#include <exception>

#include "platform/text/Unicode.h"

namespace player {

namespace {

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r'; }

bool IsLetterOrDigitAscii(char32_t c) { return platform::IsLetterOrDigit(c); }

// The name length of an opening tag: letters and digits from its second character on, stopping at the
// first other character or at the tag's last character.
int32_t NameLength(const std::u32string& tag) {
    // "<color=#fff>" gives 5, stopping at the equals sign; "<b>" gives 1, as the final ">" is left
    // out.
    int32_t n = 0;
    for (size_t i = 1; i + 1 < tag.size() && IsLetterOrDigitAscii(tag[i]); ++i) ++n;
    return n;
}

// Whether a closing tag closes an opening one: the opening tag from its second character against the
// closing tag from its third, over the longer of the two names, each cut at its own end.
bool SameName(const std::u32string& open, int32_t nameLength, const std::u32string& close) {
    // A closing tag has three characters besides its name, hence the 3. Comparing over the longer
    // name keeps one name from matching as the start of another: "<b>" against "</bold>" compares
    // "b>" with "bold" and fails, while "<color=#fff>" against "</color>" compares "color" with
    // "color".
    auto length = static_cast<size_t>(std::max<int32_t>(nameLength, static_cast<int32_t>(close.size()) - 3));
    std::u32string a = open.size() > 1 ? open.substr(1, length) : std::u32string();
    std::u32string b = close.size() > 2 ? close.substr(2, length) : std::u32string();
    return a == b;
}

void AppendUtf8(std::string& out, const std::u32string& s, size_t from = 0, size_t count = std::u32string::npos) {
    size_t end = count == std::u32string::npos ? s.size() : std::min(s.size(), from + count);
    for (size_t i = from; i < end; ++i) platform::AppendUtf8(out, s[i]);
}

}  // namespace

RichTextRuns::RichTextRuns(std::string_view text) : source_(text) {
    try {
        Parse();
    } catch (const std::exception&) {
        // A half-built result is dropped whole, so that Reveal falls back to the source and
        // PlainText to an empty text.
        segments_.reset();
        visibleLength_ = 0;
    }
}

void RichTextRuns::Parse() {
    chars_ = platform::DecodeUtf8(source_);
    if (chars_.empty()) return;
    std::vector<Segment> segs;
    const size_t n = chars_.size();
    // cursor is the first character not yet in a segment; search is where to look for the next
    // "<". Search runs ahead of cursor when a "<" turned out to be plain text.
    size_t cursor = 0, search = 0;
    while (true) {
        size_t lt = chars_.find(U'<', search);
        size_t gt = lt == std::u32string::npos ? std::u32string::npos : chars_.find(U'>', lt + 1);
        if (gt == std::u32string::npos) {
            if (cursor < n) {
                Segment s;
                s.text = chars_.substr(cursor);
                s.position = visibleLength_;
                visibleLength_ += static_cast<int32_t>(s.text.size());
                segs.push_back(std::move(s));
            }
            break;
        }
        bool blank = false;
        for (size_t i = lt + 1; i < gt && !blank; ++i) blank = IsBlank(chars_[i]);
        if (blank) {
            // Only this "<" is passed over, so a real tag after it is still found: "a < b <i>"
            // gives the text "a < b " and then the tag "<i>".
            search = lt + 1;
            continue;
        }
        if (lt > cursor) {
            Segment s;
            s.text = chars_.substr(cursor, lt - cursor);
            s.position = visibleLength_;
            visibleLength_ += static_cast<int32_t>(s.text.size());
            segs.push_back(std::move(s));
        }
        Segment tag;
        tag.text = chars_.substr(lt, gt - lt + 1);
        if (tag.text.size() > 1 && tag.text[1] == U'/') {
            tag.kind = Kind::Close;
            // Stays -1 if no opening tag is found, which is below every count Reveal compares
            // with, so an unmatched closing tag is always output.
            tag.position = -1;
        } else {
            tag.kind = Kind::Open;
            tag.position = visibleLength_;
            tag.nameLength = NameLength(tag.text);
        }
        segs.push_back(std::move(tag));
        cursor = search = gt + 1;
    }
    // Closing tags meet their opening tags, innermost first.
    std::vector<bool> matched(segs.size(), false);
    // Going from the last opening tag to the first lets inner tags take the nearest closing tag.
    // In "<b>x<b>y</b>z</b>" the second "<b>" takes the first "</b>", leaving the last one for the
    // outer tag.
    for (size_t o = segs.size(); o-- > 0;) {
        if (segs[o].kind != Kind::Open) continue;
        for (size_t c = o + 1; c < segs.size(); ++c) {
            if (segs[c].kind != Kind::Close || matched[c]) continue;
            if (SameName(segs[o].text, segs[o].nameLength, segs[c].text)) {
                matched[c] = true;
                // With the opening tag's position, the closing tag passes the same test in Reveal,
                // so the two are output together or not at all.
                segs[c].position = segs[o].position;
                break;
            }
        }
    }
    segments_ = std::move(segs);
}

std::string RichTextRuns::PlainText() const {
    std::string out;
    if (!segments_) return out;
    for (const Segment& s : *segments_)
        if (s.kind == Kind::Text) AppendUtf8(out, s.text);
    return out;
}

std::string RichTextRuns::Reveal(int32_t count) const {
    if (count < 1) return {};
    if (!segments_ || count >= visibleLength_) return source_;
    std::string out;
    for (const Segment& s : *segments_) {
        if (s.kind == Kind::Text) {
            // For "ab<b>cd</b>" and a count of 3, "cd" starts at 2, so one character is taken and
            // this pass gives "ab<b>c</b>". The second pass then adds "d" inside the transparent
            // colour.
            int32_t take = count - s.position;
            if (take > 0) AppendUtf8(out, s.text, 0, static_cast<size_t>(std::min<int32_t>(take, static_cast<int32_t>(s.text.size()))));
        } else if (s.position < count) {
            AppendUtf8(out, s.text);
        }
    }
    out += "<color=#00000000>";
    for (const Segment& s : *segments_) {
        if (s.kind != Kind::Text || count >= s.end()) continue;
        auto len = static_cast<int32_t>(s.text.size());
        // The hidden part is the tail of the segment; for a segment not reached yet, the
        // difference exceeds its length and is capped to all of it.
        int32_t keep = std::min(s.end() - count, len);
        AppendUtf8(out, s.text, static_cast<size_t>(len - keep));
    }
    out += "</color>";
    return out;
}

}  // namespace player
