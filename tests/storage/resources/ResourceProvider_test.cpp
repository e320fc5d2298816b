/*
 * Tests the layer between callers and a resource provider, plus the decoding of loaded bytes into
 * text. The fakes answer from a map of files, in one of three ways: inside the call, through a
 * lent buffer, or one frame later. Tests go through the static entry points, so they check what
 * that layer adds: callback counts, copying, logging and the list of missed paths. The current
 * provider and that list are shared static state, so the fixture resets them around each test.
 * Answers that are deferred arrive only once the test steps the frame loop.
 */
#include "storage/resources/ResourceProvider.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/Routine.h"
#include "platform/core/RoutineHost.h"
#include "platform/core/World.h"
#include "platform/services/Log.h"

namespace player {
namespace {

using platform::Bytes;

// Each int is narrowed to its low eight bits, so values must lie in 0 to 255 to arrive unchanged.
Bytes B(std::initializer_list<int> bytes) {
    Bytes out;
    for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
    return out;
}

// The length is that of the string, without a terminator: B("hi") is two bytes. A literal passed
// here ends at its first NUL, so inputs with zero bytes inside use the list form.
Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A provider over a map of files, with switches for the ways a provider can break its contract.
class FakeProvider : public ResourceProvider {
public:
    // A path without an entry is a missing file; an entry with no bytes is a file that exists and
    // is empty.
    std::map<std::string, Bytes> files;
    // Filled only by this class's own load below. The derived providers override that load without
    // recording, so an empty list proves something only for a plain FakeProvider.
    std::vector<std::string> asked;
    // One plain, one nested and one rooted entry, because joining with a sub-path has to treat the
    // rooted one differently.
    std::vector<std::string> listing{"a.ogg", "sub/b.ogg", "/rooted.ogg"};
    bool throwBefore = false;   // throws without reporting
    bool throwAfter = false;    // reports, then throws
    bool reportTwice = false;

protected:
    using ResourceProvider::LoadDataImplementation;
    // Answers before returning. The position of each switch matters: throwBefore leaves the
    // callback uncalled, while throwAfter throws when the data has already been handed over.
    void LoadDataImplementation(const std::string& path, DataCallback callback) override {
        asked.push_back(path);
        if (throwBefore) throw std::runtime_error("device lost");
        auto it = files.find(path);
        std::optional<Bytes> data;
        if (it != files.end()) data = it->second;
        // Passes a copy, so the second report below still has the full data to move from.
        if (reportTwice) callback(data);
        callback(std::move(data));
        if (throwAfter) throw std::runtime_error("late failure");
    }
    // Ignores the requested path, so a prefix seen in a listing result was added by the layer
    // above.
    bool ListImplementation(const std::string&, ListCallback callback) override {
        callback(listing);
        return true;
    }
};

// Lends one reused buffer, longer than any file; its contents change once released.
class LendingProvider : public FakeProvider {
public:
    // The copy into this buffer has no bounds check, so a file in this provider must not exceed 64
    // bytes. The fill value makes it visible when a reader takes bytes past the file's end.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(64, 0xCC);
    int releases = 0;

protected:
    void LoadDataImplementation(const std::string& path, BufferCallback callback) override {
        auto it = files.find(path);
        if (it == files.end()) {
            // With nothing lent there is nothing to give back, so the release function is empty
            // and must not be called.
            callback(nullptr, 0, {});
            return;
        }
        std::memcpy(buffer.data(), it->second.data(), it->second.size());
        // The release function captures this provider, which therefore has to live until the
        // buffer is given back.
        callback(buffer.data(), it->second.size(), [this] {
            ++releases;
            // Without this overwrite, a reader that kept the pointer instead of copying would
            // still see the right bytes and the test would pass wrongly.
            std::fill(buffer.begin(), buffer.end(), 0xEE);
        });
    }
    using FakeProvider::LoadDataImplementation;
};

// Takes the function by value so that it is stored in the coroutine and survives the wait; a
// reference could dangle by the next frame.
platform::Routine DeliverLater(std::function<void()> deliver) {
    co_await platform::Wait::NextFrame();
    deliver();
}

// Delivers in the next frame, as a download would.
class LaterProvider : public FakeProvider {
protected:
    // The file is looked up now and only the answer is delayed, so changing the map after the
    // request does not alter what arrives.
    void LoadDataImplementation(const std::string& path, DataCallback callback) override {
        auto it = files.find(path);
        std::optional<Bytes> data;
        if (it != files.end()) data = it->second;
        // Callback and data are captured by value because this call's locals are gone when the
        // routine resumes.
        platform::RoutineHost::StartRoutine(DeliverLater([callback, data] { callback(data); }));
    }
    using FakeProvider::LoadDataImplementation;
};

class ResourceProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        ResourceProvider::Reset();
    }
    // Resetting here as well keeps a provider held by the static member from outliving its test.
    void TearDown() override {
        ResourceProvider::Reset();
        platform::World::Reset();
        platform::Log::SetQuiet(false);
    }

