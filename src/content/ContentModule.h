#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "content/IContentHost.h"
#include "content/IContentView.h"
#include "engine/EngineModule.h"
#include "platform/core/Behaviour.h"
#include "util/ProtectedValue.h"

namespace player {

class Text;

// The dialogue module: the player-facing side of a script. For lines, waits, choices, prompts (message,
// yes/no, banner picture), chapter and episode ends, chapter jumps and AI chats it puts an event on the
// batch's timeline; when the event fires it drives the view and reports to the host. Between events it
// paces the dialogue: the tap that completes a line or moves past a wait, automatic advance, pausing from
// the text box (resumed by a tap or Escape), and holding input while choices or prompts are open.
//
// A behaviour of the player scene, first in the engine's module list while enabled (order -100), so it
// is asked first whether input is captured and gets every tap first. `view` and `host` are shared by all
// instances; without a view no command is handled, without a host the host's calls are skipped (a picked
// choice then jumps as if agreed, an AI chat ends at once). Callbacks handed to the view and the host
// reach the module through a handle, so they do nothing once it is destroyed. Main thread only.
class ContentModule : public platform::Behaviour,
                      public IEngineModule,
                      public IModulePrototype,
                      public IRenderView,
                      public ISettingsListener,
                      public IVariablesListener,
                      public IInputHandler,
                      public IAutoModeModule {
public:
    ContentModule() = default;
    ContentModule(const ContentModule& other);
    platform::Component* Clone(platform::Object& target) const override {
        return target.AddComponent<ContentModule>(*this);
    }

    // ---- Shared view and host ----
    static IContentView* view() { return view_; }
    static IContentHost* host;
    // Attaches the view (replacing any other) and hides its text box and wait indicator.
    static void SetView(IContentView* view);
    // Detaches the view only when it is the one attached (its owner is going away).
    static void ClearView(const IContentView* view);
    static void ResetForTests();

    // ---- Pacing ----
    bool stopOnTap = true;
    bool stayOffAfterInterruption = true;
    float autoDelay = 2.0f;
    float charDelay = 0.03f;
    float autoTimer = 0.0f;
    bool textAnimation = true;

    void SetAutoMode(bool on);
    bool autoMode() const { return autoMode_; }
    // Engine pause with the host told, also when nothing changes.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }
    // The text box's close button: pauses while the engine plays.
    void Pause();
    // A tap, or automatic advance: completes the line, or moves past the wait; whether it was used.
    bool AdvanceDialogue();
    void SuspendAuto();
    void ResumeAuto();
    void OnChoiceSelected(const std::string& commandId, const std::string& nextId,
                          const ProtectedValue<std::string>& choiceId);

    // ---- State, for the screen and tests ----
    bool textActive() const { return textActive_; }
    bool questionShown() const { return questionShown_; }
    int openModals() const { return openModals_; }
    const std::optional<std::string>& waitNextId() const { return waitNextId_; }
    const std::optional<std::string>& pendingJumpId() const { return pendingJumpId_; }

    // ---- IEngineModule ----
    void SetModuleActive(bool active) override;
    void PreloadCommands(const CommandList& commands, ResourceRequests& requests) override;
    bool Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup& resources) override;
    void StartCommands(TimelineAnimator& animator, const CommandList& commands, ResourceLookup& resources) override;
    void UpdateModule(TimelineAnimator& animator, float dt) override;

    IEngineModule* CreateInstance(platform::Transform* parent) override;
    int GetRenderDepth() override;
    void SetRenderTarget(platform::RenderTexture* target) override;
    void SetVisible(bool visible) override;
    void ApplySettings(const PlaybackSettings& settings) override;
    void OnVariablesChanged(const OrderedMap<std::string, std::string>& variables) override;
    bool IsCapturingInput() override;
    bool OnInput(int x, int y, int screenWidth, int screenHeight) override;
    void SetAutoMode(bool enabled, bool stopOnTap, bool stayOffAfterInterruption) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowLine(const std::shared_ptr<Text>& command);
    void OfferChoice(const std::shared_ptr<Command>& command);
    void OpenMessage(const std::shared_ptr<Command>& command, const std::string& afterPopup);
    void OpenYesNo(const std::shared_ptr<Command>& command);
    void OpenBanner(const std::shared_ptr<Command>& command, const std::string& afterPopup,
                    const std::shared_ptr<platform::Texture>& picture);
    void OpenChat(const std::shared_ptr<Command>& command, const std::string& afterAIChat);
    void EndReached(const std::shared_ptr<Command>& command);
    // Jumps to a picked choice's target; when that starts no new batch (the target is a command of this
    // one) the choices are cleared, or they would hold input for good.
    void JumpToChoice(const std::string& nextId);
    // A prompt closed: one fewer open, the jump behind it when playing, auto mode back.
    void PromptClosed(std::string target);

    static IContentView* view_;

    bool resumeAutoPending_ = false;
    bool paused_ = false;
    bool textActive_ = false;
    bool textBoxShown_ = false;
    bool questionShown_ = false;
    int openModals_ = 0;
    std::optional<std::string> waitNextId_;
    std::optional<std::string> pendingJumpId_;
    bool waitIndicatorShown_ = false;
    std::shared_ptr<Text> currentText_;
    std::optional<std::string> shownSpeaker_, shownText_;
    bool autoMode_ = false;
    std::unordered_set<const Command*> chatsStarted_;
    // Batch starts seen, so a choice's jump can tell whether it started one.
    uint64_t batchStarts_ = 0;
};

}  // namespace player
