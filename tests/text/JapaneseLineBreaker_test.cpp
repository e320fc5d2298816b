#include "text/JapaneseLineBreaker.h"

#include <gtest/gtest.h>

#include "platform/text/Unicode.h"
#include "support/TestSupport.h"

namespace player {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '\n') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

TEST(JapaneseLineBreaker, BreaksAtAFixedWidthKeepingMarksOffTheStartOfALine) {
    struct Case {
        std::string text;
        int perLine;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"あいうえおかきくけこ", 5, {"あいうえお", "かきくけこ"}},
        // The full stop sixth: the break moves before the fifth kana (lines of 4, 5 and 1 characters).
        {"あいうえお。かきくけ", 5, {"あいうえ", "お。かきく", "け"}},
        {"あいうえおっかきくけ", 5, {"あいうえ", "おっかきく", "け"}},
        {"あいうえおーかきくけ", 5, {"あいうえ", "おーかきく", "け"}},
        // When only marks follow, the line is not cut below half: the break stays at the width.
        {"あ。。。。。。いう", 5, {"あ。。。。", "。。いう"}},
        {"あい...うえお", 4, {"あい…う", "えお"}},  // "..." is one character
        {"あい\u200Bう\nえ\r\nおかきくけこ", 5, {"あいうえお", "かきくけこ"}},  // dropped before counting
        {"あ。い。", 1, {"あ", "。", "い", "。"}},  // one per line, marks included
        {"短い", 5, {"短い"}},
        {"あいうえお", 5, {"あいうえお"}},
        {"あいうえお", 0, {"あいうえお"}},
        {"", 5, {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lines(JapaneseLineBreaker::BreakLines(c.text, c.perLine)), c.lines) << c.text;
}

// The opening of a novel of 1905, long in the public domain, at the per-line counts the game uses.
TEST(JapaneseLineBreaker, ARealParagraphAt18And16) {
    const std::string text =
        "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
        "ニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。";
    struct Case {
        int perLine;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {18,
         {"吾輩は猫である。名前はまだ無い。どこ", "で生れたかとんと見当がつかぬ。何でも",
          "薄暗いじめじめした所でニャーニャー泣", "いていた事だけは記憶している。吾輩は",
          "ここで始めて人間というものを見た。"}},
        {16,
         {"吾輩は猫である。名前はまだ無い。", "どこで生れたかとんと見当がつか", "ぬ。何でも薄暗いじめじめした所で",
          "ニャーニャー泣いていた事だけは記", "憶している。吾輩はここで始めて人", "間というものを見た。"}},
    };
    for (const Case& c : cases) {
        auto lines = Lines(JapaneseLineBreaker::BreakLines(text, c.perLine));
        EXPECT_EQ(lines, c.lines) << c.perLine;
        for (const auto& line : lines) EXPECT_LE(platform::DecodeUtf8(line).size(), static_cast<size_t>(c.perLine));
    }
}

TEST(JapaneseLineBreaker, MostlyJapanese) {
    struct Case {
        std::string text;
        bool japanese;
    };
    const Case cases[] = {
        {"abcde漢字", false},     // 5 other, 2 Japanese: 5 is not below 4
        {"あいうえおabc", true},  // 3 other, 5 Japanese
        {"", false},
        {"123 ... !?", false},   // nothing counted
        {"「こんにちは」, Ken!", true},
        {"Hello, world.", false},
        {"ＡＢＣ", true},  // full-width forms count as Japanese
    };
    for (const Case& c : cases) EXPECT_EQ(JapaneseLineBreaker::IsMostlyJapanese(c.text), c.japanese) << c.text;
}

// Every character of the BMP against Debian Python's unicodedata: punctuation and the listed marks may
// not start a line.
TEST(JapaneseLineBreaker, CanStartLineOverTheBmp) {
    auto r = testsupport::Run({testsupport::kPython, "-c",
                               "import unicodedata,sys\n"
                               "extra = set('っ？！。、…：；）°ー〜')\n"
                               "sys.stdout.write(''.join('0' if unicodedata.category(chr(c)).startswith('P') or chr(c) in extra "
                               "else ('?' if unicodedata.category(chr(c)) == 'Cn' else '1') for c in range(0x10000)))"});
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.out.size(), 0x10000u);
    int differ = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
        char theirs = r.out[c];
        if (theirs == '?') continue;  // unassigned in Python's Unicode version
        if ((theirs == '1') != JapaneseLineBreaker::CanStartLine(c) && ++differ < 5)
            ADD_FAILURE() << std::hex << "U+" << static_cast<uint32_t>(c);
    }
    EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace player
