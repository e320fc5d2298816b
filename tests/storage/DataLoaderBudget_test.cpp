#include <sys/resource.h>

#include <gtest/gtest.h>

#include <time.h>

#include <functional>

#include "commands/DialogueCommands.h"
#include "content/ChapterLoader.h"
#include "storage/DataLoader.h"
#include "storage/PackedBytes.h"
#include "support/TestSupport.h"

namespace player {
namespace {

using platform::Bytes;
using storagetest::Container;
using storagetest::Payload;

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_purge_allocator();
#endif

// Freed memory that the address sanitizer holds back (its quarantine) would count as resident; it is not the
// reader's, so it is handed back before each measurement.
void ReleaseQuarantine() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#endif
}

// The process's peak resident memory so far, in bytes.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

size_t PeakRss() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<size_t>(usage.ru_maxrss) * 1024;
}

struct Outcome {
    std::string error;  // what the read threw, or else its last report
    bool gaveNothing = false;
};

Outcome ReadWith(const std::function<bool(ReadOptions&)>& read) {
    Outcome out;
    ReadOptions options;
    options.onError = [&](const std::string& m) { out.error = m; };
    try {
        out.gaveNothing = read(options);
    } catch (const Error& e) {
        out.error = e.what();
        out.gaveNothing = true;
    }
    return out;
}

// Small files (about 130 KB, 100 KB and 10 KB) whose checked payloads hold ten million or more entries: each
// must be refused quickly and without taking much memory, by the download path (a chapter read as the chapter
// loader reads it, with its type factory, here with the messages kept) and by the untyped reading.
TEST(DataLoaderBudget, CraftedFilesThatInflateHugelyFailFastAndSmall) {
    testsupport::TempDir dir;
    auto script = testsupport::SourceDir() / "tests/storage/crafted_packed.py";
    ASSERT_EQ(testsupport::Run({testsupport::kPython, script.string(), dir.path().string()}).exitCode, 0);

    struct Case {
        const char* file;
        const char* typedError;
        const char* untypedError;
    } cases[] = {
        {"pool.dat", "data too large", "data too large"},
        {"types.dat", "unimplemented extended types 10000000 > 127\n", "unimplemented extended types 10000000 > 127\n"},
        // The chapter reader drops a list it has no place for; the untyped one would keep every null.
        {"nulls.dat", "Array deserialisation failed: Chapter is not an array nor list", "data too large"},
    };
    ReleaseQuarantine();
    const size_t before = PeakRss();
    for (auto& c : cases) {
        Bytes file = *platform::Files::ReadAll((dir.path() / c.file).string());
        EXPECT_LT(file.size(), size_t{200} << 10) << c.file;
        for (bool typed : {true, false}) {
            std::string what = std::string(c.file) + (typed ? " typed" : " untyped");
            ReleaseQuarantine();
            // The thread's own processor time: what the read costs, which a loaded machine does not stretch.
            double start = ThreadSeconds();
            Outcome o = ReadWith([&](ReadOptions& options) {
                if (typed) {
                    options.createInstance = ChapterLoader::ChapterTypeFactory;
                    return DataLoader::Deserialize<Chapter>(file, options) == nullptr;
                }
                return DataLoader::Deserialize(file, options).IsNull();
            });
            double seconds = ThreadSeconds() - start;
            EXPECT_TRUE(o.gaveNothing) << what;
            EXPECT_EQ(o.error.substr(0, std::string(typed ? c.typedError : c.untypedError).size()),
                      typed ? c.typedError : c.untypedError)
                << what;
            // Bounds far above what the reads take (well under a second, the 128 MiB payload and little
            // more), so that only a reader that builds what the file claims can reach them.
            EXPECT_LT(seconds, 10.0) << what;
            EXPECT_LT(PeakRss() - before, size_t{320} << 20) << what;
        }
    }
}

TEST(DataLoaderBudget, DefaultIsSixteenTimesThePayloadWithinAFloorAndACeiling) {
    struct Case {
        size_t payload, budget;
    } cases[] = {
        {0, ReadBudget::kFloor},
        {size_t{1} << 20, size_t{16} << 20},
        {size_t{10} << 20, size_t{160} << 20},
        {size_t{16} << 20, size_t{256} << 20},
        {size_t{128} << 20, size_t{256} << 20},
        {SIZE_MAX, size_t{256} << 20},
    };
    for (auto& c : cases) EXPECT_EQ(ReadBudget::DefaultFor(c.payload), c.budget) << c.payload;
}

