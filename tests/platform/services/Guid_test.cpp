/*
 * Checks that new GUIDs are version 4, correctly written, distinct, and repeatable from a seed.
 * NewGuid takes its bytes from a replaceable source and then forces the version and variant bits,
 * so a test can fix the outcome by installing a source of its own. That source is shared by the
 * process, and the fixture restores the default after each test. Python's uuid module serves as an
 * independent reader.
 */
#include "platform/services/Guid.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "support/TestSupport.h"

namespace {

using platform::Guid;

class GuidTest : public ::testing::Test {
protected:
    void TearDown() override { Guid::Reset(); }
};

// The byte is captured by value, so the source stays valid after this call returns.
Guid::Source Constant(uint8_t byte) {
    return [byte] {
        Guid::Bytes b;
        b.fill(byte);
        return b;
    };
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The layout is 8-4-4-4-12 digits, which puts the version at index 14 and the variant at 19. The
// size is asserted first because the indexing relies on it; a failure there leaves this helper
// only, and the calling test goes on.
void ExpectWellFormed(const Guid& guid) {
    std::string text = guid.ToString();
    ASSERT_EQ(text.size(), 36u) << text;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(text[i], '-') << text;
        else
            EXPECT_TRUE(IsLowerHex(text[i])) << text;
    }
    EXPECT_EQ(text[14], '4') << "version nibble: " << text;
    // The variant's top two bits are 10, which leaves 8, 9, a or b as the digit.
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << "variant: " << text;

    std::string compact = guid.ToCompactString();
    std::string stripped;
    for (char c : text)
        if (c != '-') stripped += c;
    EXPECT_EQ(compact, stripped);
    EXPECT_EQ(compact.size(), 32u);
    EXPECT_EQ(guid.Version(), 4);
}

TEST_F(GuidTest, NewGuidsAreWellFormedAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        Guid g = Guid::NewGuid();
        ExpectWellFormed(g);
        seen.insert(g.ToCompactString());
    }
    EXPECT_EQ(seen.size(), 2000u);
}

TEST_F(GuidTest, VersionAndVariantBitsAreForcedWhateverTheSourceGives) {
    // In the 0xFF row the seventh byte becomes 4f and the ninth bf. In the 0xA5 row the seventh
    // becomes 45, while the ninth stays a5 because its top bits are already 10.
    const std::vector<std::tuple<uint8_t, const char*, const char*>> cases = {
        {0x00, "00000000-0000-4000-8000-000000000000", "00000000000040008000000000000000"},
        {0xFF, "ffffffff-ffff-4fff-bfff-ffffffffffff", "ffffffffffff4fffbfffffffffffffff"},
        {0xA5, "a5a5a5a5-a5a5-45a5-a5a5-a5a5a5a5a5a5", "a5a5a5a5a5a545a5a5a5a5a5a5a5a5a5"},
    };
    for (auto& [byte, text, compact] : cases) {
        Guid::SetSource(Constant(byte));
        Guid g = Guid::NewGuid();
        EXPECT_EQ(g.ToString(), text);
        EXPECT_EQ(g.ToCompactString(), compact);
        ExpectWellFormed(g);
    }
}

TEST_F(GuidTest, BytesAreWrittenInOrder) {
    Guid::Bytes b;
    // Gives 00, 11 and so on up to ff, so a swapped byte would show. The constructor takes bytes
    // as they are: the version digit stays 6 here, as the bits are forced only in NewGuid.
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 0x11);
    EXPECT_EQ(Guid(b).ToString(), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(Guid().ToString(), "00000000-0000-0000-0000-000000000000");
}

TEST_F(GuidTest, SeededSourceRepeatsItsSequence) {
    auto draw = [](uint64_t seed) {
        // A fresh source starts its sequence over, which is why two draws from seed 7 agree.
        Guid::SetSource(Guid::SeededSource(seed));
        std::vector<std::string> out;
        for (int i = 0; i < 5; ++i) out.push_back(Guid::NewGuid().ToString());
        return out;
    };
    auto a = draw(7), b = draw(7), c = draw(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(std::set<std::string>(a.begin(), a.end()).size(), 5u);
}

TEST_F(GuidTest, PythonReadsThemAsVersion4Uuids) {
    std::ostringstream input;
    for (int i = 0; i < 50; ++i) input << Guid::NewGuid().ToString() << '\n';
    // uuid.UUID also accepts looser spellings, so the script compares its canonical text with the
    // line as well.
    auto result = testsupport::Run(
        {testsupport::kPython, "-c",
         "import sys, uuid\n"
         "for line in sys.stdin.read().split():\n"
         "    u = uuid.UUID(line)\n"
         "    assert str(u) == line and u.version == 4 and u.variant == uuid.RFC_4122, line\n"
         "print('ok')\n"},
        input.str());
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "ok\n");
}

}  // namespace
