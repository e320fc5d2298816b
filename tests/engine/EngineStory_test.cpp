// A story from end to end: a chapter and its texts packed by Python's zipfile, served by the zip provider,
// read by the chapter loader and played by the engine with the flow module, each batch loading its texts
// through the current provider.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <filesystem>

#include "content/ChapterLoader.h"
#include "engine/EngineFixture.h"
#include "flow/General.h"
#include "storage/resources/LocalFolderProvider.h"
#include "storage/resources/ZipResourceProvider.h"
#include "support/TestSupport.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;

int& TextReleases() {
    static int count = 0;
    return count;
}

// A text resource read through the current provider: its paths joined as a relative file path.
class ProviderText : public TypedResource<std::string> {
public:
    void Load(const std::vector<std::string>& paths, std::function<void()> onComplete) override {
        std::string path;
        for (auto& p : paths) path += (path.empty() ? "" : "/") + p;
        auto self = std::static_pointer_cast<ProviderText>(shared_from_this());
        ResourceProvider::LoadText(path, [self, onComplete](std::optional<std::string> text) {
            if (text) self->asset = std::make_shared<std::string>(*text);
            onComplete();
        });
    }
    void Release() override {
        if (asset) ++TextReleases();
        asset.reset();
    }
};

// Shows each dialogue line as the text file it names.
class TextReader : public IEngineModule {
public:
    explicit TextReader(Journal& journal) : journal_(journal) {}
    void SetModuleActive(bool) override {}
    void PreloadCommands(const CommandList& commands, ResourceRequests& requests) override {
        for (auto& c : commands)
            if (auto* text = dynamic_cast<Text*>(c.get())) requests.Add<ProviderText>({"texts", text->text});
    }
    bool Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup& resources) override {
        auto* text = dynamic_cast<Text*>(command.get());
        if (!text) return false;
        auto shown = resources.Get<std::string>({"texts", text->text});
        std::string line = shown ? *shown : "<missing " + text->text + ">";
        animator.AddEvent(TimelineId(command->id), command->startTime, [this, line](float) { journal_.Add(line); });
        return true;
    }
    void StartCommands(TimelineAnimator&, const CommandList&, ResourceLookup&) override {}
    void UpdateModule(TimelineAnimator&, float) override {}

private:
    Journal& journal_;
};

class EngineStory : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        TextReleases() = 0;
        platform::Object::Create("General")->AddComponent<General>();
        Engine::RegisterModule(&reader, false, 0);

        auto chapter = MakeChapter("story", {State("s1", {MakeLine("l1", 0, "a.txt"), MakeJump("j", 0.3f, "s2")}),
                                             State("s2", {MakeLine("l2", 0, "\xC3\x9F.txt")})});
        auto bytes = DataLoader::SerializeRecord(chapter.get());
        ASSERT_TRUE(bytes);
        auto files = dir.path() / "files";
        std::filesystem::create_directories(files / "texts");
        testsupport::WriteFile(files / "chapter.bin", std::string(bytes->begin(), bytes->end()));
        testsupport::WriteFile(files / "texts" / "a.txt", "from the zip: A");
        testsupport::WriteFile(files / "texts" / "\xC3\x9F.txt", "\xEF\xBB\xBF" "from the zip: \xC3\x9F");
        archive = (dir.path() / "story.zip").string();
        const char* pack =
            "import os, sys, zipfile\n"
            "src, out = sys.argv[1], sys.argv[2]\n"
            "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n"
            "    z.writestr(zipfile.ZipInfo('texts/'), b'')\n"
            "    for name in ['chapter.bin', 'texts/a.txt', 'texts/\\u00df.txt']:\n"
            "        z.write(os.path.join(src, name), name.upper() if name.startswith('chapter') else name)\n";
        auto result = testsupport::Run({testsupport::kPython, "-c", pack, files.string(), archive});
        ASSERT_EQ(result.exitCode, 0) << result.out;
    }

    testsupport::TempDir dir;
    std::string archive;
    TextReader reader{journal};
};

TEST_F(EngineStory, AChapterFromAZipPlaysAndItsBatchesLoadThroughTheProvider) {
    auto zip = std::make_shared<ZipResourceProvider>(archive);
    ASSERT_TRUE(zip->IsOpen());
    ResourceProvider::provider = zip;

    std::shared_ptr<Chapter> chapter;
    ChapterLoader::LoadChapter("chapter.bin", [&](std::shared_ptr<Chapter> c) { chapter = std::move(c); });
    ASSERT_NE(chapter, nullptr);
    Engine::SetChapter(chapter, nullptr);
    Engine::Load(std::nullopt, nullptr);
    EXPECT_THAT(journal.lines, ElementsAre("from the zip: A"));
    Frames(6);  // the jump at 0.3 s prepares the second state
    EXPECT_THAT(journal.lines, ElementsAre("from the zip: A", "from the zip: \xC3\x9F"));
    EXPECT_EQ(TextReleases(), 1);  // the first state's text, which the second did not need

    // Another provider: nothing is taken over from the last batch, which is released whole.
    std::filesystem::create_directories(dir.path() / "folder" / "texts");
    testsupport::WriteFile(dir.path() / "folder" / "texts" / "\xC3\x9F.txt", "from the folder");
    ResourceProvider::provider = std::make_shared<LocalFolderProvider>((dir.path() / "folder").string());
    journal.Clear();
    Engine::Jump(std::string("s2"), true, nullptr);
    EXPECT_THAT(journal.lines, ElementsAre("from the folder"));
    EXPECT_EQ(TextReleases(), 2);
}

}  // namespace
}  // namespace enginetest
