#include "storage/LocalStorage.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "data/LocalSaveData.h"
#include "storage/PackedBytes.h"
#include "support/TestSupport.h"

namespace player {
namespace {

using platform::Bytes;
using platform::Files;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

class LocalStorageTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Paths::SetPersistentDataPath(dir_.path().string()); }
    void TearDown() override {
        Files::SetFaultHook(nullptr);
        platform::Paths::Reset();
    }
    std::string Path(const std::string& name) { return (dir_.path() / "usrdata" / name).string(); }
    Bytes Stored(const std::string& name) { return *Files::ReadAll(Path(name)); }
    void Store(const std::string& name, const Bytes& bytes) { ASSERT_TRUE(Files::WriteAll(Path(name), bytes)); }

    testsupport::TempDir dir_;
};

TEST_F(LocalStorageTest, EmptyContentIsStoredAndReadBackAsEmptyNotNothing) {
    ASSERT_TRUE(LocalStorage::WriteBytes("empty.dat", nullptr));
    auto back = LocalStorage::ReadBytes("empty.dat");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->empty());
    ASSERT_TRUE(LocalStorage::WriteText("text.txt", std::nullopt));
    EXPECT_EQ(LocalStorage::ReadText("text.txt"), std::string());
    ASSERT_TRUE(LocalStorage::WriteText("text.txt", "h\xC3\xA9llo"));
    EXPECT_EQ(LocalStorage::ReadText("text.txt"), "h\xC3\xA9llo");
    EXPECT_FALSE(LocalStorage::ReadBytes("missing.dat"));
    EXPECT_FALSE(LocalStorage::ReadText("missing.dat"));
}

TEST_F(LocalStorageTest, StoredFileIsTheHeaderAndARawDeflateStream) {
    ASSERT_TRUE(LocalStorage::WriteBytes("cfg.dat", B("abc")));
    Bytes stored = Stored("cfg.dat");
    ASSERT_GE(stored.size(), 12u);
    auto i32 = [&](size_t at) {
        return static_cast<int32_t>(stored[at] | stored[at + 1] << 8 | stored[at + 2] << 16 | stored[at + 3] << 24);
    };
    EXPECT_EQ(static_cast<size_t>(i32(0)), stored.size() - 12);
    EXPECT_EQ(i32(4), 3);
    EXPECT_EQ(static_cast<uint32_t>(i32(8)), 0x352441C2u);  // CRC-32 of "abc"
}

TEST_F(LocalStorageTest, WritesRotateTheLastGoodVersionIntoTheBackup) {
    ASSERT_TRUE(LocalStorage::WriteBytes("save.data", B("first")));
    EXPECT_FALSE(Files::Exists(Path("save.data.backup")));
    ASSERT_TRUE(LocalStorage::WriteBytes("save.data", B("second")));
    EXPECT_EQ(LocalStorage::ReadBytes("save.data"), B("second"));
    EXPECT_EQ(LocalStorage::ReadBytes("save.data.backup"), B("first"));
    ASSERT_TRUE(LocalStorage::WriteBytes("save.data", B("third")));
    EXPECT_EQ(LocalStorage::ReadBytes("save.data"), B("third"));
    EXPECT_EQ(LocalStorage::ReadBytes("save.data.backup"), B("second"));
}

TEST_F(LocalStorageTest, ADamagedFileFallsBackToTheBackup) {
    struct Case {
        const char* what;
        std::function<Bytes(Bytes)> damage;
    } cases[] = {
        {"truncated", [](Bytes b) { return Bytes(b.begin(), b.end() - 2); }},
        {"cut inside the header", [](Bytes b) { return Bytes(b.begin(), b.begin() + 7); }},
        {"emptied", [](Bytes) { return Bytes{}; }},
        {"a compressed byte flipped", [](Bytes b) { b[b.size() / 2 + 6] ^= 0x10; return b; }},
        {"the last byte flipped", [](Bytes b) { b.back() ^= 0x01; return b; }},
        {"the checksum changed", [](Bytes b) { b[8] ^= 0x01; return b; }},
        {"a longer declared length", [](Bytes b) { b[4] += 1; return b; }},
        {"a forged huge length", [](Bytes b) { b[4] = b[5] = b[6] = 0xFF; b[7] = 0x7F; return b; }},
        {"a compressed length past the end", [](Bytes b) { b[0] += 1; return b; }},
    };
    std::string good(2000, 'g');
    for (auto& c : cases) {
        ASSERT_TRUE(LocalStorage::WriteBytes("drama.dat", B(good)));
        ASSERT_TRUE(LocalStorage::WriteBytes("drama.dat", B("newer content, damaged below")));
        Store("drama.dat", c.damage(Stored("drama.dat")));
        EXPECT_EQ(LocalStorage::ReadBytes("drama.dat"), B(good)) << c.what;
        // With no backup there is nothing.
        std::filesystem::remove(Path("drama.dat.backup"));
        EXPECT_FALSE(LocalStorage::ReadBytes("drama.dat")) << c.what;
        std::filesystem::remove(Path("drama.dat"));
    }
}

