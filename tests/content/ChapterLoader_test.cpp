#include "content/ChapterLoader.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <map>

#include "commands/DialogueCommands.h"
#include "commands/FlowCommands.h"
#include "content/MissingCommand.h"
#include "data/Drama.h"
#include "platform/services/Guid.h"
#include "platform/services/Log.h"
#include "storage/PackedBytes.h"
#include "storage/resources/LocalFolderProvider.h"
#include "support/TestSupport.h"

namespace player {
namespace {

using ::testing::ElementsAre;

// Records of an older build, written by today's writer under names of their own that the test then renames
// to what older files carry.
struct OldText : Record {  // a Text that stored only these two members
    std::string text;
    float startTime = 0;
    PLAYER_RECORD(OldText)
};
PLAYER_DEFINE_RECORD(OldText, "Test.OldText", Record) {
    r.field("text", &OldText::text).field("startTime", &OldText::startTime);
}

struct GoneCommand : Record {  // a command class that no longer exists
    std::string id;
    float startTime = 0;
    std::string gone;
    PLAYER_RECORD(GoneCommand)
};
PLAYER_DEFINE_RECORD(GoneCommand, "Test.Gone", Record) {
    r.field("id", &GoneCommand::id).field("startTime", &GoneCommand::startTime).field("gone", &GoneCommand::gone);
}

struct Stranger : Record {  // a class from elsewhere
    std::string id;
    PLAYER_RECORD(Stranger)
};
PLAYER_DEFINE_RECORD(Stranger, "Test.Stranger", Record) { r.field("id", &Stranger::id); }

struct OldState : Record {
    std::string id;
    std::vector<std::shared_ptr<Record>> commands;
    PLAYER_RECORD(OldState)
};
PLAYER_DEFINE_RECORD(OldState, "Test.State", Record) {
    r.field("id", &OldState::id).field("commands", &OldState::commands);
}

struct OldChapter : Record {
    std::string id;
    std::vector<std::shared_ptr<OldState>> states;
    PLAYER_RECORD(OldChapter)
};
PLAYER_DEFINE_RECORD(OldChapter, "Test.Chapter", Record) {
    r.field("id", &OldChapter::id).field("states", &OldChapter::states);
}

struct OldDramaChapter : Record {
    std::string id, path;
    OrderedMap<std::string, std::string> modules;
    std::vector<std::string> assets;
    PLAYER_RECORD(OldDramaChapter)
};
PLAYER_DEFINE_RECORD(OldDramaChapter, "Test.DramaChapter", Record) {
    r.field("id", &OldDramaChapter::id)
        .field("path", &OldDramaChapter::path)
        .field("modules", &OldDramaChapter::modules)
        .field("assets", &OldDramaChapter::assets);
}

struct OldEpisode : Record {
    std::string id, name;
    std::vector<std::shared_ptr<OldDramaChapter>> chapters;
    PLAYER_RECORD(OldEpisode)
};
PLAYER_DEFINE_RECORD(OldEpisode, "Test.Episode", Record) {
    r.field("id", &OldEpisode::id).field("name", &OldEpisode::name).field("chapters", &OldEpisode::chapters);
}

struct OldDrama : Record {
    std::string id, package;
    int32_t orientation = 0;
    std::vector<std::shared_ptr<OldEpisode>> episodes;
    PLAYER_RECORD(OldDrama)
};
PLAYER_DEFINE_RECORD(OldDrama, "Test.Drama", Record) {
    r.field("id", &OldDrama::id)
        .field("package", &OldDrama::package)
        .field("orientation", &OldDrama::orientation)
        .field("episodes", &OldDrama::episodes);
}

// Writes the record with the packed data writer, then gives its types the stored names of the table.
platform::Bytes WriteRenamed(const Record& root, const std::map<std::string, std::string>& names) {
    auto written = DataLoader::SerializeRecord(&root, {.compression = Compression::Zlib});
    if (!written) throw Error("the writer gave nothing");
    auto reader = DataLoader::CreateReadStream(*written);
    auto types = DataLoader::ReadTypeTable(*reader);
    storagetest::Payload payload;
    payload.I32(static_cast<int32_t>(types.size()));
    for (auto& type : types) {
        auto renamed = names.find(type.name);
        payload.Text(renamed != names.end() ? renamed->second : type.name);
        payload.U8(static_cast<uint8_t>(type.members.size()));
        for (auto& member : type.members) payload.Text(member);
    }
    auto rest = reader->Rest();
    payload.bytes.insert(payload.bytes.end(), rest.begin(), rest.end());
    return storagetest::Container(payload.bytes, 1);
}

const std::map<std::string, std::string> kOldNames = {
    {"Test.OldText", "Quillmark.Player.Commands.UI.Text"},
    {"Test.Gone", "Quillmark.Player.Commands.UI.Fireworks"},
    {"Test.Stranger", "Elsewhere.Stranger"},
    {"Test.State", "Quillmark.Player.Chapter+CommandState"},
    {"Test.Chapter", "Quillmark.Player.Chapter"},
    {"Test.Drama", "Quillmark.Player.VovuvAre.Drama"},
    {"Test.Episode", "Quillmark.Player.VovuvAre.Drama+Episode"},
    {"Test.DramaChapter", "Quillmark.Player.VovuvAre.Drama+Chapter"},
};

platform::Bytes OldChapterFile() {
    auto text = std::make_shared<OldText>();
    text->text = "hello";
    text->startTime = 1.5f;
    auto gone = std::make_shared<GoneCommand>();
    gone->id = "g";
    gone->startTime = 2;
    gone->gone = "sparkles";
    auto jump = std::make_shared<Jump>();
    jump->id = "j";
    jump->nextID = "s2";
    auto stranger = std::make_shared<Stranger>();
    stranger->id = "who";
    auto first = std::make_shared<OldState>();
    first->id = "s1";
    first->commands = {text, gone, stranger, jump, nullptr};
    auto second = std::make_shared<OldState>();
    second->id = "s2";
    OldChapter chapter;
    chapter.id = "ch";
    chapter.states = {first, second};
    return WriteRenamed(chapter, kOldNames);
}

// A chapter whose first state claims more commands than the file holds.
platform::Bytes DamagedChapterFile() {
    storagetest::Payload p;
    p.I32(2).Type("Quillmark.Player.Chapter", {"id", "states"}).Type("Quillmark.Player.Chapter+CommandState", {"id", "commands"});
    p.I32(0);                          // no pooled texts
    p.U8(0).Str("ch").List(1);         // the chapter, its id, one state
    p.U8(1).Str("s1").List(1000000);   // a state with a million commands that are not there
    return storagetest::Container(p.bytes, 0);
}

class ChapterLoading : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::Guid::SetSource(platform::Guid::SeededSource(3));
        std::filesystem::create_directories(dir.path() / "chapters");
        testsupport::WriteFile(dir.path() / "chapters" / "old.bin", bytes(OldChapterFile()));
        testsupport::WriteFile(dir.path() / "damaged.bin", bytes(DamagedChapterFile()));
        testsupport::WriteFile(dir.path() / "text.txt", "not packed data");
        ResourceProvider::provider = std::make_shared<LocalFolderProvider>(dir.path().string());
    }
    void TearDown() override {
        ResourceProvider::Reset();
        platform::Guid::Reset();
        platform::Log::SetQuiet(false);
    }
    static std::string bytes(const platform::Bytes& b) { return std::string(b.begin(), b.end()); }

