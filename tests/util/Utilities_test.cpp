/*
 * Checks the number, UTF-8, Base64 and ordered map helpers, mostly with tables of inputs and
 * expected results. The tests share no state. One UTF-8 test takes its expected results from a
 * Python process, passing the inputs and reading the answers as lines of hex, so it needs the
 * interpreter named by testsupport::kPython.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "util/Base64.h"
#include "util/Numbers.h"
#include "util/OrderedMap.h"
#include "util/Utf8.h"

#include <random>

#include "support/TestSupport.h"

namespace player {

TEST(Numbers, SaturatingConversionTruncatesTowardZero) {
    // The fraction is dropped, so -2.9 gives -2 and not -3. Values out of range, infinities
    // included, stop at the nearest limit, and NaN gives 0.
    struct Case {
        double in;
        int32_t out;
    } cases[] = {{2.9, 2},
                 {-2.9, -2},
                 {0.0, 0},
                 {2147483647.9, 2147483647},
                 {3e9, 2147483647},
                 {-3e9, -2147483647 - 1},
                 {std::numeric_limits<double>::infinity(), 2147483647},
                 {-std::numeric_limits<double>::infinity(), -2147483647 - 1},
                 {std::nan(""), 0}};
    for (auto& c : cases) EXPECT_EQ(ToInt32Saturated(c.in), c.out) << c.in;
    // The test applies to the truncated value: -2147483648.5 becomes the int32 minimum and fits,
    // while 2147483648.0 is one past the maximum.
    EXPECT_TRUE(FitsInt32(-2147483648.5));
    EXPECT_FALSE(FitsInt32(2147483648.0));
    EXPECT_FALSE(FitsInt32(std::nan("")));
}

TEST(Numbers, TextIsLocaleFreeAndWhole) {
    EXPECT_EQ(FormatFloat(0.1f), "0.1");
    EXPECT_EQ(FormatFloat(1e20f), "1e+20");
    EXPECT_EQ(FormatInt(-42), "-42");
    // A leading plus is accepted; a trailing letter, a value one past the maximum and empty text
    // give no result.
    EXPECT_EQ(ParseInt32("+12"), 12);
    EXPECT_FALSE(ParseInt32("12a"));
    EXPECT_FALSE(ParseInt32("2147483648"));
    EXPECT_FALSE(ParseInt32(""));
    EXPECT_EQ(ParseFloat("1.5"), 1.5f);
}

TEST(Utf8, CountsAndConversions) {
    std::string text = "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80";  // a é 日 😀
    EXPECT_EQ(utf8::CodePointCount(text), 4u);
    // The first three characters take one UTF-16 unit each and the emoji, being above U+FFFF,
    // takes a surrogate pair: 1 + 1 + 1 + 2 = 5.
    EXPECT_EQ(utf8::Utf16Length(text), 5u);
    EXPECT_EQ(utf8::FromUtf16(utf8::ToUtf16(text)), text);
    EXPECT_TRUE(utf8::IsValid(text));
    // The literals are split before "b" because b is a hex digit and would otherwise be read as
    // part of the \x escape.
    struct Bad {
        const char* bytes;
        const char* sanitized;
    } bad[] = {{"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
               {"\xC3", "\xEF\xBF\xBD"},
               {"\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong
               {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}}; // surrogate
    for (auto& b : bad) {
        EXPECT_FALSE(utf8::IsValid(b.bytes));
        EXPECT_EQ(utf8::Sanitize(b.bytes), b.sanitized);
    }
    // A replacement character already in the text is valid input, so its presence alone does not
    // mean that something was broken.
    EXPECT_TRUE(utf8::IsValid("\xEF\xBF\xBD"));

    // Long ASCII runs are stepped over by words: a bad byte is found wherever it lies after one.
    for (size_t at : {0u, 7u, 8u, 31u, 32u, 33u, 40u, 63u, 64u, 70u}) {
        // With 71 bytes, index 70 is the last one, and 7 bytes remain after the eighth full 8-byte
        // word.
        std::string run(71, 'x');
        EXPECT_TRUE(utf8::IsValid(run));
        run[at] = '\xFF';
        EXPECT_FALSE(utf8::IsValid(run)) << at;
        // 0xC3 opens a two-byte sequence and needs 0xA9 after it. At index 70 there is no room for
        // that byte, so the valid case is left out.
        run[at] = '\xC3';
        if (at + 1 < run.size()) {
            run[at + 1] = '\xA9';
            EXPECT_TRUE(utf8::IsValid(run)) << at;
        }
    }
}

// One U+FFFD per maximal ill-formed subpart, as Python's decoder with "replace" gives it: the cases of
// Unicode's own examples, every truncation of multi-byte sequences, and random bytes.
TEST(Utf8, IllFormedSequencesAreReplacedAsPythonReplacesThem) {
    // E6 97 is the start of a three-byte sequence. The two bytes form one subpart and get one
    // replacement, not two, so the count with "a" is 2.
    EXPECT_EQ(utf8::Sanitize("a\xE6\x97"), "a\xEF\xBF\xBD");
    EXPECT_EQ(utf8::CodePointCount("a\xE6\x97"), 2u);
    std::vector<std::string> inputs = {
        "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",  // Unicode's example of subparts
        "\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41",                      // overlong forms
        "\xED\xA0\x80\xED\xBF\xBF\xED\xAF\x41",                      // surrogates
        "\xF4\x91\x92\x93\xFF\x41\x80\xBF\x42",                      // past U+10FFFF, stray bytes
        "\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41",                      // truncated sequences
        "\xF0\x9F\x98", "\xF0\x9F", "\xF4\x8F\xBF", "\xEF\xBF", "\xE0\xA0", "\xE0\x9F\x80",
    };
    // The fixed seed gives the same inputs on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        std::string s(1 + random() % 12, '\0');
        // Gives bytes from 0x7F to 0xFF, which makes nearly every byte part of a multi-byte
        // sequence or invalid.
        for (auto& c : s) c = static_cast<char>(0x7F + random() % 0x81);
        inputs.push_back(s);
    }
    auto hex = [](std::string_view s) {
        std::string out;
        // The unsigned type matters: a negative char shifted right would give a negative index.
        for (unsigned char c : s) {
            out += "0123456789abcdef"[c >> 4];
            out += "0123456789abcdef"[c & 15];
        }
        return out;
    };
    std::string lines;
    // The script splits on whitespace, so an empty input would vanish and shift all later answers.
    // Every input here has at least one byte.
    for (auto& s : inputs) lines += hex(s) + "\n";
    auto python = testsupport::Run(
        {testsupport::kPython, "-c",
         "import sys\nfor l in sys.stdin.read().split():\n"
         "    print(bytes.fromhex(l).decode('utf-8', 'replace').encode('utf-8').hex())"},
        lines);
    ASSERT_EQ(python.exitCode, 0);
    std::vector<std::string> expected;
    for (size_t start = 0, end; (end = python.out.find('\n', start)) != std::string::npos; start = end + 1)
        expected.push_back(python.out.substr(start, end - start));
    ASSERT_EQ(expected.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(hex(utf8::Sanitize(inputs[i])), expected[i]) << hex(inputs[i]);
        // Python changes the bytes only where they are ill-formed, so an input is valid exactly
        // when it comes back unchanged.
        EXPECT_EQ(utf8::IsValid(inputs[i]), hex(inputs[i]) == expected[i]) << hex(inputs[i]);
    }
}

TEST(Base64, EncodesAndRefusesMalformed) {
    // The lengths 0 to 4 cover each remainder of three: one byte left over takes two "=", two
    // bytes take one, none takes none.
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}};
    for (auto& c : cases) {
        EXPECT_EQ(base64::Encode(std::string_view(c.plain)), c.encoded);
        auto d = base64::Decode(c.encoded);
        ASSERT_TRUE(d);
        EXPECT_EQ(std::string(d->begin(), d->end()), c.plain);
    }
    // Refused for a wrong length, too much padding, a space, data after the padding, and
    // characters outside the alphabet.
    for (const char* bad : {"Zg=", "Z===", "Zm 9", "Zg==Zg==", "****"}) EXPECT_FALSE(base64::Decode(bad)) << bad;
}

TEST(OrderedMap, KeepsInsertionOrderAcrossErase) {
    OrderedMap<std::string, int> m;
    m.insert("b", 1);
    m.insert("a", 2);
    m["c"] = 3;
    // Inserting a present key returns false and leaves its value; insert_or_assign below replaces
    // the value but keeps the key's place, so "a" still precedes "c".
    EXPECT_FALSE(m.insert("a", 9));
    m.erase("b");
    m.insert_or_assign("a", 5);
    std::vector<std::pair<std::string, int>> seen(m.begin(), m.end());
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"a", 5}, {"c", 3}}));
    EXPECT_EQ(m.find("b"), m.end());
    EXPECT_EQ(m.at("c"), 3);
}

}  // namespace player