TEST_F(LocalStorageTest, WritingOverADamagedFileKeepsTheBackup) {
    ASSERT_TRUE(LocalStorage::WriteBytes("lang.dat", B("one")));
    ASSERT_TRUE(LocalStorage::WriteBytes("lang.dat", B("two")));
    Store("lang.dat", B("garbage that is no stored file"));
    ASSERT_TRUE(LocalStorage::WriteBytes("lang.dat", B("three")));
    EXPECT_EQ(LocalStorage::ReadBytes("lang.dat"), B("three"));
    EXPECT_EQ(LocalStorage::ReadBytes("lang.dat.backup"), B("one"));
}

TEST_F(LocalStorageTest, ANewSubFolderIsCreatedOnTheFirstWrite) {
    ASSERT_TRUE(LocalStorage::WriteBytes("en/save.data", B("mine")));
    EXPECT_TRUE(Files::DirectoryExists((dir_.path() / "usrdata" / "en").string()));
    EXPECT_EQ(LocalStorage::ReadBytes("en/save.data"), B("mine"));
}

TEST_F(LocalStorageTest, NamesMustStayInsideTheFolder) {
    for (const char* name : {"", "/etc/passwd", "../outside", "en/../../x", "a//b", "a/", "./a", "a\\b"}) {
        EXPECT_FALSE(LocalStorage::WriteBytes(name, B("x"))) << name;
        EXPECT_FALSE(LocalStorage::ReadBytes(name)) << name;
    }
    EXPECT_FALSE(Files::Exists((dir_.path() / "outside").string()));
}

TEST_F(LocalStorageTest, AWriteInterruptedAfterTheTemporaryFileLosesNothing) {
    ASSERT_TRUE(LocalStorage::WriteBytes("ug", B("good one")));
    ASSERT_TRUE(LocalStorage::WriteBytes("ug", B("good two")));
    Files::SetFaultHook([](std::string_view step, const std::string&) { return step == "temp-written"; });
    EXPECT_FALSE(LocalStorage::WriteBytes("ug", B("lost in the crash")));
    Files::SetFaultHook(nullptr);

    // The app starts again: the last good content is what it reads.
    platform::Paths::Reset();
    platform::Paths::SetPersistentDataPath(dir_.path().string());
    EXPECT_EQ(LocalStorage::ReadBytes("ug"), B("good two"));
    // The next write does not rotate a missing file over the backup.
    ASSERT_TRUE(LocalStorage::WriteBytes("ug", B("good three")));
    EXPECT_EQ(LocalStorage::ReadBytes("ug"), B("good three"));
    EXPECT_EQ(LocalStorage::ReadBytes("ug.backup"), B("good two"));
}

std::shared_ptr<LocalSaveData> Save(const std::string& user, const std::string& command) {
    auto s = std::make_shared<LocalSaveData>();
    s->userId = user;
    s->data = std::make_shared<SaveData>();
    s->data->commandId = command;
    return s;
}

