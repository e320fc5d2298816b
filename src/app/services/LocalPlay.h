#pragma once

#include <memory>
#include <optional>
#include <string>

#include "content/BacklogRecorder.h"
#include "content/IContentHost.h"
#include "data/Drama.h"
#include "engine/LifecycleHook.h"
#include "engine/PlaybackSettings.h"
#include "platform/math/Vector.h"
#include "ui/story/GameUIAdapter.h"
#include "ui/story/IGameUIHost.h"

namespace player::app {

// Plays a story from a local folder until the app services do: the folder becomes the resource provider,
// the packed drama is read, and its first chapter plays on the 2D scene (its scene description, then its
// script). It keeps the backlog (saved after every tap past a wait), makes the story screen's adapter and
// stands in for the app as the dialogue module's and the screen's host: every choice is agreed to and
// costs nothing, the backlog comes from the recorder and pauses playback while open, AI chats end at
// once, a jump to a chapter plays that chapter, and the end of a chapter or episode offers to play the
// chapter again. Escape is the back key.
//
// One instance, made by Start once the player scene is loaded; main thread only.
class LocalPlay : public IContentHost, public IGameUIHost {
public:
    // The folder played; empty: the sample story shipped with the player, "sample-story" in its data
    // folder (platform::Paths::ApplicationDataPath).
    static std::string storyDir;

    // Makes the instance (replacing an earlier one) and starts playing.
    static LocalPlay* Start();
    static LocalPlay* instance() { return instance_; }
    // Ends it; before the process ends, while the world and the engine are there.
    static void Stop();
    // Why the story could not be played (the first failure since Start), or nothing: a run that ends with
    // one did not play its story.
    static const std::optional<std::string>& failure();

    ~LocalPlay() override;

    GameUIAdapter& adapter() { return *adapter_; }
    const std::shared_ptr<BacklogRecorder>& recorder() const { return recorder_; }
    const std::shared_ptr<Drama>& drama() const { return drama_; }
    // Plays the chapter with this id from its beginning; false when the drama has none.
    bool PlayChapter(const std::string& chapterId);

    // ---- IContentHost ----
    void OnInput(const std::string& nextCommandId) override;
    bool OnChoice(const std::string& commandId, const std::string& nextCommandId, const std::string& purchaseId) override;
    void OnChapterEnd(const std::string& commandId) override;
    void OnJumpToChapter(const std::string& commandId, const std::string& nextChapterId) override;
    void OnEpisodeEnd(const std::string& commandId) override;
    void OnPausedChanged(bool paused) override;
    void OpenAIChat(const std::string& commandID, const std::string& text, const std::string& profile, int affection,
                    const std::string& name, std::function<void(const std::string&)> onEmotion,
                    std::function<void()> onDone) override;
    void OpenAIYesNoChat(const std::string& commandID, const std::string& text, const std::string& profile, int affection,
                         const std::string& name, std::function<void(const std::string&)> onEmotion,
                         std::function<void(bool)> onResult) override;

    // ---- IGameUIHost ----
    int GetPrice(const ProtectedValue<std::string>& purchaseId) override;
    void Purchase(const ProtectedValue<std::string>& purchaseId, std::function<void()> onSuccess) override;
    std::string GetBacklogText() override;
    void OnTextBoxVisible(bool) override {}
    void OnQuestionsVisible(bool visible) override;
    void OnBacklogVisible(bool visible) override;

private:
    LocalPlay();
    void Begin();
    void Play(const std::shared_ptr<Drama::Chapter>& entry);
    void PlayScript(const std::string& chapterId, const std::string& path);
    void OfferRestart();
    void Update();
    static void Fail(const std::string& what);

    // A plain pointer: a process ending without Stop (its display gone) leaves it alone, since the
    // engine it would unregister from may already be destroyed by then.
    static LocalPlay* instance_;
    static std::optional<std::string> failure_;

    std::unique_ptr<GameUIAdapter> adapter_;
    std::shared_ptr<BacklogRecorder> recorder_;
    std::shared_ptr<Drama> drama_;
    std::shared_ptr<Drama::Chapter> current_;
    PlaybackSettings settings_;
    std::unique_ptr<LifecycleHook> hook_;
    // Loads of an earlier play that finish late are ignored.
    uint64_t plays_ = 0;
    bool choicesShown_ = false;
};

}  // namespace player::app