    // Holds the last answer and the number of answers, so a test can tell "answered with nothing"
    // (one call, no data) from "never answered" (no calls).
    struct Outcome {
        int calls = 0;
        std::optional<Bytes> data;
    };
    // Usable only with providers that answer before LoadData returns: the callback writes to a
    // local by reference, and a later answer would reach it after its lifetime. Tests of deferred
    // loads keep their own variables instead.
    static Outcome Load(const std::shared_ptr<ResourceProvider>& source, const std::string& path) {
        Outcome out;
        ResourceProvider::LoadData(source, path, ResourceProvider::DataCallback([&out](std::optional<Bytes> data) {
            ++out.calls;
            out.data = std::move(data);
        }));
        return out;
    }

    platform::LogCapture log;
};

TEST_F(ResourceProviderTest, ForwardsToTheCurrentProviderAtTheMomentOfTheCall) {
    auto first = std::make_shared<FakeProvider>();
    first->files["a.txt"] = B("first");
    auto second = std::make_shared<FakeProvider>();
    second->files["a.txt"] = B("second");

    std::vector<std::string> texts;
    // Turns an absent text into a visible marker, so that missing answers keep their place in the
    // sequence compared below.
    auto collect = [&texts](std::optional<std::string> text) { texts.push_back(text.value_or("<none>")); };
    ResourceProvider::LoadText("a.txt", collect);  // no provider yet
    ResourceProvider::provider = first;
    ResourceProvider::LoadText("a.txt", collect);
    ResourceProvider::provider = second;
    ResourceProvider::LoadText("a.txt", collect);
    // The second provider is current here, yet the expected answer is "first": an explicit
    // provider takes precedence.
    ResourceProvider::LoadText(first, "a.txt", collect);  // an explicit provider
    ResourceProvider::LoadText("missing.txt", collect);
    EXPECT_EQ(texts, (std::vector<std::string>{"<none>", "first", "second", "first", "<none>"}));
}

