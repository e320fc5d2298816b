/*
 * Checks how commands get their ids and what their type descriptions expose. Ids are tested first
 * with the default random source, then with a counting source whose bytes make the expected text
 * exact. That source is shared by all commands, so the test that replaces it also removes it.
 */
#include "animation/Command.h"

#include <gtest/gtest.h>

#include <set>

namespace player {
namespace {

// Adds no fields, so what the tests see in a Probe comes from Command.
struct Probe : Command {
    PLAYER_RECORD(Probe)
};
PLAYER_DEFINE_RECORD(Probe, "", Command) {}

// 8-4-4-4-12 lower-case hexadecimal digits; a random one is of version 4, variant 1.
bool IsRandomGuidText(const std::string& id) {
    if (id.size() != 36) return false;
    for (size_t i = 0; i < id.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        char c = id[i];
        if (dash != (c == '-')) return false;
        if (!dash && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    // Index 14 opens the third group and holds the version; index 19 opens the fourth, where
    // variant bits 10 leave only 8, 9, a or b.
    return id[14] == '4' && std::string("89ab").find(id[19]) != std::string::npos;
}

TEST(Command, NewIdIsALowerCaseGuidText) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string id = Command::NewId();
        EXPECT_TRUE(IsRandomGuidText(id)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
    Probe a, b;
    EXPECT_EQ(a.id.size(), 36u);
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.startTime, 0.0f);
}

TEST(Command, GuidSourceIsInjectable) {
    uint8_t next = 0;
    Command::SetGuidSource([&] {
        std::array<uint8_t, 16> bytes{};
        for (auto& b : bytes) b = next++;
        return bytes;
    });
    // The bytes are printed in their order, and an injected source is taken as it is: byte 6 stays
    // 06 instead of being given version 4.
    EXPECT_EQ(Command::NewId(), "00010203-0405-0607-0809-0a0b0c0d0e0f");
    // Constructing a Probe draws exactly one id, the next 16 bytes, 0x10 to 0x1f.
    EXPECT_EQ(Probe().id, "10111213-1415-1617-1819-1a1b1c1d1e1f");
    // The source refers to the local counter, so it must be gone before this test returns.
    Command::SetGuidSource(nullptr);
    EXPECT_NE(Command::NewId(), "20212223-2425-2627-2829-2a2b2c2d2e2f");
    std::array<uint8_t, 16> high;
    high.fill(0xAB);
    EXPECT_EQ(Command::FormatGuid(high), "abababab-abab-abab-abab-abababababab");
}

TEST(Command, BasesCannotBeCreatedFromFiles) {
    EXPECT_FALSE(Command::Info().create);
    EXPECT_FALSE(MetaCommand::Info().create);
    EXPECT_TRUE(Command::Info().storedName.empty());
    // Asserted, because the lines below index both members.
    ASSERT_EQ(Command::Info().members.size(), 2u);
    EXPECT_EQ(Command::Info().members[0]->name, "id");
    EXPECT_EQ(Command::Info().members[1]->name, "startTime");
}

}  // namespace
}  // namespace player
