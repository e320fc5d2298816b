/*
 * Checks a table of string notes: setting, replacing, reading and listing them, and switching the
 * whole store off and on. The table and the switch belong to the process, not to an object, so the
 * fixture resets them both before and after each test.
 */
#include "platform/services/CrashMetadata.h"

#include <gtest/gtest.h>

namespace {

using platform::CrashMetadata;

class CrashMetadataTest : public ::testing::Test {
protected:
    void SetUp() override { CrashMetadata::Reset(); }
    void TearDown() override { CrashMetadata::Reset(); }
};

TEST_F(CrashMetadataTest, NotesAreSetReplacedAndListed) {
    EXPECT_TRUE(CrashMetadata::SetMetadata("ui", "mg"));
    EXPECT_TRUE(CrashMetadata::SetMetadata("buildID", "unknown"));
    EXPECT_TRUE(CrashMetadata::SetMetadata("suspend", "ps"));
    EXPECT_TRUE(CrashMetadata::SetMetadata("suspend", "us"));
    EXPECT_TRUE(CrashMetadata::SetMetadata("ad", ""));

    EXPECT_EQ(CrashMetadata::GetMetadata("suspend"), "us");
    EXPECT_EQ(CrashMetadata::GetMetadata("ad"), "") << "an empty value is stored, not skipped";
    // A key never set answers nullopt, which keeps it apart from "ad", whose value is empty.
    EXPECT_EQ(CrashMetadata::GetMetadata("gpg"), std::nullopt);
    // The map is sorted by key, so the comparison does not depend on the order of the writes.
    const std::map<std::string, std::string> expected = {
        {"ad", ""}, {"buildID", "unknown"}, {"suspend", "us"}, {"ui", "mg"}};
    EXPECT_EQ(CrashMetadata::All(), expected);

    CrashMetadata::Clear();
    EXPECT_TRUE(CrashMetadata::All().empty());
}

TEST_F(CrashMetadataTest, ValuesAreKeptWholeAndByteForByte) {
    std::string big(5000, 'v');
    // The explicit length keeps the zero byte; without it the string would end after "a".
    std::string bytes("a\0\xff", 3);
    CrashMetadata::SetMetadata("big", big);
    CrashMetadata::SetMetadata(bytes, bytes);
    EXPECT_EQ(CrashMetadata::GetMetadata("big"), big);
    EXPECT_EQ(CrashMetadata::GetMetadata(bytes), bytes);
}

TEST_F(CrashMetadataTest, WithoutAReporterWritesAreDroppedQuietly) {
    CrashMetadata::SetMetadata("ui", "mg");
    // Switching off hides the notes but does not erase them: "ui" comes back below, while
    // "userID", written in between, is lost.
    CrashMetadata::SetAvailable(false);
    EXPECT_FALSE(CrashMetadata::IsAvailable());
    EXPECT_FALSE(CrashMetadata::SetMetadata("userID", "42"));
    EXPECT_EQ(CrashMetadata::GetMetadata("ui"), std::nullopt);
    EXPECT_TRUE(CrashMetadata::All().empty());

    CrashMetadata::SetAvailable(true);
    EXPECT_EQ(CrashMetadata::GetMetadata("ui"), "mg");
    EXPECT_EQ(CrashMetadata::GetMetadata("userID"), std::nullopt);
}

}  // namespace
