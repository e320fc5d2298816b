// The name dialog's character filter against Python's own Unicode database.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/text/Unicode.h"
#include "support/TestSupport.h"
#include "ui/dialogs/ModalInput.h"

namespace player {
namespace {

// Python prints runs of code points with one general category: "first last category" per line.
const char* kCategories = R"(
import sys, unicodedata
out = []
start, cat = 0, unicodedata.category(chr(0))
for cp in range(1, 0x110000):
    c = unicodedata.category(chr(cp))
    if c != cat:
        out.append(f"{start} {cp - 1} {cat}")
        start, cat = cp, c
out.append(f"{start} {0x10FFFF} {cat}")
sys.stdout.write("\n".join(out))
)";

// Walks every run of code points Python reports and compares the filter with the category of the
// run. Code points that either database leaves unassigned are skipped, since the two may follow
// different Unicode versions.
TEST(NameFilter, AcceptsExactlyLettersAndDecimalDigitsOfEveryCodePointBothDatabasesAssign) {
    auto python = testsupport::Run({testsupport::kPython, "-c", kCategories});
    ASSERT_EQ(python.exitCode, 0);
    std::istringstream lines(python.out);
    long first = 0, last = 0;
    std::string category;
    size_t compared = 0, wrong = 0;
    std::string examples;
    while (lines >> first >> last >> category) {
        // Cn is unassigned and Cs holds the surrogates, which are not characters by themselves.
        if (category == "Cn" || category == "Cs") continue;
        // The first letter covers Lu, Ll, Lt, Lm and Lo. Of the numbers only Nd counts, so Nl and
        // No must be refused.
        bool expected = category[0] == 'L' || category == "Nd";
        for (long cp = first; cp <= last; ++cp) {
            auto c = static_cast<char32_t>(cp);
            if (platform::GeneralCategory(c) == platform::UnicodeCategory::OtherNotAssigned) continue;
            ++compared;
            // The count goes up only on a mismatch, and just the first ten are spelled out to keep
            // the failure message short.
            if (ModalInput::IsNameCharacter(c) != expected && ++wrong <= 10)
                examples += " U+" + std::to_string(cp) + "(" + category + ")";
        }
    }
    // Guards against passing because hardly anything was compared.
    EXPECT_GT(compared, 250000u);
    EXPECT_EQ(wrong, 0u) << examples;
}

TEST(NameFilter, TakesAccentedLettersAndDigitsAndRefusesSpacesDashesAndEmoji) {
    struct Case {
        char32_t c;
        bool accepted;
    };
    // The last two are near misses: U+0301 is a combining accent without its letter, and U+2163 is
    // a Roman numeral, a letter number and not a decimal digit.
    const Case cases[] = {{U'é', true},  {U'Z', true},      {U'7', true},      {U'٣', true},  {U'ж', true},
                          {U'漢', true}, {U' ', false},     {U'-', false},     {U'_', false}, {U'\u00A0', false},
                          {U'😀', false}, {U'\u0301', false}, {U'\u2163', false}};
    for (const Case& c : cases) EXPECT_EQ(ModalInput::IsNameCharacter(c.c), c.accepted) << static_cast<uint32_t>(c.c);
}

}  // namespace
}  // namespace player