TEST_F(LocalStorageTest, ASaveThatReadsButDoesNotDecodeIsSetAsideAndTheBackupUsed) {
    ASSERT_TRUE(LocalStorage::WriteRecord("en/save.data", *Save("u", "c1")));
    ASSERT_TRUE(LocalStorage::WriteRecord("en/save.data", *Save("u", "c2")));
    // A current file whose envelope is sound but whose content is no save.
    ASSERT_TRUE(LocalStorage::WriteFile("en/save.data", B("TBSD\x02\x09 not a container"), false));

    std::vector<std::string> failures;
    auto save = LocalStorage::ReadRecord<LocalSaveData>("en/save.data", {},
                                                        [&](const std::string& m) { failures.push_back(m); });
    ASSERT_TRUE(save);
    EXPECT_EQ(save->data->commandId, "c1");
    EXPECT_TRUE(Files::Exists(Path("en/save.data.unreadable")));
    EXPECT_FALSE(Files::Exists(Path("en/save.data")));
    EXPECT_TRUE(failures.empty());  // refused, not broken

    // The next save does not push the last good version out.
    ASSERT_TRUE(LocalStorage::WriteRecord("en/save.data", *Save("u", "c3")));
    EXPECT_EQ(LocalStorage::ReadRecord<LocalSaveData>("en/save.data")->data->commandId, "c3");
    EXPECT_EQ(LocalStorage::ReadRecord<LocalSaveData>("en/save.data.backup")->data->commandId, "c1");

    // Content that fails while decoding is set aside the same way, and the failure is heard.
    Bytes cut = storagetest::Container(Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0xFC, 1, 0, 0});
    ASSERT_TRUE(LocalStorage::WriteFile("en/save.data", cut, false));
    failures.clear();
    save = LocalStorage::ReadRecord<LocalSaveData>("en/save.data", {},
                                                   [&](const std::string& m) { failures.push_back(m); });
    ASSERT_TRUE(save);
    EXPECT_EQ(save->data->commandId, "c1");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "packed data ends inside a value");
}

// A current save whose envelope is sound but whose record no longer decodes (say, written by a newer build)
// must not become the backup at the next save: after that save and a later damage, the last good save is
// still there.
TEST_F(LocalStorageTest, ASaveNeverRotatesOverTheLastGoodBackup) {
    ASSERT_TRUE(LocalStorage::WriteRecord("en/save.data", *Save("u", "c1")));
    ASSERT_TRUE(LocalStorage::WriteRecord("en/save.data", *Save("u", "c2")));
    // The current save goes bad inside a sound envelope; c1 in the backup is the last good one.
    Bytes foreign = B("TBSD\x02\x09 not a container");
    ASSERT_TRUE(LocalStorage::WriteFile("en/save.data", foreign, false));

    ASSERT_TRUE(LocalStorage::WriteRecord("en/save.data", *Save("u", "c3")));
    EXPECT_EQ(LocalStorage::ReadRecord<LocalSaveData>("en/save.data.backup")->data->commandId, "c1");
    EXPECT_EQ(LocalStorage::ReadBytes("en/save.data.unreadable"), foreign);  // kept, not lost

    Store("en/save.data", B("damaged"));
    auto save = LocalStorage::ReadRecord<LocalSaveData>("en/save.data");
    ASSERT_TRUE(save);
    EXPECT_EQ(save->data->commandId, "c1");

    // A file that holds a record of another type is refused the same way.
    ASSERT_TRUE(LocalStorage::WriteRecord("en/save.data", *Save("u", "c4")));
    ASSERT_TRUE(LocalStorage::WriteFile("en/save.data", *DataLoader::SerializeRecord(Save("u", "c5")->data.get()), false));
    ASSERT_TRUE(LocalStorage::WriteRecord("en/save.data", *Save("u", "c6")));
    EXPECT_EQ(LocalStorage::ReadRecord<LocalSaveData>("en/save.data.backup")->data->commandId, "c1");
    EXPECT_EQ(LocalStorage::ReadRecord<SaveData>("en/save.data.unreadable.2")->commandId, "c5");
    // Two sound saves in a row rotate as ever.
    ASSERT_TRUE(LocalStorage::WriteRecord("en/save.data", *Save("u", "c7")));
    EXPECT_EQ(LocalStorage::ReadRecord<LocalSaveData>("en/save.data.backup")->data->commandId, "c6");
}

// Each set-aside keeps its own name: a second one never replaces the first.
TEST_F(LocalStorageTest, SetAsidesAreNumberedAndAllKept) {
    ASSERT_TRUE(LocalStorage::WriteRecord("save.data", *Save("u", "good")));
    std::vector<Bytes> refused = {B("TBSD\x02\x09 one"), B("TBSD\x02\x09 two"), B("TBSD\x02\x09 three")};
    for (auto& content : refused) {
        ASSERT_TRUE(LocalStorage::WriteFile("save.data", content, false));
        auto save = LocalStorage::ReadRecord<LocalSaveData>("save.data");
        EXPECT_FALSE(save);  // no backup yet: nothing good to give
    }
    EXPECT_EQ(LocalStorage::ReadBytes("save.data.unreadable"), refused[0]);
    EXPECT_EQ(LocalStorage::ReadBytes("save.data.unreadable.2"), refused[1]);
    EXPECT_EQ(LocalStorage::ReadBytes("save.data.unreadable.3"), refused[2]);
}

