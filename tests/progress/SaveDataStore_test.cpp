// The local save on a real folder: where it is read from, when it is written, what is folded into it, and
// that a stopped write or a damaged settings file loses nothing.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "platform/services/FileWriter.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "progress/LocalUserSettings.h"
#include "progress/SaveDataStore.h"
#include "storage/LocalStorage.h"
#include "support/TestSupport.h"
#include "util/Md5.h"
#include "util/Utf8.h"

namespace {

using namespace player;

class SaveDataStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Paths::SetPersistentDataPath(dir.path().string());
        platform::Files::SetFaultHook([this](std::string_view step, const std::string& path) {
            if (step == "temp-written" && path.ends_with("save.data")) ++writes;
            return stopWrites.load();
        });
    }
    void TearDown() override {
        platform::FileWriter::Hold(false);
        platform::FileWriter::Flush();
        platform::Files::SetFaultHook(nullptr);
        platform::Paths::Reset();
    }
    // The writes of save files made so far, once the writer has made every one handed to it.
    int Written() {
        platform::FileWriter::Flush();
        return writes;
    }

    static std::shared_ptr<SaveData> Place(const std::string& chapter, const std::string& command = "c1") {
        auto data = std::make_shared<SaveData>();
        data->nickName = "Mia";
        data->episodeId = "e1";
        data->chapterId = chapter;
        data->commandId = command;
        data->variables = Variables{{"love", "1"}};
        return data;
    }
    std::shared_ptr<SaveData> Stored(const std::string& name = "en/save.data") {
        auto record = LocalStorage::ReadRecord<LocalSaveData>(name);
        return record ? record->data : nullptr;
    }

    testsupport::TempDir dir;
    // Counted and decided on the file writer's thread.
    std::atomic<int> writes = 0;
    std::atomic<bool> stopWrites = false;
    Variables engine{{"love", "9"}, {"player", "Mia"}};
    SaveDataStore store{[this] { return &engine; }};
};

TEST_F(SaveDataStoreTest, TheRootSaveOfOlderInstallationsIsTakenOverAndWrittenUnderTheUserFolder) {
    LocalSaveData old;
    old.userId = "someone";
    old.data = Place("c2", "old-command");
    ASSERT_TRUE(LocalStorage::WriteRecord("save.data", old));

    store.Load("u-1", "en");
    ASSERT_TRUE(store.Get());
    EXPECT_EQ(store.record->userId, "u-1");
    EXPECT_EQ(store.Get()->commandId, "old-command");
    store.Save();
    ASSERT_TRUE(Stored());
    EXPECT_EQ(Stored()->chapterId, "c2");

    // With nothing anywhere the user starts with an empty record.
    ASSERT_TRUE(platform::Files::Delete(LocalStorage::FullPath("save.data")));
    ASSERT_TRUE(platform::Files::Delete(LocalStorage::FullPath("save.data.backup")));
    store.Load("u-2", "de");
    ASSERT_TRUE(store.record);
    EXPECT_EQ(store.record->userId, "u-2");
    EXPECT_FALSE(store.Get());
}

TEST_F(SaveDataStoreTest, QuickRequestsWriteOnceAfterTwoSecondsOfFrameTimeOrAtTheSixth) {
    store.Load("u", "en");
    store.SetData(Place("c1"));
    Written();
    writes = 0;
    int done = 0;
    for (int i = 0; i < 5; ++i) store.ScheduleSave([&] { ++done; });
    EXPECT_EQ(Written(), 0);
    store.Tick(1.0f);  // a long frame counts 0.2 s
    EXPECT_FLOAT_EQ(store.delay(), 1.8f);
    for (int i = 0; i < 8; ++i) store.Tick(0.2f);
    EXPECT_EQ(Written(), 0);
    store.Tick(0.25f);
    EXPECT_EQ(Written(), 1);
    EXPECT_EQ(done, 1);  // only the last request's callback runs
    store.Tick(5.0f);
    EXPECT_EQ(Written(), 1);

    for (int i = 0; i < 5; ++i) store.ScheduleSave();
    EXPECT_EQ(Written(), 1);
    store.ScheduleSave([&] { ++done; });
    EXPECT_EQ(Written(), 2);
    EXPECT_EQ(done, 2);
    EXPECT_EQ(store.pendingCount(), 0);

    // The same command twice, debounced, is one request.
    store.SetCommand("c7", true);
    store.SetCommand("c7", true);
    EXPECT_EQ(store.pendingCount(), 1);
    store.SetCommand("c8", false);
    EXPECT_EQ(Written(), 3);
    EXPECT_EQ(Stored()->commandId, "c8");
}

