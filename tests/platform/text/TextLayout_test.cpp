/*
 * Checks text from markup to placed lines, then the Unicode tables and UTF-8 conversion beneath
 * it. ParseMarkup turns a string into characters with a style for each, and LayoutText turns the
 * string and a TextSettings into lines and glyphs. Small helpers flatten those results into plain
 * strings, so that a table row can hold a whole expected outcome. Expected widths are mostly
 * measured with the engine itself through PreferredWidth, so a wrapping row tests where a line
 * breaks and not how wide a letter is. The tests pass nothing to each other, but the category test
 * needs a working Python.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/text/Font.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextMarkup.h"
#include "platform/text/Unicode.h"
#include "support/TestSupport.h"

namespace {

using namespace platform;

// One letter per character: '.' plain, 'B' bold, 'I' italic, 'X' both.
std::string Faces(const StyledText& t) {
    std::string out;
    // styleOf holds one index into styles per decoded character, so the result is as long as the
    // character count, not the UTF-8 byte count.
    for (uint32_t s : t.styleOf) {
        const TextStyle& st = t.styles[s];
        out += st.bold && st.italic ? 'X' : st.bold ? 'B' : st.italic ? 'I' : '.';
    }
    return out;
}

// Nests one "x" inside n pairs of tags: n = 2 with the bold tags gives "<b><b>x</b></b>".
std::string Deep(int n, const std::string& open, const std::string& close) {
    std::string s;
    for (int i = 0; i < n; ++i) s += open;
    s += "x";
    for (int i = 0; i < n; ++i) s += close;
    return s;
}

// A tag that is refused stays in the text, so its own characters need face letters too: "<u>x</u>"
// expects eight dots.
TEST(TextMarkup, TagsStyleTheirCharactersAndAnythingElseIsText) {
    struct Case {
        std::string in, plain, faces;
    };
    // In the crossed row, </b> meets an open <i> and becomes text, then </i> closes the italic.
    // The <b> is never closed, so it is text as well: three plain characters, then "x</b>" in
    // italic. With 33 levels, 32 closing tags use up the 32 open ones, so the refused <b> and the
    // x are bold and the last </b> is plain.
    const Case cases[] = {
        {"a<b>b</b>c", "abc", ".B."},
        {"<b><i>x</i></b>y", "xy", "X."},
        {"<B>x</b>", "x", "B"},
        {"<u>x</u>", "<u>x</u>", "........"},
        {"<b>x", "<b>x", "...."},
        {"x</b>", "x</b>", "....."},
        {"<b><i>x</b></i>", "<b>x</b>", "...IIIII"},  // a closing tag closes only the innermost open one
        {"<b >x</b>", "<b >x</b>", "........."},
        {"1 < 2 > 0", "1 < 2 > 0", "........."},
        {"<size=0>x</size>", "<size=0>x</size>", "................"},
        {"<size=12a>x</size>", "<size=12a>x</size>", ".................."},
        {"<color=#12345>x</color>", "<color=#12345>x</color>", "......................."},
        {"<color=nope>x</color>", "<color=nope>x</color>", "....................."},
        {Deep(32, "<b>", "</b>"), "x", "B"},
        {Deep(33, "<b>", "</b>"), "<b>x</b>", "BBBB...."},  // the 33rd level is too deep: drawn as text
    };
    TextStyle base;
    for (const Case& c : cases) {
        StyledText t = ParseMarkup(c.in, base);
        EXPECT_EQ(EncodeUtf8(t.chars), c.plain) << c.in;
        EXPECT_EQ(Faces(t), c.faces) << c.in;
    }
    // With the last argument false the tags are not read at all, even well-formed ones.
    StyledText plain = ParseMarkup("<b>x</b>", base, false);
    EXPECT_EQ(EncodeUtf8(plain.chars), "<b>x</b>");
}

TEST(TextMarkup, SizesAndColours) {
    TextStyle base;
    base.size = 16;
    // A base alpha of 0.5 shows that a tag's alpha multiplies it: the 80 in #00ff0080 is 128,
    // giving 0.5 * 128 / 255, about 0.251.
    base.color = {0.2f, 0.4f, 0.6f, 0.5f};
    StyledText t = ParseMarkup("<size=20>a<color=#f00>b</color></size><color=#00ff0080>c</color><color=Orange>d</color>e", base);
    ASSERT_EQ(EncodeUtf8(t.chars), "abcde");
    auto style = [&](int i) { return t.styles[t.styleOf[static_cast<size_t>(i)]]; };
    EXPECT_EQ(style(0).size, 20);
    // The inner colour tag changes only the colour, so b keeps the size of the tag around it.
    EXPECT_EQ(style(1).size, 20);
    EXPECT_EQ(style(2).size, 16);
    EXPECT_EQ(style(1).color, (Color{1, 0, 0, 0.5f}));  // the tag's colour, the base alpha kept
    EXPECT_NEAR(style(2).color.g, 1.0f, 1e-6);
    EXPECT_NEAR(style(2).color.a, 0.5f * 128 / 255, 1e-6);
    EXPECT_NEAR(style(3).color.g, 165 / 255.0f, 1e-6);
    EXPECT_EQ(style(4).color, base.color);
}

// The default extents are far larger than the short texts measured here, so only tests that pass
// their own width or height run into a limit.
TextSettings Settings(float size, float width = 1000, float height = 1000) {
    TextSettings s;
    s.fontSize = size;
    s.extents = {width, height};
    return s;
}

float Width(const std::string& text, float size = 16) { return PreferredWidth(text, Settings(size)); }

// Joins the lines with "|", so an empty line shows as nothing between two bars: "a\n\nb\n" gives
// "a||b|", with the empty last line kept.
std::string Lines(const TextLayout& l) {
    std::string out;
    for (size_t k = 0; k < l.lines.size(); ++k) {
        if (k) out += "|";
        // start and end index the decoded characters, end exclusive. Spaces that hang at a line's
        // end lie inside this range, so they are stripped before comparing.
        std::u32string line = l.chars.substr(static_cast<size_t>(l.lines[k].start),
                                             static_cast<size_t>(l.lines[k].end - l.lines[k].start));
        while (!line.empty() && line.back() == U' ') line.pop_back();
        out += EncodeUtf8(line);
    }
    return out;
}

TEST(TextLayout, WrapsAtSpacesBetweenCjkCharactersAndLineFeeds) {
    const std::string nbsp = "\u00A0";
    // Five characters of 16 take 80, so a width of 80.5 holds five and never a sixth; the half
    // guards against rounding.
    const float em = 16, kana5 = 5 * em + 0.5f;
    struct Case {
        std::string text;
        float width;
        std::string lines;
    };
    // Each width is a measured text plus a little slack. In the full stop row five kana would fit,
    // but the stop may not start a line, so お moves down with it and the second line, now full,
    // pushes け to a third. The no-break space likewise carries "Ann" down together with "Lee".
    const Case cases[] = {
        {"hello world", Width("world") + 1, "hello|world"},
        {"hello world", Width("hello world") + 1, "hello world"},
        {"Say hi to Ann Lee", Width("Say hi to Ann") + 1, "Say hi to Ann|Lee"},
        {"Say hi to Ann" + nbsp + "Lee", Width("Say hi to Ann") + 1, "Say hi to|Ann" + nbsp + "Lee"},
        {"a\nb", 1000, "a|b"},
        {"a\n\nb\n", 1000, "a||b|"},
        {"aaaaaaaaaa", Width("aaaa") + 0.5f, "aaaa|aaaa|aa"},  // a word longer than the line
        {"あいうえおかきくけこ", kana5, "あいうえお|かきくけこ"},
        {"あいうえお。かきくけ", kana5, "あいうえ|お。かきく|け"},   // no line starts with the full stop
        {"あいうえおっかき", kana5, "あいうえ|おっかき"},           // nor with a small kana
        {"あいうえ「かき」", kana5, "あいうえ|「かき」"},           // no line ends with an opening bracket
        {"Hello世界です", Width("Hello世") + 0.5f, "Hello世|界です"},
        {"hello   world", Width("world") + 1, "hello|world"},  // spaces hang at the end of a line
    };
    for (const Case& c : cases) {
        TextLayout l = LayoutText(c.text, Settings(16, c.width));
        EXPECT_EQ(Lines(l), c.lines) << c.text << " in " << c.width;
    }
    // Without wrapping only line feeds break.
    TextSettings s = Settings(16, 10);
    // The width of 10 is less than one em, so "one two" would be split if it still counted.
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(Lines(LayoutText("one two\nthree", s)), "one two|three");
}

TEST(TextLayout, MetricsOfTheDefaultFont) {
    // Hiragana come from the CJK family, one em each.
    std::string a18;
    // 18 characters of 16 each make 288.
    for (int i = 0; i < 18; ++i) a18 += "\u3042";
    EXPECT_FLOAT_EQ(Width(a18), 288.0f);
    const Font& font = *Font::Default();
    // DejaVu Sans: ascender 1901, descender -483 of 2048 units, no line gap.
    EXPECT_FLOAT_EQ(font.LineHeight(16), 16.0f * (1901 + 483) / 2048);
    EXPECT_FLOAT_EQ(font.GetCharacterAdvance(U'T', 16), Width("T"));
    EXPECT_FLOAT_EQ(font.GetCharacterAdvance(U'\u3042', 16), 16.0f);
    EXPECT_TRUE(font.HasCharacter(U'漢'));
    EXPECT_FALSE(font.HasCharacter(0xE000));
    // Trailing spaces take no room in the line; the preferred height of two lines is one advance and
    // one line.
    EXPECT_FLOAT_EQ(Width("ab   "), Width("ab"));
    TextSettings s = Settings(16);
    s.lineSpacing = 1.5f;
    // Line spacing stretches the step between lines but not the last line: 1.5 + 1 = 2.5 line
    // heights.
    EXPECT_FLOAT_EQ(PreferredHeight("a\nb", s), font.LineHeight(16) * 2.5f);
    EXPECT_FLOAT_EQ(PreferredHeight("", s), 0.0f);
}

// Tops are measured upwards from the bottom of the rectangle, x from its left edge. With a line
// height of 18.625 the block is 37.25 high, so its top lies at 200 for upper, 118.625 for middle
// and 37.25 for lower. Each line is aligned by its own width, hence two x columns.
TEST(TextLayout, NineAlignments) {
    const float W = 300, H = 200;
    TextSettings s = Settings(16, W, H);
    const float lh = Font::Default()->LineHeight(16), h = 2 * lh;
    const float wide = Width("a wider line"), narrow = Width("short");
    struct Case {
        TextAnchor anchor;
        float top, firstX, secondX;
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, H, 0, 0},
        {TextAnchor::UpperCenter, H, (W - wide) / 2, (W - narrow) / 2},
        {TextAnchor::UpperRight, H, W - wide, W - narrow},
        {TextAnchor::MiddleLeft, (H + h) / 2, 0, 0},
        {TextAnchor::MiddleCenter, (H + h) / 2, (W - wide) / 2, (W - narrow) / 2},
        {TextAnchor::MiddleRight, (H + h) / 2, W - wide, W - narrow},
        {TextAnchor::LowerLeft, h, 0, 0},
        {TextAnchor::LowerCenter, h, (W - wide) / 2, (W - narrow) / 2},
        {TextAnchor::LowerRight, h, W - wide, W - narrow},
    };
    for (const Case& c : cases) {
        s.alignment = c.anchor;
        TextLayout l = LayoutText("a wider line\nshort", s);
        // This stops the test before the checks below index the second line.
        ASSERT_EQ(l.lines.size(), 2u);
        SCOPED_TRACE(static_cast<int>(c.anchor));
        EXPECT_NEAR(l.lines[0].top, c.top, 1e-3);
        EXPECT_NEAR(l.lines[1].top, c.top - lh, 1e-3);
        EXPECT_NEAR(l.lines[0].x, c.firstX, 1e-3);
        EXPECT_NEAR(l.lines[1].x, c.secondX, 1e-3);
        EXPECT_NEAR(l.glyphs.front().x, c.firstX, 1e-3);
    }
}

TEST(TextLayout, TruncatesLinesThatDoNotFitAndTransparentTextKeepsItsPlace) {
    const float lh = Font::Default()->LineHeight(16);
    // Two lines and one spare unit make 38.25, too little for a third line, which would need
    // 55.875.
    TextSettings s = Settings(16, 500, 2 * lh + 1);
    TextLayout cut = LayoutText("one\ntwo\nthree", s);
    EXPECT_EQ(Lines(cut), "one|two");
    // totalLines still counts the line that was cut, unlike lines.size().
    EXPECT_EQ(cut.totalLines, 3);
    s.verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(Lines(LayoutText("one\ntwo\nthree", s)), "one|two|three");

    TextLayout hidden = LayoutText("<color=#00000000>abc</color>d", s);
    TextLayout shown = LayoutText("abcd", s);
    // The last glyph is the "d", which must stand where it would if "abc" were visible.
    EXPECT_FLOAT_EQ(hidden.glyphs.back().x, shown.glyphs.back().x);
    std::vector<GlyphQuad> quads;
    BuildGlyphQuads(hidden, 1.0f, {}, quads);
    EXPECT_EQ(quads.size(), 1u);  // only the visible "d" is drawn
}

TEST(TextLayout, BestFitTakesTheLargestSizeThatFits) {
    const std::string para = "The quick brown fox jumps over the lazy dog and keeps running far away.";
    struct Case {
        std::string text;
        float w, h;
        int min, max;
    };
    const Case cases[] = {
        {"Hi", 400, 400, 10, 40},    // room to spare: the maximum
        {para, 60, 20, 10, 40},      // no size fits: the minimum
        {para, 300, 120, 10, 60},
        {"Name Surname", 150, 30, 8, 50},
        {"ながいなまえのひと", 100, 60, 6, 40},
    };
    for (const Case& c : cases) {
        TextSettings s = Settings(14, c.w, c.h);
        s.bestFit = true;
        s.minSize = c.min;
        s.maxSize = c.max;
        TextLayout l = LayoutText(c.text, s);
        // Lays the text out again at a fixed size. Vertical overflow keeps every line, so a text
        // that is too tall is not cut down to fit before its height is compared.
        auto fits = [&](int size) {
            TextSettings t = Settings(static_cast<float>(size), c.w, c.h);
            t.verticalOverflow = VerticalWrapMode::Overflow;
            TextLayout x = LayoutText(c.text, t);
            return x.width <= c.w + 1e-3f && x.height <= c.h + 1e-3f;
        };
        int chosen = static_cast<int>(l.fontSize);
        SCOPED_TRACE(c.text);
        EXPECT_GE(chosen, c.min);
        EXPECT_LE(chosen, c.max);
        // The minimum is used even when it does not fit, so only a larger choice has to fit.
        if (chosen > c.min) {
            EXPECT_TRUE(fits(chosen));
        }
        // Below the maximum, the next size up must fail, or the choice was not the largest.
        if (chosen < c.max) {
            EXPECT_FALSE(fits(chosen + 1));
        }
    }
}

// Two-letter general categories of the whole BMP from Debian Python's unicodedata.
TEST(Unicode, GeneralCategoryAgreesWithPythonOverTheBmp) {
    auto r = testsupport::Run({testsupport::kPython, "-c",
                               "import unicodedata,sys\n"
                               "sys.stdout.write(''.join(unicodedata.category(chr(c)) for c in range(0x10000)))"});
    ASSERT_EQ(r.exitCode, 0);
    // Two letters for each of 0x10000 code points; the substr calls below rely on this length.
    ASSERT_EQ(r.out.size(), 0x20000u);
    // Indexed by the numeric value of GeneralCategory, so the order here must follow that enum.
    static const char* kCodes[] = {"Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Zs", "Zl", "Zp", "Cc",
                                   "Cf", "Cs", "Co", "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Cn"};
    int differ = 0, newer = 0;
    // The counter is wider than 16 bits; a char16_t would wrap to 0 and never reach the limit.
    for (char32_t c = 0; c < 0x10000; ++c) {
        std::string theirs = r.out.substr(static_cast<size_t>(c) * 2, 2);
        std::string ours = kCodes[static_cast<int>(GeneralCategory(c))];
        if (ours == theirs) continue;
        // Code points that only Python leaves unassigned are tolerated, up to 63 of them. Any
        // other difference fails the test, but only the first four are printed, so a shifted table
        // does not flood the log.
        if (theirs == "Cn") ++newer;  // assigned by a later Unicode version than Python's
        else if (++differ < 5) ADD_FAILURE() << std::hex << "U+" << static_cast<uint32_t>(c) << ": " << ours << " vs " << theirs;
    }
    EXPECT_EQ(differ, 0);
    EXPECT_LT(newer, 64);
    EXPECT_TRUE(IsLetterOrDigit(U'é'));
    EXPECT_TRUE(IsWhiteSpace(U'\u3000'));
    EXPECT_FALSE(IsLetterOrDigit(U'-'));
}

TEST(Unicode, Utf8RoundTripAndRepair) {
    // One character each of one, two, three and four bytes.
    EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80"), (std::u32string{U'a', U'é', U'あ', 0x1F600}));
    // C0 AF is an overlong form and ED A0 80 encodes a surrogate. Each of these bytes becomes its
    // own U+FFFD, 2 + 3 = 5, and decoding picks up again at the z.
    EXPECT_EQ(DecodeUtf8("\xC0\xAF\xED\xA0\x80z"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, U'z'}));
    EXPECT_EQ(EncodeUtf8(U"aéあ\U0001F600"), "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80");
}

}  // namespace
