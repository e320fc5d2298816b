#include "text/RichTextRuns.h"

#include <gtest/gtest.h>

namespace player {
namespace {

TEST(RichTextRuns, SplitsVisibleTextFromTags) {
    struct Case {
        std::string text;
        int visible;
        std::string plain;
        size_t segments;
    };
    const Case cases[] = {
        {"a<b>bc</b>d", 4, "abcd", 5},
        {"1 < 2 > 0", 9, "1 < 2 > 0", 1},  // blanks between the brackets: no tag
        {"<color=#ff0000>red</color> and <size=40>big</size>", 11, "red and big", 7},
        {"x < y<b>z</b>", 6, "x < yz", 4},
        {"a<b", 3, "a<b", 1},
        {"<>", 0, "", 1},
        {"日本<b>語</b>です", 5, "日本語です", 5},  // a character is a code point
        {"", 0, "", 0},
    };
    for (const Case& c : cases) {
        RichTextRuns r(c.text);
        EXPECT_EQ(r.visibleLength(), c.visible) << c.text;
        EXPECT_EQ(r.PlainText(), c.plain) << c.text;
        EXPECT_EQ(r.segments() ? r.segments()->size() : 0u, c.segments) << c.text;
    }
    EXPECT_FALSE(RichTextRuns("").segments().has_value());
}

TEST(RichTextRuns, RevealKeepsTheTagsOfTheRevealedCharactersAndHidesTheRest) {
    const std::string hide = "<color=#00000000>";
    struct Case {
        std::string text;
        int count;
        std::string out;
    };
    const Case cases[] = {
        {"a<b>bc</b>d", 2, "a<b>b</b>" + hide + "cd</color>"},
        {"a<b>bc</b>d", 1, "a" + hide + "bcd</color>"},
        {"a<b>bc</b>d", 3, "a<b>bc</b>" + hide + "d</color>"},
        {"a<b>bc</b>d", 4, "a<b>bc</b>d"},
        {"a<b>bc</b>d", 9, "a<b>bc</b>d"},
        {"a<b>bc</b>d", 0, ""},
        {"a<b>bc</b>d", -3, ""},
        // Unmatched tags pass through the revealed part unchanged: an opening tag once reached, a
        // closing tag always.
        {"ab<i>cd", 3, "ab<i>c" + hide + "d</color>"},
        {"ab</i>cd", 1, "a</i>" + hide + "bcd</color>"},
        // A colour tag with a value closes with its bare name.
        {"<color=#fff>ab</color>cd", 1, "<color=#fff>a</color>" + hide + "bcd</color>"},
        // Names are compared inside both tags: "</bold>" does not close "<b>".
        {"<b>ab</bold>cd", 1, "<b>a</bold>" + hide + "bcd</color>"},
        {"<b>x</b><color=red>y</color>z", 2, "<b>x</b><color=red>y</color>" + hide + "z</color>"},
        {"日本<b>語</b>です", 3, "日本<b>語</b>" + hide + "です</color>"},
    };
    for (const Case& c : cases) EXPECT_EQ(RichTextRuns(c.text).Reveal(c.count), c.out) << c.text << " " << c.count;
}

TEST(RichTextRuns, ClosingTagsFindTheirOpeningTags) {
    RichTextRuns r("<b>a<b>b</b>c</b><i>d");
    ASSERT_TRUE(r.segments());
    std::vector<int> closing;
    for (const auto& s : *r.segments())
        if (s.kind == RichTextRuns::Kind::Close) closing.push_back(s.position);
    // Innermost first: the first </b> closes the second <b> (at 1), the second the first (at 0).
    EXPECT_EQ(closing, (std::vector<int>{1, 0}));
    RichTextRuns stray("a</b>");
    EXPECT_EQ(stray.segments()->back().position, -1);
}

}  // namespace
}  // namespace player
