/*
 * Checks a list of keyed values that drops the least recently used entry once it exceeds its
 * capacity. Adding and reading both make an entry the newest, and keys() lists the newest first.
 * Because reads reorder the list, the order of checks within a test matters.
 */
#include "util/KeyedValueList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace player {
namespace {

using Doc = std::shared_ptr<std::string>;

Doc D(const char* text) { return std::make_shared<std::string>(text); }

// Goes through Get, so it also makes the entry the newest. A stored null and a missing key both
// come out as "<null>".
std::string Read(KeyedValueList<Doc>& list, const std::string& key) {
    Doc value = list.Get(key);
    return value ? *value : "<null>";
}

TEST(KeyedValueListTest, DropsTheLeastRecentlyUsedBeyondItsCapacity) {
    KeyedValueList<Doc> list(2);
    list.Add("a", D("A"));
    list.Add("b", D("B"));
    list.Add("c", D("C"));
    EXPECT_EQ(Read(list, "a"), "<null>");
    EXPECT_EQ(Read(list, "b"), "B");
    EXPECT_EQ(Read(list, "c"), "C");

    // A read makes an entry the most recent, so the other one goes first.
    KeyedValueList<Doc> read(2);
    read.Add("a", D("A"));
    read.Add("b", D("B"));
    EXPECT_EQ(Read(read, "a"), "A");
    read.Add("c", D("C"));
    // Reading "a" left "b" as the oldest, so adding "c" dropped "b".
    EXPECT_EQ(read.keys(), (std::vector<std::string>{"c", "a"}));
}

TEST(KeyedValueListTest, AddingAKeyAgainReplacesItsValueAndMakesItTheNewest) {
    KeyedValueList<Doc> list(3);
    list.Add("a", D("A"));
    list.Add("b", D("B"));
    list.Add("a", D("A2"));
    EXPECT_EQ(list.size(), 2u);
    // Checked before any read, which would change the order itself.
    EXPECT_EQ(list.keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Read(list, "a"), "A2");
    // Keys are exact: case matters.
    EXPECT_EQ(Read(list, "A"), "<null>");
}

TEST(KeyedValueListTest, WithoutAPositiveCapacityKeepsEverything) {
    for (int32_t capacity : {0, -1}) {
        KeyedValueList<Doc> list(capacity);
        for (int i = 0; i < 100; ++i) list.Add(std::to_string(i), D("v"));
        EXPECT_EQ(list.size(), 100u);
        EXPECT_EQ(Read(list, "0"), "v");
    }
}

TEST(KeyedValueListTest, AStoredNullReadsLikeAMissingKeyAndClearEmptiesIt) {
    KeyedValueList<Doc> list(8);
    list.Add("empty", nullptr);
    list.Add("x", D("X"));
    EXPECT_EQ(list.Get("empty"), nullptr);
    // "x" was added later, so only the read can have put "empty" in front.
    EXPECT_EQ(list.keys().front(), "empty");  // it was still read
    list.Clear();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.Get("x"), nullptr);
}

}  // namespace
}  // namespace player
