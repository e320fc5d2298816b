/*
 * Drives BinaryRecordReader::ReadBin through a fake provider that lends a buffer and logs when it
 * is given back. The cases cover good files, absent ones, foreign bytes, broken data and throwing
 * type factories. Each read must answer its callback exactly once, with an empty result on
 * failure, and a buffer that was lent must be released once. Release and result go into one event
 * list, so the success case can also check their order.
 */
#include "storage/BinaryRecordReader.h"

#include <gtest/gtest.h>

#include <map>

#include "data/I18NData.h"
#include "storage/PackedBytes.h"

namespace player {
namespace {

using platform::Bytes;

// A provider over an in-memory folder that lends its buffers, optionally longer than their content.
struct FakeProvider {
    std::map<std::string, Bytes> files;
    size_t padding = 0;
    // Shared by the release callback and the tests' result callbacks, so it shows which ran first.
    std::vector<std::string> events;
    // A member, so the pointer handed out stays valid after the loader function returns. There is
    // one buffer per provider, so a second read overwrites what the first was lent.
    Bytes lent;

    // The returned function captures this, so the provider must outlive every read made with it.
    LoadDataFunction Function() {
        return [this](const std::string& path, DataBufferCallback callback) {
            auto it = files.find(path);
            if (it == files.end()) {
                // Nothing was lent, so the release function is empty and no "release" event
                // appears for a missing file.
                callback(nullptr, 0, {});
                return;
            }
            lent = it->second;
            lent.insert(lent.end(), padding, 0xAB);  // reused buffer: only the first bytes are content
            // The count is the content's size, not the buffer's: with a padding of 37, lent is 37
            // bytes longer than the count says.
            callback(&lent, it->second.size(), [this] {
                events.push_back("release");
                // Wiping the buffer on release makes a record that still points into it, or is
                // decoded after it, come out wrong.
                lent.assign(lent.size(), 0);
            });
        };
    }
};

I18NData Table() {
    I18NData t;
    t.languageId = 3;
    t.version = "v7";
    t.data.insert("HELLO", "Hallo");
    // Six characters but eight bytes in UTF-8, so a length counted in characters would cut the
    // text short.
    t.data.insert("BYE", "Tsch\xC3\xBC\xC3\x9F");
    return t;
}

TEST(BinaryRecordReader, DecodesReleasesThenHandsTheRecordOnForEveryCompression) {
    for (auto c : {Compression::None, Compression::Zlib, Compression::Deflate}) {
        FakeProvider provider;
        provider.padding = 37;
        WriteOptions o;
        o.compression = c;
        auto table = Table();
        provider.files["lang/de.dat"] = *DataLoader::SerializeRecord(&table, o);
        int calls = 0;
        BinaryRecordReader::ReadBin<I18NData>(provider.Function(), "lang/de.dat", [&](std::shared_ptr<I18NData> r) {
            ++calls;
            provider.events.push_back("result");
            // A failed ASSERT leaves only this lambda, so the call and the event are recorded
            // before it and the checks after the read still count them.
            ASSERT_TRUE(r);
            EXPECT_EQ(r->languageId, 3);
            EXPECT_EQ(r->version, "v7");
            EXPECT_EQ(r->data.at("BYE"), "Tsch\xC3\xBC\xC3\x9F");
        });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(provider.events, (std::vector<std::string>{"release", "result"}));
    }
}

TEST(BinaryRecordReader, NoProviderOrNoFileGivesNothingAtOnce) {
    int calls = 0;
    BinaryRecordReader::ReadBin<I18NData>({}, "lang/de.dat", [&](std::shared_ptr<I18NData> r) {
        ++calls;
        EXPECT_FALSE(r);
    });
    EXPECT_EQ(calls, 1);
    FakeProvider provider;
    BinaryRecordReader::ReadBin<I18NData>(provider.Function(), "", [&](std::shared_ptr<I18NData> r) {
        ++calls;
        EXPECT_FALSE(r);
    });
    BinaryRecordReader::ReadBin<I18NData>(provider.Function(), "missing", [&](std::shared_ptr<I18NData> r) {
        ++calls;
        EXPECT_FALSE(r);
    });
    // The counter runs on from the first read: one answer without a provider, then one each for
    // the empty path and the absent file.
    EXPECT_EQ(calls, 3);
}

TEST(BinaryRecordReader, AForeignFileGivesNothingSilently) {
    FakeProvider provider;
    provider.files["a"] = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'i', 'l', 'e'};
    platform::LogCapture log;
    int calls = 0;
    BinaryRecordReader::ReadBin<I18NData>(provider.Function(), "a", [&](std::shared_ptr<I18NData> r) {
        ++calls;
        EXPECT_FALSE(r);
    });
    EXPECT_EQ(calls, 1);
    // The bytes were lent before they proved unreadable, so they must go back even though no
    // record came of them.
    EXPECT_EQ(provider.events, std::vector<std::string>{"release"});
    EXPECT_TRUE(log.entries().empty());
}

TEST(BinaryRecordReader, AFileThatBreaksTheDecoderIsReleasedLoggedAndAnsweredOnce) {
    FakeProvider provider;
    // A list whose count runs past the data.
    provider.files["chapter.bin"] = storagetest::Container(storagetest::Payload().I32(0).I32(0).List(9).Int(1).bytes);
    platform::LogCapture log;
    int calls = 0;
    // For a type that is not a record the answer is an optional, empty on failure, instead of a
    // null pointer.
    BinaryRecordReader::ReadBin<std::vector<int32_t>>(provider.Function(), "chapter.bin",
                                                      [&](std::optional<std::vector<int32_t>> r) {
                                                          ++calls;
                                                          EXPECT_FALSE(r);
                                                      });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(provider.events, std::vector<std::string>{"release"});
    EXPECT_TRUE(log.HasLine("Unable to read chapter.bin: packed data ends inside a value"));
}

// A type factory may throw anything, not only standard exceptions: the batch waiting on the answer still
// gets it, once, and the buffer still goes back.
TEST(BinaryRecordReader, AnythingThrownWhileDecodingIsAnsweredOnce) {
    struct NotAnException {};
    // The first two throw types outside std::exception, which a handler for that class alone would
    // let through; the third carries a message that must reach the log.
    std::vector<std::function<std::shared_ptr<Record>(const std::string&)>> factories = {
        [](const std::string&) -> std::shared_ptr<Record> { throw 42; },
        [](const std::string&) -> std::shared_ptr<Record> { throw NotAnException{}; },
        [](const std::string&) -> std::shared_ptr<Record> { throw std::runtime_error("no factory today"); },
    };
    for (size_t i = 0; i < factories.size(); ++i) {
        FakeProvider provider;
        provider.files["old"] = storagetest::Container(
            storagetest::Payload().I32(1).Type("Old.Table", {"version"}).I32(0).U8(0).Str("v1").bytes);
        platform::LogCapture log;
        int calls = 0;
        BinaryRecordReader::ReadBin<I18NData>(
            provider.Function(), "old",
            [&](std::shared_ptr<I18NData> r) {
                ++calls;
                EXPECT_FALSE(r);
            },
            factories[i]);
        EXPECT_EQ(calls, 1) << i;
        EXPECT_EQ(provider.events, std::vector<std::string>{"release"}) << i;
        EXPECT_TRUE(log.HasLine(i < 2 ? "Unable to read old: an unknown failure" : "Unable to read old: no factory today"))
            << i;
    }
}

TEST(BinaryRecordReader, TheTypeFactoryStandsInForRetiredNames) {
    FakeProvider provider;
    provider.files["old"] = storagetest::Container(
        storagetest::Payload().I32(1).Type("Old.Table", {"version"}).I32(0).U8(0).Str("v1").bytes);
    // Stays null if the callback never runs, so the assertion below catches a lost answer as well
    // as an empty one.
    std::shared_ptr<I18NData> got;
    BinaryRecordReader::ReadBin<I18NData>(
        provider.Function(), "old", [&](std::shared_ptr<I18NData> r) { got = r; },
        [](const std::string& name) -> std::shared_ptr<Record> {
            return name == "Old.Table" ? std::make_shared<I18NData>() : nullptr;
        });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->version, "v1");
}

}  // namespace
}  // namespace player