// A busy disk may hold a write for seconds: the file writer's thread makes it, the newest write of the
// file taking the place of those that still wait, with the same rotation of the backup; a read of the
// save, another store's, finds what was handed over.
TEST_F(SaveDataStoreTest, ASaveIsWrittenBehindTheFrameAndTheNewestWriteWins) {
    std::atomic<bool> onThisThread = false;
    const auto self = std::this_thread::get_id();
    platform::Files::SetFaultHook([&](std::string_view step, const std::string& path) {
        if (step == "temp-written" && path.ends_with("save.data")) {
            ++writes;
            if (std::this_thread::get_id() == self) onThisThread = true;
        }
        return false;
    });
    store.Load("u", "en");
    store.SetData(Place("c1", "first"));
    EXPECT_EQ(Written(), 1);
    platform::FileWriter::Hold(true);
    for (const char* command : {"second", "third", "fourth"}) store.SetCommand(command, false);
    EXPECT_TRUE(platform::FileWriter::Pending(LocalStorage::FullPath("en/save.data")));
    store.Flush();
    EXPECT_EQ(writes, 2) << "one write for the three that waited";
    EXPECT_FALSE(onThisThread) << "no write on the caller's thread";
    EXPECT_EQ(Stored()->commandId, "fourth");
    EXPECT_EQ(Stored("en/save.data.backup")->commandId, "first");

    store.SetCommand("fifth", false);
    SaveDataStore reader{[] { return nullptr; }};
    reader.Load("u", "en");
    EXPECT_EQ(reader.Get()->commandId, "fifth");
}

TEST_F(SaveDataStoreTest, EngineVariablesAreFoldedInOnlyWhilePlaybackHoldsThatSave) {
    store.Load("u", "en");
    // A cold start restoring a server save: the engine still holds other variables.
    auto restored = Place("c3");
    restored->variables = Variables{{"love", "4"}, {"player", "Mia"}};
    restored->variablesInit = Variables{{"love", "2"}, {"player", "Mia"}};
    store.SetData(restored);
    ASSERT_TRUE(Stored());
    EXPECT_EQ(Stored()->variables, (Variables{{"love", "4"}}));
    EXPECT_EQ(Stored()->variablesInit, (Variables{{"love", "2"}}));

    // Once playback has taken the save's variables, the live ones are what is saved.
    store.PlaybackTookVariables();
    engine = Variables{{"love", "5"}, {"gold", "3"}, {"player", "Mia"}};
    store.Save();
    EXPECT_EQ(Stored()->variables, (Variables{{"love", "5"}, {"gold", "3"}}));

    // A record put in directly (a chapter change) is not the one playing until told again.
    auto next = Place("c4");
    next->variables = Variables{{"love", "5"}};
    store.record->data = next;
    engine = Variables{{"love", "6"}};
    store.Save();
    EXPECT_EQ(Stored()->variables, (Variables{{"love", "5"}}));
    EXPECT_FALSE(store.FoldsEngineVariables());
}

TEST_F(SaveDataStoreTest, SetDataKeepsTheSaveForTheSameChapter) {
    store.Load("u", "en");
    store.SetData(Place("c1", "first"));
    store.SetData(Place("c1", "second"));
    EXPECT_EQ(store.Get()->commandId, "first");
    store.SetData(Place("c2", "third"));
    EXPECT_EQ(store.Get()->commandId, "third");
    EXPECT_TRUE(store.HasNickName());
}

TEST_F(SaveDataStoreTest, AWriteStoppedAfterItsTemporaryFileLeavesTheLastSaveReadable) {
    store.Load("u", "en");
    store.SetData(Place("c1", "good"));
    store.Flush();  // the last good save is on disk
    stopWrites = true;
    store.SetCommand("lost", false);
    store.Flush();
    stopWrites = false;
    ASSERT_TRUE(Stored());
    EXPECT_EQ(Stored()->commandId, "good");
    SaveDataStore reloaded{[] { return nullptr; }};
    reloaded.Load("u", "en");
    EXPECT_EQ(reloaded.Get()->commandId, "good");
}

TEST_F(SaveDataStoreTest, TitlesMapToOneSafeFolderEach) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"English", "English"},   {"中文/繁體", "中文%2F繁體"}, {"a\\b", "a%5Cb"},
        {"100%", "100%25"},       {".", "%2E"},              {"..", "%2E%2E"},
        {"", "%"},                {std::string("a\0b", 3), "a%00b"}, {"...", "..."},
    };
    for (const auto& [title, folder] : cases) {
        EXPECT_EQ(SaveDataStore::FolderForTitle(title), folder) << title;
        EXPECT_FALSE(LocalStorage::FullPath(SaveDataStore::FolderForTitle(title) + "/save.data").empty()) << title;
    }
    EXPECT_NE(SaveDataStore::FolderForTitle("中文/繁體"), SaveDataStore::FolderForTitle("中文"));
}