    // Loads and checks that the callback runs exactly once, inside the call (the folder provider is
    // synchronous).
    std::shared_ptr<Chapter> Load(const std::string& path) {
        int calls = 0;
        std::shared_ptr<Chapter> result;
        ChapterLoader::LoadChapter(path, [&](std::shared_ptr<Chapter> chapter) {
            ++calls;
            result = std::move(chapter);
        });
        EXPECT_EQ(calls, 1) << path;
        return result;
    }

    testsupport::TempDir dir;
    platform::LogCapture log;
};

TEST_F(ChapterLoading, AnOldChapterFileReadsIntoTodaysRecordsWithDefaultsAndPlaceholders) {
    auto chapter = Load("chapters/old.bin");
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(chapter->id, "ch");
    ASSERT_EQ(chapter->states.size(), 2u);
    EXPECT_EQ(chapter->states[1]->id, "s2");
    EXPECT_TRUE(chapter->states[1]->commands.empty());

    auto& commands = chapter->states[0]->commands;
    ASSERT_EQ(commands.size(), 5u);
    // A Text that stored two members: the constructor's defaults for the rest, a new id included.
    auto* text = dynamic_cast<Text*>(commands[0].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "hello");
    EXPECT_EQ(text->startTime, 1.5f);
    EXPECT_EQ(text->speaker, "");
    EXPECT_FALSE(text->disableTyping);
    EXPECT_EQ(text->id.size(), 36u);
    // A removed command class keeps its id, time and place as an inert placeholder.
    auto* missing = dynamic_cast<MissingCommand*>(commands[1].get());
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->id, "g");
    EXPECT_EQ(missing->startTime, 2.0f);
    // A class from outside the commands' namespace is left out; its place stays empty.
    EXPECT_EQ(commands[2], nullptr);
    auto* jump = dynamic_cast<Jump*>(commands[3].get());
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->nextID, "s2");
    EXPECT_EQ(commands[4], nullptr);
}