TEST_F(ResourceProviderTest, AnEmptyPathIsAnsweredAtOnceWithoutAskingTheProvider) {
    auto provider = std::make_shared<FakeProvider>();
    ResourceProvider::provider = provider;
    int calls = 0;
    ResourceProvider::LoadData("", ResourceProvider::BufferCallback(
                                       [&calls](const uint8_t* data, size_t size, std::function<void()> release) {
                                           ++calls;
                                           EXPECT_EQ(data, nullptr);
                                           EXPECT_EQ(size, 0u);
                                           EXPECT_FALSE(release);
                                       }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Load(provider, "").calls, 1);
    // No provider at all is also answered once, even though the path is not empty.
    EXPECT_EQ(Load(nullptr, "a.txt").calls, 1);
    EXPECT_TRUE(provider->asked.empty());
}

TEST_F(ResourceProviderTest, AnEmptyFileIsPresentAndAMissingOneIsNot) {
    auto provider = std::make_shared<FakeProvider>();
    provider->files["empty"] = {};
    auto empty = Load(provider, "empty");
    ASSERT_TRUE(empty.data.has_value());
    EXPECT_TRUE(empty.data->empty());
    EXPECT_FALSE(Load(provider, "missing").data.has_value());

    std::optional<std::string> text;
    ResourceProvider::LoadText(provider, "empty", [&text](std::optional<std::string> t) { text = std::move(t); });
    // An absent optional would not equal "", so this also proves that a text was delivered.
    EXPECT_EQ(text, "");
}

// A file the story asks for and its provider lacks shows as nothing: each is named once in a warning and
// kept, in order, for the end of a run to report. A provider asked for explicitly (a banner's address)
// fails quietly.
TEST_F(ResourceProviderTest, WhatTheCurrentProviderLacksIsNamedOnceAndKept) {
    // Deferred answers let the test look at the missed list between the request and the reply.
    auto story = std::make_shared<LaterProvider>();
    story->files["images/sky.png"] = B("sky");
    auto banners = std::make_shared<FakeProvider>();
    ResourceProvider::provider = story;
    // Four requests give two missed paths: the sky exists, and the second request for the hero
    // must not add another entry or warning.
    for (const char* path : {"images/hero.png", "images/sky.png", "images/hero.png", "audio/wind.ogg"})
        ResourceProvider::LoadData(path, ResourceProvider::DataCallback([](auto) {}));
    // This provider answers at once with nothing, so the empty list checked next also shows that
    // explicit requests are not recorded.
    Load(banners, "https://example.org/banner.png");
    EXPECT_TRUE(ResourceProvider::missed().empty()) << "nothing is missed before the provider answers";
    // A single step resumes all four waiting deliveries.
    platform::FrameLoop::Step(0.1f);
    EXPECT_EQ(ResourceProvider::missed(), (std::vector<std::string>{"images/hero.png", "audio/wind.ogg"}));
    EXPECT_EQ(log.Lines(platform::LogLevel::Warning),
              (std::vector<std::string>{"Missing resource images/hero.png: nothing is shown or played in its place",
                                        "Missing resource audio/wind.ogg: nothing is shown or played in its place"}));
    ResourceProvider::Reset();
    EXPECT_TRUE(ResourceProvider::missed().empty());
}

TEST_F(ResourceProviderTest, TheDataFormCopiesExactlyTheBytesOfALentBuffer) {
    auto provider = std::make_shared<LendingProvider>();
    provider->files["a.bin"] = B({1, 2, 3});
    provider->files["t.txt"] = B("hi");
    auto out = Load(provider, "a.bin");
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.data, B({1, 2, 3}));  // not the 64 bytes of the buffer, and not what it holds after release
    // The data was compared after the buffer had been overwritten by this release, so the copy
    // must have been taken earlier.
    EXPECT_EQ(provider->releases, 1);

    std::optional<std::string> text;
    ResourceProvider::LoadText(provider, "t.txt", [&](std::optional<std::string> t) {
        text = std::move(t);
        // One release from the first load plus one from this load. Checking inside the callback
        // tests the order, not just the final count.
        EXPECT_EQ(provider->releases, 2);  // released before the text is handed on
    });
    EXPECT_EQ(text, "hi");
    EXPECT_FALSE(Load(provider, "missing").data.has_value());
}

