/*
 * Runs FormatText over a table of formats and checks both the resulting text and whether a warning
 * was logged. The log is cleared before each case, so a warning counts only for the format that
 * raised it.
 */
#include "util/TextFormat.h"

#include <gtest/gtest.h>

#include "platform/WorldFixture.h"

namespace player {
namespace {

class TextFormatTest : public WorldTest {};

TEST_F(TextFormatTest, FillsPlaceholdersReadsDoubledBracesAndLeavesTheRestAsWritten) {
    struct Case {
        const char* format;
        std::vector<std::string> values;
        const char* text;
        bool warns;
    };
    // In "{{{0}}}" the first two braces give "{", {0} gives 5 and the last two give "}", hence
    // "{5}". A value left unused draws no warning.
    const Case cases[] = {
        {"{0} rubies", {"5"}, "5 rubies", false},
        {"Here are {0} rubies, {0}!", {"5"}, "Here are 5 rubies, 5!", false},
        {"{1} of {0}", {"a", "b"}, "b of a", false},
        {"{{0}} stays", {"5"}, "{0} stays", false},
        {"{{{0}}}", {"5"}, "{5}", false},
        {"no placeholder", {"5"}, "no placeholder", false},
        {"{1} needs two", {"5"}, "{1} needs two", true},
        {"{0:N0} has a format", {"5"}, "{0:N0} has a format", true},
        {"{name} is named", {"5"}, "{name} is named", true},
        {"open { and close }", {"5"}, "open { and close }", true},
        {"{", {}, "{", true},
        {"{0", {"5"}, "{0", true},
        {"{9999999999} is huge", {"5"}, "{9999999999} is huge", true},
        {"", {"5"}, "", false},
    };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_EQ(FormatText(c.format, c.values), c.text) << c.format;
        EXPECT_EQ(!log.Lines(platform::LogLevel::Warning).empty(), c.warns) << c.format;
    }
}

}  // namespace
}  // namespace player