TEST_F(ChapterLoading, TheOldDramaNamesGiveTodaysDramaRecords) {
    auto chapterEntry = std::make_shared<OldDramaChapter>();
    chapterEntry->id = "c1";
    chapterEntry->path = "chapters/old.bin";
    chapterEntry->modules.insert_or_assign("scene", "2d");
    chapterEntry->modules.insert_or_assign("audio", "on");
    chapterEntry->assets = {"a.png", "b.ogg"};
    auto episode = std::make_shared<OldEpisode>();
    episode->id = "e1";
    episode->name = "Pilot";
    episode->chapters = {chapterEntry};
    OldDrama drama;
    drama.id = "d";
    drama.package = "com.example.story";
    drama.orientation = 1;
    drama.episodes = {episode};
    testsupport::WriteFile(dir.path() / "drama.bin", bytes(WriteRenamed(drama, kOldNames)));

    std::shared_ptr<Drama> read;
    ResourceProvider::LoadData("drama.bin", ResourceProvider::DataCallback([&](std::optional<platform::Bytes> data) {
                                   ReadOptions options;
                                   options.createInstance = ChapterLoader::ChapterTypeFactory;
                                   read = DataLoader::Deserialize<Drama>(data, options);
                               }));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->package, "com.example.story");
    EXPECT_EQ(read->orientation, Drama::Orientation::Landscape);
    EXPECT_EQ(read->lang, "");
    ASSERT_EQ(read->episodes.size(), 1u);
    EXPECT_EQ(read->episodes[0]->name, "Pilot");
    EXPECT_EQ(read->episodes[0]->thumbnail, "");
    ASSERT_EQ(read->episodes[0]->chapters.size(), 1u);
    auto& entry = *read->episodes[0]->chapters[0];
    EXPECT_EQ(entry.path, "chapters/old.bin");
    EXPECT_THAT(entry.assets, ElementsAre("a.png", "b.ogg"));
    ASSERT_EQ(entry.modules.size(), 2u);
    EXPECT_EQ(entry.modules.begin()->first, "scene");

    // As a chapter, the drama file gives nothing.
    EXPECT_EQ(Load("drama.bin"), nullptr);
}

