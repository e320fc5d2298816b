// Records made in a read's arena behave as any shared record: each lives as long as something holds it,
// on any thread, after the arena and the rest of the tree are gone. Run under the sanitizers, a block freed
// too early or never freed shows as a fault or a leak.

#include "util/RecordArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "storage/DataLoader.h"
#include "util/Record.h"

namespace player {
namespace {

struct ArenaNote : Record {
    std::string text;
    int32_t number = 0;
    PLAYER_RECORD(ArenaNote)
};
struct ArenaBook : Record {
    std::vector<std::shared_ptr<ArenaNote>> notes;
    PLAYER_RECORD(ArenaBook)
};
PLAYER_DEFINE_RECORD(ArenaNote, "Test.Arena.Note", Record) {
    r.field("text", &ArenaNote::text).field("number", &ArenaNote::number);
}
PLAYER_DEFINE_RECORD(ArenaBook, "Test.Arena.Book", Record) { r.field("notes", &ArenaBook::notes); }

struct Big {
    char bytes[100000];
};

TEST(RecordArena, ObjectsOutliveTheArenaInAnyOrderAndOnAnyThread) {
    // Sizes from a few bytes to more than a block, so objects share blocks, fill them, and stand alone.
    std::vector<std::shared_ptr<std::string>> texts;
    std::shared_ptr<Big> big;
    {
        RecordArena arena;
        for (int i = 0; i < 5000; ++i)
            texts.push_back(std::allocate_shared<std::string>(RecordArenaAllocator<std::string>(arena),
                                                              "text " + std::to_string(i)));
        big = std::allocate_shared<Big>(RecordArenaAllocator<Big>(arena));
        big->bytes[sizeof big->bytes - 1] = 'z';
    }
    std::mt19937 rng(3);
    std::shuffle(texts.begin(), texts.end(), rng);
    std::vector<std::shared_ptr<std::string>> later(texts.begin() + 2500, texts.end());
    texts.resize(2500);
    for (auto& t : later) EXPECT_EQ(t->rfind("text ", 0), 0u);
    std::thread other([moved = std::move(later)]() mutable { moved.clear(); });
    texts.clear();
    other.join();
    EXPECT_EQ(big->bytes[sizeof big->bytes - 1], 'z');
}

TEST(RecordArena, ARecordKeptFromALoadedTreeStaysWholeOnceTheTreeIsGone) {
    auto book = std::make_shared<ArenaBook>();
    for (int i = 0; i < 3000; ++i) {
        auto note = std::make_shared<ArenaNote>();
        note->text = "a note long enough to live on the heap, number " + std::to_string(i);
        note->number = i;
        book->notes.push_back(note);
    }
    auto bytes = DataLoader::Serialize(book);
    ASSERT_TRUE(bytes);

    std::shared_ptr<ArenaNote> first, middle;
    std::weak_ptr<ArenaNote> watched;
    {
        auto loaded = DataLoader::Deserialize<ArenaBook>(*bytes);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->notes.size(), 3000u);
        first = loaded->notes.front();
        middle = loaded->notes[1500];
        watched = loaded->notes.back();
    }
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(first->number, 0);
    EXPECT_EQ(middle->number, 1500);
    EXPECT_EQ(middle->text, book->notes[1500]->text);
    // A kept record can be changed and written again like any other.
    middle->text = "changed";
    auto again = DataLoader::Serialize(middle);
    ASSERT_TRUE(again);
    auto back = DataLoader::Deserialize<ArenaNote>(*again);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, "changed");
    std::thread([kept = std::move(middle)] { EXPECT_EQ(kept->number, 1500); }).join();
}

}  // namespace
}  // namespace player