TEST_F(ResourceProviderTest, EveryLoadCallsBackExactlyOnceWhateverTheProviderDoes) {
    // When a provider throws after reporting, the data already reported stands and the exception
    // is only logged; when it throws before, the caller gets one answer without data.
    struct Case {
        const char* name;
        bool throwBefore, throwAfter, twice;
        bool expectData;
        const char* expectLog;
    };
    const Case cases[] = {
        {"throws before reporting", true, false, false, false, "Unable to load resource a.txt: device lost"},
        {"throws after reporting", false, true, false, true, "Unable to load resource a.txt: late failure"},
        {"reports twice", false, false, true, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        auto provider = std::make_shared<FakeProvider>();
        provider->files["a.txt"] = B("A");
        provider->throwBefore = c.throwBefore;
        provider->throwAfter = c.throwAfter;
        provider->reportTwice = c.twice;
        auto out = Load(provider, "a.txt");
        EXPECT_EQ(out.calls, 1);
        EXPECT_EQ(out.data.has_value(), c.expectData);
        // A null expectation leaves the log unchecked; it does not assert that nothing was logged.
        if (c.expectLog) {
            EXPECT_TRUE(log.HasLine(c.expectLog));
        }
    }
}

TEST_F(ResourceProviderTest, AnExceptionFromTheCallerReachesTheCallerOnce) {
    auto provider = std::make_shared<FakeProvider>();
    provider->files["a.txt"] = B("A");
    int calls = 0;
    // The fake calls back from inside its own load, so this exception passes through the provider
    // on its way out. It must not be mistaken for a provider failure, which would be logged and
    // answered with a second callback.
    EXPECT_THROW(ResourceProvider::LoadData(provider, "a.txt", ResourceProvider::DataCallback([&calls](auto) {
                                                ++calls;
                                                throw std::logic_error("caller's fault");
                                            })),
                 std::logic_error);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(log.Contains("Unable to load resource"));
}

TEST_F(ResourceProviderTest, AProviderThatDeliversLaterCallsBackInALaterFrame) {
    auto provider = std::make_shared<LaterProvider>();
    provider->files["a.txt"] = B("later");
    ResourceProvider::provider = provider;
    std::optional<std::string> text;
    int calls = 0;
    ResourceProvider::LoadText("a.txt", [&](std::optional<std::string> t) {
        ++calls;
        text = std::move(t);
    });
    EXPECT_EQ(calls, 0);
    platform::FrameLoop::Step(0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(text, "later");
}

TEST_F(ResourceProviderTest, ListingWithFullPathsJoinsTheSubPath) {
    std::optional<std::vector<std::string>> got;
    auto collect = [&got](std::optional<std::vector<std::string>> paths) { got = std::move(paths); };
    EXPECT_FALSE(ResourceProvider::List("music", collect, true));
    EXPECT_FALSE(got.has_value());

    ResourceProvider::provider = std::make_shared<FakeProvider>();
    EXPECT_TRUE(ResourceProvider::List("music", collect, true));
    // "music" and "a.ogg" become "music/a.ogg", while the entry that starts with a slash is left
    // as it is.
    EXPECT_EQ(got, (std::vector<std::string>{"music/a.ogg", "music/sub/b.ogg", "/rooted.ogg"}));
    EXPECT_TRUE(ResourceProvider::List("music", collect, false));
    EXPECT_EQ(got, (std::vector<std::string>{"a.ogg", "sub/b.ogg", "/rooted.ogg"}));
    EXPECT_TRUE(ResourceProvider::List("", collect, true));
    // An empty sub-path must not add a separator, which would turn this into "/a.ogg".
    EXPECT_EQ(got->front(), "a.ogg");

    // A provider that cannot list answers nothing and false.
    struct Plain : ResourceProvider {
        using ResourceProvider::LoadDataImplementation;
        void LoadDataImplementation(const std::string&, DataCallback callback) override { callback(std::nullopt); }
    };
    ResourceProvider::provider = std::make_shared<Plain>();
    // The old value shows that the callback really ran with nothing; had it not been called,
    // "stale" would remain.
    got = std::vector<std::string>{"stale"};
    EXPECT_FALSE(ResourceProvider::List("music", collect, true));
    EXPECT_FALSE(got.has_value());

    // Nor does it name locations.
    std::optional<std::string> location = "stale";
    // The output argument must be cleared on failure too, so a caller cannot go on with an earlier
    // location.
    EXPECT_FALSE(ResourceProvider::ResolvePath("a.txt", location));
    EXPECT_FALSE(location.has_value());
    ResourceProvider::Reset();
    location = "stale";
    EXPECT_FALSE(ResourceProvider::ResolvePath("a.txt", location));
    EXPECT_FALSE(location.has_value());
}

TEST(DecodeTextTest, ByteOrderMarksAndPadding) {
    // The UTF-8 form of U+FFFD, the standard replacement character, expected where input is
    // ill-formed or cut short.
    const char* kReplacement = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        Bytes bytes;
        // A std::string rather than a C string, because one expected text contains a NUL and needs
        // an explicit length.
        std::string text;
    };
    // Two rules interact here. The UTF-32 LE mark begins with the bytes of the UTF-16 LE mark, so
    // the longer one must be recognised first. Zero padding must go without harming UTF-16 LE,
    // where the 00 in 61 00 is half of "a"; trimming raw zero bytes before decoding would lose
    // that character.
    const Case cases[] = {
        {"no mark", B("abc"), "abc"},
        {"UTF-8 without a mark", B({0xC3, 0xA9}), "\xC3\xA9"},
        {"UTF-8 mark, zero padding", B({0xEF, 0xBB, 0xBF, 0x61, 0x62, 0x00, 0x00}), "ab"},
        {"UTF-16 BE", B({0xFE, 0xFF, 0x00, 0x61}), "a"},
        {"UTF-16 BE, two characters", B({0xFE, 0xFF, 0x00, 0x41, 0x00, 0xE9}), "A\xC3\xA9"},
        {"UTF-16 BE mark alone", B({0xFE, 0xFF}), ""},
        {"UTF-16 LE keeps its last character", B({0xFF, 0xFE, 0x61, 0x00}), "a"},
        {"UTF-16 LE, two characters", B({0xFF, 0xFE, 0x41, 0x00, 0xE9, 0x00}), "A\xC3\xA9"},
        {"UTF-16 LE surrogate pair", B({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},
        {"UTF-16 LE padded with NUL characters", B({0xFF, 0xFE, 0x61, 0x00, 0x00, 0x00}), "a"},
        {"UTF-16 BE padded with an odd zero byte", B({0xFE, 0xFF, 0x00, 0x61, 0x00}), "a"},
        {"UTF-16 BE cut in a character", B({0xFE, 0xFF, 0x00, 0x61, 0x62}), std::string("a") + kReplacement},
        {"UTF-32 LE", B({0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00}), "A"},
        {"nothing", Bytes{}, ""},
        {"only zero bytes", B({0, 0, 0}), ""},
        {"zero bytes inside stay", B({0x61, 0x00, 0x62, 0x00, 0x00}), std::string("a\0b", 3)},
        {"a lone EF", B({0xEF}), kReplacement},
        {"an ill-formed byte", B({0x61, 0xFF, 0x62}), std::string("a") + kReplacement + "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Bytes> data = c.bytes;
        // The full size is passed, padding included, so the trimming seen in the results is done
        // by DecodeText and not by the count.
        EXPECT_EQ(ResourceProvider::DecodeText(data, c.bytes.size()), c.text);
    }
}

TEST(DecodeTextTest, OnlyTheValidBytesCount) {
    // No data gives no text even with a nonzero count, unlike empty data, which gives an empty
    // text.
    EXPECT_EQ(ResourceProvider::DecodeText(static_cast<const uint8_t*>(nullptr), 4), std::nullopt);
    EXPECT_EQ(ResourceProvider::DecodeText(std::optional<Bytes>{}, 4), std::nullopt);
    Bytes six = B("abcdef");
    EXPECT_EQ(ResourceProvider::DecodeText(six.data(), 3), "abc");
    // The count of 10 is limited to the two bytes held; taking it literally would read past the
    // end.
    EXPECT_EQ(ResourceProvider::DecodeText(std::optional<Bytes>(B("ab")), 10), "ab");  // at most the data
}

}  // namespace
}  // namespace player