TEST(DramaRecords, TodaysNamesRoundTripAndNewRecordsHaveIds) {
    Drama drama;
    EXPECT_EQ(drama.id.size(), 36u);
    EXPECT_NE(Drama::Episode().id, Drama::Episode().id);
    drama.defaultPlayerName = "Sam";
    drama.orientation = Drama::Orientation::Landscape;
    auto episode = std::make_shared<Drama::Episode>();
    episode->thumbnail = "thumb.png";
    auto entry = std::make_shared<Drama::Chapter>();
    entry->modules.insert_or_assign("k", "v");
    episode->chapters = {entry};
    drama.episodes = {episode};
    auto bytes = DataLoader::SerializeRecord(&drama);
    ASSERT_TRUE(bytes);
    auto read = DataLoader::Deserialize<Drama>(*bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->id, drama.id);
    EXPECT_EQ(read->defaultPlayerName, "Sam");
    EXPECT_EQ(read->orientation, Drama::Orientation::Landscape);
    ASSERT_EQ(read->episodes.size(), 1u);
    EXPECT_EQ(read->episodes[0]->id, episode->id);
    EXPECT_EQ(read->episodes[0]->chapters[0]->modules.at("k"), "v");
    EXPECT_EQ(Drama::Info().storedName, "Quillmark.Player.Drama.DramaData");
    EXPECT_EQ(Drama::Episode::Info().storedName, "Quillmark.Player.Drama.DramaData+Episode");
}

TEST_F(ChapterLoading, ADamagedFileGivesNothingOnceAndIsLogged) {
    EXPECT_EQ(Load("damaged.bin"), nullptr);
    EXPECT_TRUE(log.Contains("Unable to read damaged.bin"));
    // Decoding it directly lets the failure through.
    auto damaged = DamagedChapterFile();
    EXPECT_THROW(ChapterLoader::DecodeChapter(damaged), Error);
}

TEST_F(ChapterLoading, NoFileNoProviderOrForeignBytesGiveNothing) {
    log.Clear();
    EXPECT_EQ(Load(""), nullptr);
    EXPECT_EQ(Load("missing.bin"), nullptr);
    EXPECT_EQ(Load("text.txt"), nullptr);
    EXPECT_EQ(Load("../outside.bin"), nullptr);
    ResourceProvider::Reset();
    EXPECT_EQ(Load("chapters/old.bin"), nullptr);
    EXPECT_TRUE(log.Lines(platform::LogLevel::Error).empty());  // the reader's warnings are dropped
    EXPECT_EQ(ChapterLoader::DecodeChapter(std::nullopt), nullptr);
}

TEST_F(ChapterLoading, SceneDescriptionsNeedTheirRecord) {
    // A chapter is no scene description; the old scene name needs today's record, which the 2D scene
    // registers.
    int calls = 0;
    ChapterLoader::LoadScene2DData("chapters/old.bin", [&](std::shared_ptr<Record> scene) {
        ++calls;
        EXPECT_EQ(scene, nullptr);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ChapterLoader::SceneTypeFactory("Quillmark.Player.Chapter"), nullptr);
    EXPECT_EQ(ChapterLoader::ChapterTypeFactory("Quillmark.Player.Drama.Other"), nullptr);
    EXPECT_NE(dynamic_cast<MissingCommand*>(ChapterLoader::ChapterTypeFactory("Quillmark.Player.Commands.X").get()),
              nullptr);
}

TEST(ChapterFuzzSeed, IsAChapterWithOneWait) {
    auto seed = testsupport::ReadFile(testsupport::SourceDir() / "fuzz/seeds/chapter_loader_fuzz/wait");
    ASSERT_FALSE(seed.empty());
    platform::Bytes payload(seed.begin() + 1, seed.end());  // after the byte that picks the fuzzer's mode
    auto chapter = ChapterLoader::DecodeChapter(storagetest::Container(payload, 0));
    ASSERT_NE(chapter, nullptr);
    ASSERT_EQ(chapter->states.size(), 1u);
    ASSERT_EQ(chapter->states[0]->commands.size(), 1u);
    auto* wait = dynamic_cast<WaitInput*>(chapter->states[0]->commands[0].get());
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->nextID, "n");
    EXPECT_EQ(wait->startTime, 1.0f);
}

}  // namespace
}  // namespace player