// A file name holds at most 255 bytes: a longer title keeps the start of its folder name (whole characters
// and escapes) and gets "%~" and the MD5 of the title, which no title that fits can encode to.
TEST_F(SaveDataStoreTest, ALongTitleGetsAShortenedFolderAndItsSaveIsWrittenAndReadBack) {
    const std::string ascii(300, 'a');
    std::string kana;
    while (kana.size() < 300) kana += "物語";  // three bytes a character: a cut must not split one
    const std::string escapes = std::string(219, 'b') + "/\%/\%" + std::string(80, 'c');
    const std::vector<std::string> titles = {ascii, ascii + "b", kana, escapes, std::string(255, 'd')};
    std::set<std::string> folders;
    for (const auto& title : titles) {
        SCOPED_TRACE(title.size());
        const std::string folder = SaveDataStore::FolderForTitle(title);
        EXPECT_LE(folder.size(), 255u);
        EXPECT_TRUE(folders.insert(folder).second) << "a folder of its own";
        EXPECT_TRUE(player::utf8::IsValid(folder)) << "no character is cut";
        for (size_t at = folder.find('%'); at != std::string::npos; at = folder.find('%', at + 1)) {
            const std::string next = folder.substr(at + 1, 2);
            EXPECT_TRUE(next[0] == '~' || next == "2F" || next == "5C" || next == "25") << "no escape is cut: " << next;
        }

        SaveDataStore written{[] { return nullptr; }};
        written.Load("u", folder);
        written.SetData(Place("long"));
        EXPECT_TRUE(written.Save()) << "the save was written";
        SaveDataStore read{[] { return nullptr; }};
        read.Load("u", folder);
        ASSERT_TRUE(read.Get());
        EXPECT_EQ(read.Get()->chapterId, "long");
    }
    EXPECT_EQ(SaveDataStore::FolderForTitle(titles[4]), titles[4]) << "a name that fits stays as it is";
    const std::string shortened = SaveDataStore::FolderForTitle(ascii);
    EXPECT_EQ(shortened, std::string(221, 'a') + "%~" + player::Md5Hex(ascii));
}

TEST_F(SaveDataStoreTest, AFailedWriteIsLoggedAndReported) {
    platform::LogCapture log;
    platform::Log::SetQuiet(true);
    store.Load("u", "en");
    store.SetData(Place("c1", "good"));
    store.Flush();
    stopWrites = true;
    EXPECT_TRUE(store.Save()) << "handed to the writer";
    store.Flush();
    stopWrites = false;
    EXPECT_TRUE(log.HasLine("Unable to write the save data to en/save.data")) << testing::PrintToString(log.Lines());
    EXPECT_TRUE(store.Save());
    store.Flush();
    EXPECT_EQ(log.Lines(platform::LogLevel::Error).size(), 1u) << "the write that went through is no failure";
    platform::Log::SetQuiet(false);
}

TEST_F(SaveDataStoreTest, SettingsReadBackAndAnUnreadableFileGivesTheDefaults) {
    auto settings = LocalUserSettings::Read();
    EXPECT_FALSE(settings->language);
    EXPECT_FLOAT_EQ(settings->textBackgroundAlpha, 0.6f);
    settings->language = "Deutsch";
    settings->mainVolume = 0.25f;
    settings->lastAskedForReviewTime = 1700000000;
    ASSERT_TRUE(settings->Save());
    auto back = LocalUserSettings::Read();
    EXPECT_EQ(back->language, "Deutsch");
    EXPECT_FLOAT_EQ(back->mainVolume, 0.25f);
    EXPECT_EQ(back->lastAskedForReviewTime, 1700000000);

    // Garbage in both the file and its backup.
    for (const char* name : {"cfg.dat", "cfg.dat.backup"})
        ASSERT_TRUE(platform::Files::WriteText(LocalStorage::FullPath(name), "not a settings file"));
    auto fallback = LocalUserSettings::Read();
    EXPECT_FALSE(fallback->language);
    EXPECT_FLOAT_EQ(fallback->mainVolume, 1.0f);
    EXPECT_FLOAT_EQ(fallback->autoModeSpeed, 0.5f);
    EXPECT_TRUE(fallback->textAnimation);
    EXPECT_EQ(fallback->fileName(), "cfg.dat");
}

}  // namespace
