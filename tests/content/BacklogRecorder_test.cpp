// The backlog recorder in the real engine, and its file read back by Python's zlib.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "commands/DialogueExpansion.h"
#include "content/BacklogRecorder.h"
#include "engine/EngineFixture.h"
#include "platform/services/Files.h"
#include "platform/services/FileWriter.h"
#include "storage/LocalStorage.h"
#include "support/TestSupport.h"
#include "util/Utf8.h"

namespace enginetest {
namespace {

std::shared_ptr<Text> Line(std::string id, float time, std::string speaker, std::string text, bool disableTyping = false) {
    auto t = std::make_shared<Text>();
    t->id = std::move(id);
    t->startTime = time;
    t->speaker = std::move(speaker);
    t->text = std::move(text);
    t->disableTyping = disableTyping;
    return t;
}

std::shared_ptr<WaitInput> Wait(std::string id, float time, std::string next) {
    auto w = std::make_shared<WaitInput>();
    w->id = std::move(id);
    w->startTime = time;
    w->nextID = std::move(next);
    return w;
}

class BacklogRecorderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        PendingLoads::DelayFrames() = 0;
        platform::Paths::SetPersistentDataPath(dir.path().string());
        Engine::RegisterModule(recorder, true, 0);
    }
    void TearDown() override {
        EngineTest::TearDown();
        platform::FileWriter::Hold(false);
        platform::FileWriter::Flush();
        platform::Paths::Reset();
    }
    testsupport::TempDir dir;
    std::shared_ptr<BacklogRecorder> recorder = std::make_shared<BacklogRecorder>();
};

TEST_F(BacklogRecorderTest, RecordsEachShownLineOnceAndCommitsItWithTheNextBatch) {
    Engine::SetChapter(
        MakeChapter("c", {State("s1", {Line("a", 0, "Old Mara", "You walk late."), Line("b", 0, "", "A rumble."),
                                       Line("c", 0, "", "A rumble.", true), Line("d", 0, "", "Again.", false),
                                       Line("e", 0, "", "Again.", false), Wait("w", 0, "s2")}),
                          State("s2", {Line("f", 0, "<variable player/>", "Home.")})}),
        nullptr);
    Engine::Load(std::nullopt, nullptr);
    Frames(2);
    // A repeat shown without typing is not recorded twice; one typed again is.
    const std::string first = "Old Mara: You walk late.\nA rumble.\nAgain.\nAgain.\n";
    EXPECT_EQ(recorder->GetText(), first);
    recorder->Load("en/backlog");  // nothing stored yet: the pending lines stay
    EXPECT_EQ(recorder->GetText(), first);
    EXPECT_TRUE(recorder->Save());
    EXPECT_EQ(LocalStorage::ReadText("en/backlog").value_or("?"), "");  // pending lines are not stored

    Engine::EditVariables()["player"] = "Robin";
    Engine::Jump(std::string("s2"), true, nullptr);
    Frames(2);
    EXPECT_EQ(recorder->GetText(), first + "Robin: Home.\n");
    EXPECT_TRUE(recorder->Save());
    EXPECT_EQ(LocalStorage::ReadText("en/backlog").value_or("?"), first);
}

TEST_F(BacklogRecorderTest, TheStoredFileInflatedByPythonIsTheRecordedText) {
    const std::string history = "Old Mara: The <b>ridge</b> is long.\nずっと遠くで川の音がする。\n";
    // What was loaded is what is saved.
    LocalStorage::WriteText("en/backlog2", history);
    recorder->Load("en/backlog2");
    ASSERT_TRUE(recorder->Save());
    recorder->Flush();
    std::string stored = LocalStorage::FullPath("en/backlog2");
    const char* script =
        "import sys, zlib, struct\n"
        "d = open(sys.argv[1], 'rb').read()\n"
        "clen, n, crc = struct.unpack('<iiI', d[:12])\n"
        "p = zlib.decompress(d[12:12 + clen], -15)\n"
        "assert len(p) == n and zlib.crc32(p) & 0xffffffff == crc\n"
        "sys.stdout.buffer.write(p)\n";
    auto r = testsupport::Run({testsupport::kPython, "-c", script, stored});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, history);
}

// The backlog is saved on every tap: the file writer stores it behind the frame, and whoever reads the
// file next finds what was handed over.
TEST_F(BacklogRecorderTest, ASaveIsWrittenBehindTheFrameAndReadBackAsHandedOver) {
    LocalStorage::WriteText("en/backlog3", "first\n");
    recorder->Load("en/backlog3");
    recorder->Clear();  // a chapter played again
    const std::string path = LocalStorage::FullPath("en/backlog3");
    platform::FileWriter::Hold(true);
    ASSERT_TRUE(recorder->Save());
    EXPECT_TRUE(platform::FileWriter::Pending(path)) << "handed to the writer, not written in the call";
    BacklogRecorder reader;
    reader.Load("en/backlog3");
    EXPECT_EQ(reader.GetText(), "") << "the read waited for the write";
    EXPECT_FALSE(platform::FileWriter::Pending(path));
    // The file of the last write, with the one before it as its backup.
    EXPECT_EQ(LocalStorage::ReadText("en/backlog3.backup"), "first\n");
}

TEST_F(BacklogRecorderTest, ANameLocalStorageRefusesGivesAnEmptyHistoryAndALogLine) {
    for (std::string name : {"../elsewhere/backlog", "/abs/backlog", ""}) {
        log.Clear();
        recorder->Load(name);
        EXPECT_EQ(recorder->GetText(), "");
        EXPECT_TRUE(log.Contains("no backlog can be stored")) << name;
        EXPECT_FALSE(recorder->Save());
    }
}

TEST(BacklogLines, ASpeakerIsWrittenBeforeTheTextAndJapaneseIsWrappedAtEighteen) {
    EXPECT_EQ(BacklogRecorder::FormatLine("Old Mara", "Hi.", false), "Old Mara: Hi.");
    EXPECT_EQ(BacklogRecorder::FormatLine("", "Hi.", false), "Hi.");
    std::string line;
    for (int i = 0; i < 40; ++i) utf8::Append(line, U'あ' + static_cast<char32_t>(i % 20));
    std::string wrapped = BacklogRecorder::FormatLine("", "<b>" + line + "</b>", true);
    std::vector<size_t> lengths;
    size_t start = 0;
    for (size_t end; (end = wrapped.find('\n', start)) != std::string::npos; start = end + 1)
        lengths.push_back(utf8::CodePointCount(wrapped.substr(start, end - start)));
    lengths.push_back(utf8::CodePointCount(wrapped.substr(start)));
    EXPECT_THAT(lengths, ::testing::ElementsAre(18u, 18u, 4u));
}

}  // namespace
}  // namespace enginetest