// Memory that runs short while a save decodes says nothing about the file: it is neither set aside nor
// replaced by its backup, and the next read finds it as it was.
TEST_F(LocalStorageTest, AnAllocationFailureWhileReadingIsNoDamage) {
    ASSERT_TRUE(LocalStorage::WriteRecord("en/save.data", *Save("u", "c1")));
    // The newest save under a name of an older build, which a type factory maps to today's record.
    auto bytes = DataLoader::SerializeRecord(Save("u", "c2").get(), {.compression = Compression::None});
    std::string payload(bytes->begin() + 14, bytes->end());
    size_t at = payload.find("Data.LocalSaveData");
    ASSERT_NE(at, std::string::npos);
    payload[at] = 'X';  // "Xata.LocalSaveData" is registered nowhere
    ASSERT_TRUE(LocalStorage::WriteBytes("en/save.data", storagetest::Container(B(payload))));

    bool shortOfMemory = true;
    ReadOptions options;
    options.createInstance = [&](const std::string& name) -> std::shared_ptr<Record> {
        if (shortOfMemory) throw std::bad_alloc();
        return name == "Xata.LocalSaveData" ? std::make_shared<LocalSaveData>() : nullptr;
    };
    EXPECT_THROW(LocalStorage::ReadRecord<LocalSaveData>("en/save.data", options), std::bad_alloc);
    EXPECT_FALSE(Files::Exists(Path("en/save.data.unreadable")));
    // Nor does a save in that state rotate or set anything aside: it fails and leaves the files alone.
    EXPECT_FALSE(LocalStorage::WriteRecord("en/save.data", *Save("u", "c3"), Compression::Deflate, options));
    shortOfMemory = false;
    auto save = LocalStorage::ReadRecord<LocalSaveData>("en/save.data", options);
    ASSERT_TRUE(save);
    EXPECT_EQ(save->data->commandId, "c2");
    EXPECT_EQ(LocalStorage::ReadRecord<LocalSaveData>("en/save.data.backup")->data->commandId, "c1");
}

// A write killed after its temporary file was complete leaves that file; the next save removes it.
TEST_F(LocalStorageTest, NoTemporaryOutlivesAKilledWriteAndTheNextSave) {
    ASSERT_TRUE(LocalStorage::WriteRecord("en/save.data", *Save("u", "c1")));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Files::SetFaultHook([](std::string_view step, const std::string&) {
            if (step == "temp-written") raise(SIGKILL);
            return false;
        });
        LocalStorage::WriteRecord("en/save.data", *Save("u", "killed"));
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto temporaries = [&] {
        size_t n = 0;
        for (auto& name : Files::List(Path("en")))
            if (name.find(".tmp") != std::string::npos) ++n;
        return n;
    };
    EXPECT_EQ(temporaries(), 1u);
    ASSERT_TRUE(LocalStorage::WriteRecord("en/save.data", *Save("u", "c2")));
    EXPECT_EQ(temporaries(), 0u);
    EXPECT_EQ(LocalStorage::ReadRecord<LocalSaveData>("en/save.data")->data->commandId, "c2");
}

TEST_F(LocalStorageTest, RecordsSurviveARestart) {
    auto save = Save("user-1", "cmd-7");
    save->data->variables = Variables{{"gold", "12"}};
    save->data->variablesInit = Variables{{"gold", "10"}};
    ASSERT_TRUE(LocalStorage::WriteRecord("en/save.data", *save));
    platform::Paths::Reset();
    platform::Paths::SetPersistentDataPath(dir_.path().string());
    auto back = LocalStorage::ReadRecord<LocalSaveData>("en/save.data");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->userId, "user-1");
    EXPECT_EQ(back->data->variables->at("gold"), "12");
    EXPECT_EQ(back->data->variablesInit->at("gold"), "10");
}

}  // namespace
}  // namespace player
