/*
 * Starts a story from a local folder through a chain of callbacks: the drama file, the first
 * chapter's scene description when it has one, then the chapter, which is handed to the engine.
 * Each step begins in the callback of the one before, and a step whose result is missing logs an
 * error and ends the chain.
 */
#include "app/SampleStoryStart.h"

#include "content/ChapterLoader.h"
#include "content/Drama.h"
#include "engine/Engine.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "scene/Scene2D.h"
#include "scene/Scene2DData.h"
#include "storage/DataLoader.h"
#include "storage/resources/LocalFolderProvider.h"

namespace player::app {

std::string SampleStoryStart::storyDir;

namespace {

constexpr const char* kDramaFile = "drama/story.bin";

// Returns void, so a callback can log and leave in one `return Fail(...)`.
void Fail(const std::string& what) { platform::Log::Error("Sample story: " + what); }

void PlayChapter(const std::string& chapterPath) {
    ChapterLoader::LoadChapter(chapterPath, [chapterPath](std::shared_ptr<Chapter> chapter) {
        if (!chapter) return Fail("no chapter in " + chapterPath);
        Engine::SetChapter(chapter, [] { Engine::Load(std::nullopt, nullptr); });
    });
}

void Play(const Drama::Chapter& entry) {
    auto scene = entry.modules.find("Scene2D");
    // A chapter without a "Scene2D" module skips the canvas setup and goes straight to loading.
    if (scene == entry.modules.end()) return PlayChapter(entry.path);
    std::string chapterPath = entry.path;
    // Both paths are copied into the callback, because `entry` belongs to a drama that may be
    // released before the load finishes.
    ChapterLoader::LoadScene2DData(scene->second, [chapterPath, path = scene->second](std::shared_ptr<Record> record) {
        // The cast gives null for a null record as well as for one of another type, so one check
        // covers both.
        auto data = std::dynamic_pointer_cast<Scene2DData>(record);
        if (!data) return Fail("no scene description in " + path);
        Scene2D::SetCanvasSize(data->width, data->height);
        Scene2D::SetLayerDescriptions(data->layers);
        // Canvas size and layers are set before the descriptions, and the chapter is loaded only
        // from this call's callback.
        Scene2D::SetDescriptions(data->descriptions, [chapterPath] { PlayChapter(chapterPath); });
    });
}

}  // namespace

void SampleStoryStart::Start() {
    std::string storyDir = SampleStoryStart::storyDir.empty()
                               ? platform::Files::Join(platform::Paths::ApplicationDataPath(), "sample-story")
                               : SampleStoryStart::storyDir;
    // Must be installed before the LoadData call below, which reads through it.
    ResourceProvider::provider = std::make_shared<LocalFolderProvider>(storyDir);
    ResourceProvider::LoadData(kDramaFile, ResourceProvider::DataCallback([storyDir](std::optional<platform::Bytes> bytes) {
        if (!bytes) return Fail(std::string("no ") + kDramaFile + " in " + storyDir);
        std::shared_ptr<Drama> drama;
        try {
            drama = DataLoader::Deserialize<Drama>(*bytes);
        } catch (const std::exception& e) {
            return Fail(std::string(kDramaFile) + ": " + e.what());
        }
        // The order matters: each test guards the dereference in the next one.
        if (!drama || drama->episodes.empty() || !drama->episodes[0] || drama->episodes[0]->chapters.empty() ||
            !drama->episodes[0]->chapters[0])
            return Fail(std::string(kDramaFile) + " has no chapter");
        platform::Log::Info("Sample story: playing \"" + drama->episodes[0]->name + "\"");
        Play(*drama->episodes[0]->chapters[0]);
    }));
}

}  // namespace player::app