// What one read makes is counted: each kind of object fails a budget too small for it, at the count
// before anything is made where the file states one, and reads under the default.
TEST(DataLoaderBudget, EveryKindOfObjectIsCountedAgainstTheBudget) {
    Payload list, map, texts, pooled, records, types;
    list.I32(0).I32(0).List(2000);
    for (int i = 0; i < 2000; ++i) list.Int(i);
    map.I32(0).I32(0).Map(1000);
    for (int i = 0; i < 1000; ++i) map.Int(i).Int(i);
    texts.I32(0).I32(0).List(100);
    for (int i = 0; i < 100; ++i) texts.Str(std::string(100, 'x'));
    // One long pooled text used a hundred times: two bytes each in the file, a copy each in memory.
    pooled.I32(0).I32(1).Text(std::string(500, 'p')).List(100);
    for (int i = 0; i < 100; ++i) pooled.U8(251).U8(0);
    records.I32(1).Type("Q", {}).I32(0).List(100);
    for (int i = 0; i < 100; ++i) records.U8(0);
    types.I32(100);
    for (int i = 0; i < 100; ++i) types.Type("T" + std::to_string(i), {"a", "b", "c"});
    types.I32(0).Null();
    struct Case {
        const char* what;
        Bytes file;
        std::function<bool(const Bytes&, ReadOptions&)> read;
    } cases[] = {
        {"a list of ints", Container(list.bytes),
         [](const Bytes& b, ReadOptions& o) { return DataLoader::Deserialize<std::vector<int32_t>>(b, o).has_value(); }},
        {"a map", Container(map.bytes),
         [](const Bytes& b, ReadOptions& o) {
             return DataLoader::Deserialize<std::map<int32_t, int32_t>>(b, o).has_value();
         }},
        {"inline texts", Container(texts.bytes),
         [](const Bytes& b, ReadOptions& o) {
             return DataLoader::Deserialize<std::vector<std::string>>(b, o).has_value();
         }},
        {"pooled texts", Container(pooled.bytes),
         [](const Bytes& b, ReadOptions& o) {
             return DataLoader::Deserialize<std::vector<std::string>>(b, o).has_value();
         }},
        {"records from a factory", Container(records.bytes),
         [](const Bytes& b, ReadOptions& o) {
             o.createInstance = [](const std::string&) { return std::make_shared<Chapter>(); };
             return DataLoader::Deserialize<std::vector<std::shared_ptr<Chapter>>>(b, o).has_value();
         }},
        {"the untyped list", Container(list.bytes),
         [](const Bytes& b, ReadOptions& o) { return !DataLoader::Deserialize(b, o).IsNull(); }},
        {"the untyped map", Container(map.bytes),
         [](const Bytes& b, ReadOptions& o) { return !DataLoader::Deserialize(b, o).IsNull(); }},
        {"a type table", Container(types.bytes),
         [](const Bytes& b, ReadOptions& o) {
             DataLoader::Deserialize(b, o);
             return true;
         }},
    };
    for (auto& c : cases) {
        ReadOptions defaults;
        EXPECT_TRUE(c.read(c.file, defaults)) << c.what;
        ReadOptions tight;
        tight.allocationBudget = 4096;
        try {
            c.read(c.file, tight);
            ADD_FAILURE() << c.what << " read within 4096 bytes";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "data too large: the read would make more than 4096 bytes of objects")
                << c.what;
        }
    }
}

// Content as stories hold it reads within the default multiple of its payload, without the floor's help:
// dialogue with pooled speakers, waits and choices, ids on everything.
TEST(DataLoaderBudget, ARealisticChapterReadsWithinSixteenTimesItsPayload) {
    auto chapter = std::make_shared<Chapter>();
    const char* speakers[] = {"Narrator", "Mia", "Jonas", "The stranger at the door"};
    for (int s = 0; s < 40; ++s) {
        auto state = std::make_shared<Chapter::CommandState>();
        for (int c = 0; c < 100; ++c) {
            auto text = std::make_shared<Text>();
            text->speaker = speakers[c % 4];
            text->text = "Line " + std::to_string(c) + " of scene " + std::to_string(s) + ", which goes on a while.";
            text->startTime = static_cast<float>(c);
            state->commands.push_back(text);
            if (c % 10 == 9) {
                auto choice = std::make_shared<Choice>();
                choice->text = "Choose " + std::to_string(c);
                choice->nextID = state->commands.front()->id;
                state->commands.push_back(choice);
            } else {
                state->commands.push_back(std::make_shared<WaitInput>());
            }
        }
        chapter->states.push_back(state);
    }
    for (auto compression : {Compression::None, Compression::Deflate}) {
        WriteOptions w;
        w.compression = compression;
        auto bytes = DataLoader::Serialize(chapter, w);
        ASSERT_TRUE(bytes);
        size_t payload = static_cast<size_t>((*bytes)[6] | (*bytes)[7] << 8 | (*bytes)[8] << 16 | (*bytes)[9] << 24);
        ReadOptions options;
        options.allocationBudget = ReadBudget::kPayloadMultiple * payload;
        auto back = DataLoader::Deserialize<Chapter>(*bytes, options);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->states.size(), 40u);
        EXPECT_EQ(back->states[39]->commands.size(), 200u);
    }
}

// The payload limit is a setting too: a caller that expects small files refuses a larger payload before
// inflating it.
TEST(DataLoaderBudget, ThePayloadLimitIsASetting) {
    Payload p;
    p.I32(0).I32(0).Str(std::string(5000, 'z'));
    Bytes file = Container(p.bytes, 1);
    ReadOptions small;
    small.maxPayloadSize = 1000;
    std::vector<std::string> messages;
    small.onError = [&](const std::string& m) { messages.push_back(m); };
    EXPECT_FALSE(DataLoader::Deserialize<std::string>(file, small));
    EXPECT_EQ(messages, (std::vector<std::string>{"unable to decompress data"}));
    EXPECT_EQ(DataLoader::Deserialize<std::string>(file), std::string(5000, 'z'));
}

}  // namespace
}  // namespace player
