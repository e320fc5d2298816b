/*
 * Runs a story from local files as a chain of callbacks: Begin reads the drama record, Play sets
 * up a chapter's scene, and PlayScript loads its script and starts the engine. Each step starts
 * the next only when its own data has arrived, and gives up if plays_ has moved on in the
 * meantime. Problems along the chain go to Fail, which ends that chain. Once running, the engine's
 * module and the story screen call back into the same object, where a jump or a restart enters the
 * chain again at Play.
 */
#include "app/services/LocalPlay.h"

#include "app/screens/StoryScreen.h"
#include "content/ChapterLoader.h"
#include "content/ContentModule.h"
#include "engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "scene/Scene2D.h"
#include "scene/Scene2DData.h"
#include "storage/DataLoader.h"
#include "storage/resources/LocalFolderProvider.h"
#include "text/I18N.h"
#include "ui/story/GameUIView.h"

namespace player::app {

std::string LocalPlay::storyDir;
LocalPlay* LocalPlay::instance_ = nullptr;
std::optional<std::string> LocalPlay::failure_;

namespace {

constexpr const char* kDramaFile = "drama/story.bin";

}  // namespace

// Every failure is logged but only the first is kept, since later ones are often just its
// consequences. Being void, it lets callers report and leave with a single return.
void LocalPlay::Fail(const std::string& what) {
    platform::Log::Error("LocalPlay: " + what);
    if (!failure_) failure_ = what;
}

const std::optional<std::string>& LocalPlay::failure() { return failure_; }

LocalPlay* LocalPlay::Start() {
    // The earlier instance goes before the new one is made, so its destructor cannot undo what the
    // new constructor and Begin set up.
    Stop();
    failure_.reset();
    instance_ = new LocalPlay();
    instance_->Begin();
    return instance_;
}

void LocalPlay::Stop() {
    LocalPlay* play = instance_;
    // Cleared before the delete, so instance() gives null while the destructor runs.
    instance_ = nullptr;
    delete play;
}

LocalPlay::LocalPlay() {
    adapter_ = std::make_unique<GameUIAdapter>();
    adapter_->host = this;
    ContentModule::host = this;
    // The hook's second callback drives Update, which polls the back key.
    hook_ = std::make_unique<LifecycleHook>(nullptr, [this] { Update(); }, nullptr, nullptr);
}

LocalPlay::~LocalPlay() {
    // The host pointer is shared by the whole program, so it is cleared only if it still points
    // here.
    if (ContentModule::host == this) ContentModule::host = nullptr;
    // The recorder exists only once a drama was read; a play that failed earlier has nothing to
    // unregister.
    if (recorder_) Engine::UnregisterModule(recorder_.get());
}

void LocalPlay::Begin() {
    I18N::SetI18N(StoryScreenTexts());
    Engine::ApplySettings(&settings_);
    std::string folder =
        storyDir.empty() ? platform::Files::Join(platform::Paths::ApplicationDataPath(), "sample-story") : storyDir;
    ResourceProvider::provider = std::make_shared<LocalFolderProvider>(folder);
    // The number is taken before the load and captured by the callback. If Play runs before the
    // file arrives, plays_ has grown, say from 1 to 2, and the late answer is dropped.
    uint64_t play = ++plays_;
    ResourceProvider::LoadData(kDramaFile, ResourceProvider::DataCallback([this, play, folder](std::optional<platform::Bytes> bytes) {
        if (play != plays_) return;
        if (!bytes) return Fail(std::string("no ") + kDramaFile + " in " + folder);
        try {
            drama_ = DataLoader::Deserialize<Drama>(*bytes);
        } catch (const std::exception& e) {
            return Fail(std::string(kDramaFile) + ": " + e.what());
        }
        if (!drama_) return Fail(std::string(kDramaFile) + " holds no drama record");
        // Only the first chapter of the first episode is required here. Later episodes and
        // chapters may be null, which is why PlayChapter tests each one.
        if (drama_->episodes.empty() || !drama_->episodes[0] || drama_->episodes[0]->chapters.empty() ||
            !drama_->episodes[0]->chapters[0])
            return Fail(std::string(kDramaFile) + " has no chapter");
        // The history of the drama's first episode, in its language.
        recorder_ = std::make_shared<BacklogRecorder>();
        // Set up, registered and loaded before Play, so the recorder is in place with its earlier
        // text when the first command runs.
        recorder_->wrap = adapter_->IsJapanese();
        Engine::RegisterModule(recorder_, true, 0);
        recorder_->Load(drama_->lang + "/backlog");
        Play(drama_->episodes[0]->chapters[0]);
    }));
}

// Searches every episode, not just the current one; with a duplicate id the first match plays.
// Also false while the drama is not read yet.
bool LocalPlay::PlayChapter(const std::string& chapterId) {
    if (!drama_) return false;
    for (const auto& episode : drama_->episodes)
        if (episode)
            for (const auto& chapter : episode->chapters)
                if (chapter && chapter->id == chapterId) {
                    Play(chapter);
                    return true;
                }
    return false;
}

void LocalPlay::Play(const std::shared_ptr<Drama::Chapter>& entry) {
    // Remembered for OfferRestart: after a jump, the chapter offered again is the one jumped to.
    current_ = entry;
    // Makes every callback of the earlier play stale, including those waiting on a scene or a
    // script.
    uint64_t play = ++plays_;
    platform::Log::Info("LocalPlay: playing chapter " + entry->id);
    auto scene = entry->modules.find("Scene2D");
    // A chapter without a scene entry goes straight to its script and leaves the 2D scene as it
    // was.
    if (scene == entry->modules.end()) return PlayScript(entry->id, entry->path);
    // Copied into the callbacks, so they do not depend on the entry reference once this call has
    // returned.
    std::string id = entry->id, path = entry->path, scenePath = scene->second;
    ChapterLoader::LoadScene2DData(scenePath, [this, play, id, path, scenePath](std::shared_ptr<Record> record) {
        if (play != plays_) return;
        // The loader hands out a general record, so both a missing file and a record of another
        // type end up as null here.
        auto data = std::dynamic_pointer_cast<Scene2DData>(record);
        if (!data) return Fail("no scene description in " + scenePath);
        Scene2D::SetCanvasSize(data->width, data->height);
        Scene2D::SetLayerDescriptions(data->layers);
        // The script waits until the descriptions are in, and the number is checked again because
        // another chapter may have started during that wait.
        Scene2D::SetDescriptions(data->descriptions, [this, play, id, path] {
            if (play == plays_) PlayScript(id, path);
        });
    });
}

void LocalPlay::PlayScript(const std::string& chapterId, const std::string& path) {
    // Reads the number without raising it: the script belongs to the play that Play began, and a
    // new number would suggest another one.
    uint64_t play = plays_;
    ChapterLoader::LoadChapter(path, [this, play, chapterId, path](std::shared_ptr<Chapter> chapter) {
        if (play != plays_) return;
        if (!chapter) return Fail("no chapter in " + path);
        // The name has to be set between the two engine steps: before SetChapter is done the reset
        // would wipe it, and after Load the first texts could already need it.
        Engine::SetChapter(chapter, [this, play] {
            if (play != plays_) return;
            // The player's name, as the story's texts use it; the engine's reset left no variables.
            if (drama_) Engine::EditVariables()["player"] = drama_->defaultPlayerName;
            Engine::Load(std::nullopt, nullptr);
        });
    });
}

void LocalPlay::OfferRestart() {
    adapter_->ShowGameEnd(
        [this] {
            adapter_->HideModals();
            if (recorder_) {
                // The emptied backlog is saved too, otherwise the old lines would come back from
                // storage at the next start and precede the replayed ones.
                recorder_->Clear();
                recorder_->Save();
            }
            if (current_) Play(current_);
        },
        nullptr, nullptr, nullptr);
}

void LocalPlay::Update() {
    // Escape is the back key, for the backlog and then the dialogs (Space and Return reach the story as
    // taps through the engine's input, as they do with a server).
    if (platform::Input::KeyPressed(platform::Key::Escape)) {
        if (adapter_->IsBacklogShown())
            adapter_->HideBacklog();
        else
            adapter_->HandleBack();
    }
}

void LocalPlay::OnInput(const std::string&) {
    if (recorder_) recorder_->Save();
}

// The answer true lets the story go on to the chosen command; the purchase id is ignored because
// nothing costs anything here.
bool LocalPlay::OnChoice(const std::string& commandId, const std::string& nextCommandId, const std::string&) {
    platform::Log::Info("LocalPlay: choice " + commandId + " -> " + nextCommandId);
    return true;
}

void LocalPlay::OnChapterEnd(const std::string&) {
    platform::Log::Info("LocalPlay: chapter end");
    OfferRestart();
}

void LocalPlay::OnJumpToChapter(const std::string&, const std::string& nextChapterId) {
    // An unknown id starts nothing and leaves current_ unchanged; it is recorded as a failure of
    // the run.
    if (!PlayChapter(nextChapterId)) Fail("no chapter " + nextChapterId + " in the drama");
}

void LocalPlay::OnEpisodeEnd(const std::string&) {
    platform::Log::Info("LocalPlay: episode end");
    OfferRestart();
}

void LocalPlay::OnPausedChanged(bool) {}

void LocalPlay::OpenAIChat(const std::string& commandID, const std::string&, const std::string&, int, const std::string&,
                           std::function<void(const std::string&)>, std::function<void()> onDone) {
    platform::Log::Info("LocalPlay: no AI chats here; the chat " + commandID + " ends at once");
    // The story waits for this call to go on, so it is made even though no chat opened; the
    // emotion callback is not used.
    if (onDone) onDone();
}

void LocalPlay::OpenAIYesNoChat(const std::string& commandID, const std::string&, const std::string&, int,
                                const std::string&, std::function<void(const std::string&)>,
                                std::function<void(bool)> onResult) {
    platform::Log::Info("LocalPlay: no AI chats here; the chat " + commandID + " ends at once with no");
    if (onResult) onResult(false);
}

int LocalPlay::GetPrice(const ProtectedValue<std::string>&) { return 0; }

// The success callback is left unnamed and is not run, as no purchase takes place.
void LocalPlay::Purchase(const ProtectedValue<std::string>&, std::function<void()>) {
    platform::Log::Info("LocalPlay: nothing is sold here");
}

void LocalPlay::OnQuestionsVisible(bool visible) {
    // Said once a choice is up, so a person (or a script) watching the log knows when to pick.
    if (visible && !choicesShown_) platform::Log::Info("LocalPlay: choices shown");
    choicesShown_ = visible;
}

// Empty until the drama was read, since the recorder is made only then.
std::string LocalPlay::GetBacklogText() { return recorder_ ? recorder_->GetText() : std::string(); }

// Works in both directions: opening the backlog pauses the engine and closing it resumes.
void LocalPlay::OnBacklogVisible(bool visible) { Engine::SetPaused(visible); }

}  // namespace player::app
