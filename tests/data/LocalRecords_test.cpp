// The records the client keeps for itself: their stored names and member order, and how they come back.

#include <gtest/gtest.h>

#include "data/AnalyticsData.h"
#include "data/I18NData.h"
#include "data/LegacyVarsData.h"
#include "data/LocalSaveData.h"
#include "data/UG.h"
#include "storage/DataLoader.h"
#include "storage/LocalStorage.h"
#include "storage/PackedBytes.h"
#include "support/TestSupport.h"

namespace player {
namespace {

using platform::Bytes;

// Reads no more than the type table, so names and members can be checked without rebuilding the
// record.
std::vector<TypeEntry> TypesOf(const Bytes& container) {
    auto stream = DataLoader::CreateReadStream(container);
    return DataLoader::ReadTypeTable(*stream);
}

WriteOptions DeflateOptions() {
    WriteOptions o;
    o.compression = Compression::Deflate;
    return o;
}

TEST(LocalRecords, StoredNamesAndMemberOrder) {
    auto save = std::make_shared<LocalSaveData>();
    // The nested save must be present for its type to appear in the table as a second entry.
    save->data = std::make_shared<SaveData>();
    // The expected types are listed in table order, the root record's type first.
    struct Case {
        std::shared_ptr<Record> record;
        std::vector<std::pair<std::string, std::vector<std::string>>> types;
    } cases[] = {
        {std::make_shared<MetricsAnalyticsData>(),
         {{"Data.MetricsAnalyticsData", {"chapter_id", "episode_id", "id", "key", "value"}}}},
        {std::make_shared<AssetDownloadAnalyticsData>(),
         {{"Data.AssetDownloadAnalyticsData", {"asset_num", "chapter_id", "episode_id", "id", "ms"}}}},
        {std::make_shared<ReviewAnalyticsData>(), {{"Data.ReviewAnalyticsData", {"id", "star"}}}},
        {std::make_shared<UG>(), {{"Data.UG", {"g", "u"}}}},
        {std::make_shared<I18NData>(), {{"Data.I18NData", {"data", "languageId", "version"}}}},
        {save,
         {{"Data.LocalSaveData", {"data", "userId"}},
          {"Quillmark.Player.VovuvAre.SaveData",
           {"chapterId", "commandId", "episodeId", "nickName", "variables", "variablesInit"}}}},
    };
    for (auto& c : cases) {
        auto types = TypesOf(*DataLoader::SerializeRecord(c.record.get(), DeflateOptions()));
        // Stops the test before the loop below could index past the expected types.
        ASSERT_EQ(types.size(), c.types.size()) << c.types[0].first;
        for (size_t i = 0; i < types.size(); ++i) {
            EXPECT_EQ(types[i].name, c.types[i].first);
            EXPECT_EQ(types[i].members, c.types[i].second) << c.types[i].first;
        }
    }
    // The kind's `type` is no member; the base is abstract.
    EXPECT_EQ(RecordRegistry::Find("Data.AnalyticsData"), &AnalyticsData::Info());
    // The base can be looked up by name, but creating it yields nothing.
    EXPECT_FALSE(RecordRegistry::Create("Data.AnalyticsData"));
}

TEST(LocalRecords, TheAnalyticsQueueComesBackAsItsKinds) {
    AnalyticsQueue queue;
    auto m = std::make_shared<MetricsAnalyticsData>();
    m->episode_id = 2;
    m->chapter_id = 1;
    m->key = "choice";
    m->value = "cmd-9";
    auto a = std::make_shared<AssetDownloadAnalyticsData>();
    a->asset_num = 14;
    a->ms = 2500;
    auto r = std::make_shared<ReviewAnalyticsData>();
    r->star = 5;
    // The queue holds pointers to the base, so each element's own kind has to be stored with it to
    // be restored.
    queue = {m, a, r};
    auto bytes = DataLoader::Serialize(queue, DeflateOptions());
    auto back = DataLoader::Deserialize<AnalyticsQueue>(*bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 3u);
    // The JSON text includes id and type, so equality also shows that the stored id came back
    // instead of a newly drawn one.
    EXPECT_EQ((*back)[0]->ToJson(), m->ToJson());
    EXPECT_EQ((*back)[1]->ToJson(), a->ToJson());
    EXPECT_EQ((*back)[2]->ToJson(), r->ToJson());
    EXPECT_EQ((*back)[2]->type(), "review");
}

TEST(LocalRecords, ASaveReadsBackThroughLocalStorageAndUnknownNamesBecomeASave) {
    testsupport::TempDir dir;
    // This path is a process-wide setting, so it is reset at the end of the test.
    platform::Paths::SetPersistentDataPath(dir.path().string());
    auto save = std::make_shared<LocalSaveData>();
    save->userId = "u-1";
    save->data = std::make_shared<SaveData>();
    save->data->nickName = "Mia";
    save->data->episodeId = "e1";
    save->data->chapterId = "c1";
    save->data->variables = Variables{{"love", "3"}};
    ASSERT_TRUE(LocalStorage::WriteRecord("de/save.data", *save));
    auto back = LocalStorage::ReadRecord<LocalSaveData>("de/save.data");
    ASSERT_TRUE(back && back->data);
    EXPECT_EQ(back->data->nickName, "Mia");
    EXPECT_EQ(back->data->variables->at("love"), "3");
    // This map was never set and comes back unset, while its neighbour comes back filled.
    EXPECT_FALSE(back->data->variablesInit);

    // A root stored under a name that no longer resolves reads as a save through the factory.
    storagetest::Payload p;
    // The stored type has userId and extra. The first is matched by name and gives "u-2";
    // LocalSaveData has no member for the second, so its value must be read past without failing.
    p.I32(1).Type("Data.RetiredSave", {"userId", "extra"}).I32(0).U8(0).Str("u-2").Int(1);
    ReadOptions options;
    // The factory ignores the name it is given, so an unresolved type becomes a save.
    options.createInstance = [](const std::string&) { return std::make_shared<LocalSaveData>(); };
    auto old = DataLoader::Deserialize<LocalSaveData>(storagetest::Container(p.bytes), options);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->userId, "u-2");
    // The stored type had no data member, so the pointer stays null.
    EXPECT_FALSE(old->data);
    platform::Paths::Reset();
}

TEST(LocalRecords, SaveDataCompareIgnoresLetterCase) {
    SaveData a, b;
    a.nickName = "Mia";
    a.episodeId = "EP-1";
    a.chapterId = "ch-2";
    a.commandId = "Cmd";
    // Starting from a copy means the two differ just in the letter case changed below, until
    // commandId gets a different text.
    b = a;
    b.nickName = "mIA";
    b.episodeId = "ep-1";
    EXPECT_TRUE(a.Compare(&b));
    b.commandId = "cmd2";
    EXPECT_FALSE(a.Compare(&b));
    // A null argument is a valid call and compares as different.
    EXPECT_FALSE(a.Compare(nullptr));
}

TEST(LocalRecords, LegacyVariablesAreCopiedIntoBothMaps) {
    Variables variables{{"kept", "x"}}, init;
    // Strings from svar are copied first, then numbers from fvar, so "both" ends as "2". The null
    // entry is skipped, and 1.0 is written as "1" without a fraction.
    ASSERT_TRUE(CopyLegacyVariables(
        R"({"svar":{"name":"Mia","gone":null,"both":"text"},"fvar":{"love":1.0,"half":0.5,"big":12,"both":2}})",
        variables, init));
    // Comparing as a list checks the order as well: "both" keeps the place svar gave it, although
    // its value comes from fvar.
    std::vector<std::pair<std::string, std::string>> got(variables.begin(), variables.end());
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"kept", "x"}, {"name", "Mia"}, {"both", "2"}, {"love", "1"}, {"half", "0.5"}, {"big", "12"}}));
    EXPECT_EQ(init.at("both"), "2");
    EXPECT_FALSE(init.contains("gone"));
    // The five are name, both, love, half and big; "kept" was in the other map beforehand and is
    // not carried over.
    EXPECT_EQ(init.size(), 5u);

    // Texts that are not such an object leave the maps as they were.
    for (const char* text : {"", "not json", "[1,2]", R"({"svar":{"a":1}})", R"({"fvar":{"a":"x"}})", "null"}) {
        // Fresh maps for each text, so a partial copy from one cannot hide in the next. The cases
        // include a number inside svar and a text inside fvar, which reject the whole input.
        Variables v{{"kept", "x"}}, i;
        EXPECT_FALSE(CopyLegacyVariables(text, v, i)) << text;
        EXPECT_EQ(v.size(), 1u) << text;
        EXPECT_TRUE(i.empty()) << text;
    }
    // An object without either map is read and copies nothing.
    Variables v, i;
    // The result tells whether the text could be read, not whether anything was copied.
    EXPECT_TRUE(CopyLegacyVariables(R"({"episodeId":""})", v, i));
    EXPECT_TRUE(v.empty());
}

}  // namespace
}  // namespace player
