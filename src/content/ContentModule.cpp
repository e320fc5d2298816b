/*
 * Turns script commands into timeline events, and those events into calls on the view and the
 * host. Apply only places events; the handlers run when an event fires, and the callbacks they
 * hand out run later still, mostly ending in Engine::Jump and ResumeAuto. UpdateModule then
 * settles, in this order, the text box, a delayed jump, the ready marker and the auto timer.
 * StartCommands clears what the previous batch left on screen. The view and host are shared
 * statics, while waits, prompts and auto mode belong to each instance.
 */
#include "content/ContentModule.h"

#include <algorithm>

#include "animation/Command.h"
#include "commands/DialogueCommands.h"
#include "engine/Engine.h"
#include "engine/PlaybackSettings.h"
#include "flow/ContinuationSteps.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Time.h"
#include "platform/graphics/Texture.h"
#include "platform/input/Input.h"
#include "platform/services/Log.h"
#include "platform/services/OpenUrl.h"
#include "scene/Scene2D.h"
#include "storage/resources/ResourceLookup.h"
#include "storage/resources/ResourceRequests.h"
#include "storage/resources/TextureLoader.h"
#include "util/Numbers.h"
#include "util/Utf8.h"

namespace player {

IContentView* ContentModule::view_ = nullptr;
IContentHost* ContentModule::host = nullptr;

namespace {

// A stop halts the timeline within this much of its end.
constexpr float kAtStop = 0.01f;

bool HasHttpScheme(const std::string& url) {
    auto starts = [&url](std::string_view scheme) {
        if (url.size() < scheme.size()) return false;
        for (size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

}  // namespace

// Copies the pacing settings and the timer only. Waits, open prompts, shown text and auto mode
// start at their defaults, so a copy never believes that it has a prompt open.
ContentModule::ContentModule(const ContentModule& o)
    : Behaviour(o), stopOnTap(o.stopOnTap), stayOffAfterInterruption(o.stayOffAfterInterruption),
      autoDelay(o.autoDelay), charDelay(o.charDelay), autoTimer(o.autoTimer), textAnimation(o.textAnimation) {}

void ContentModule::SetView(IContentView* view) {
    view_ = view;
    if (!view) return;
    view->SetTextBoxVisible(false);
    view->SetWaitIndicator(false);
}

void ContentModule::ClearView(const IContentView* view) {
    // The comparison matters when a new view was attached before the old one went away: the old
    // owner's call must not detach its successor.
    if (view_ == view) view_ = nullptr;
}

void ContentModule::ResetForTests() {
    view_ = nullptr;
    host = nullptr;
}

void ContentModule::OnEnable() { Engine::RegisterModule(this, false, -100); }

void ContentModule::OnDisable() { Engine::UnregisterModule(this); }

void ContentModule::SetModuleActive(bool active) { object()->SetActive(active); }

void ContentModule::PreloadCommands(const CommandList& commands, ResourceRequests& requests) {
    // The request uses the same image and empty second argument as the lookup in Apply, so the
    // picture is found there.
    for (const auto& command : commands)
        if (auto* banner = dynamic_cast<const Banner*>(command.get())) requests.Add<TextureLoader>(banner->image, {});
    // The set holds bare command addresses. A later command could be given the address of a freed
    // one and would then count as already started, so the set is emptied for each preparation.
    chatsStarted_.clear();
}

bool ContentModule::Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command,
                          ResourceLookup& resources) {
    if (!view_ || !command) return false;
    platform::Ref<ContentModule> self(this);
    const Command* c = command.get();
    TimelineId id(command->id);
    float at = command->startTime;

    // In this order, so a derived class is caught by its base.
    if (auto text = std::dynamic_pointer_cast<Text>(command)) {
        animator.AddEvent(id, at, [self, text](float) {
            if (self) self->ShowLine(text);
        });
    } else if (dynamic_cast<const HideText*>(c)) {
        animator.AddEvent(id, at, [self](float) {
            if (self) self->textActive_ = false;
        });
    } else if (auto* wait = dynamic_cast<const WaitInput*>(c)) {
        // The target is stored when the event fires, not while the batch is applied. Until then
        // AdvanceDialogue finds no wait and cannot jump past a stop that playback has not reached.
        animator.AddEvent(id, at, [self, next = wait->nextID](float) {
            if (self) self->waitNextId_ = next;
        });
        animator.BeginSegment();
    } else if (dynamic_cast<const Choice*>(c)) {
        animator.AddEvent(id, at, [self, command](float) {
            if (self) self->OfferChoice(command);
        });
    } else if (dynamic_cast<const Popup*>(c)) {
        // A fresh id for the landing event placed behind the stop. The prompt's callback jumps to
        // this id when it closes, so the handler and the landing must be given the same string.
        // Banners and AI chats work the same way.
        std::string afterPopup = Command::NewId();
        animator.AddEvent(id, at, [self, command, afterPopup](float) {
            if (self) self->OpenMessage(command, afterPopup);
        });
        animator.BeginSegment();
        animator.AddEvent(TimelineId(afterPopup), at, ContinuationSteps::LandingStep(ContinuationSteps::Kind::Popup));
    } else if (dynamic_cast<const PopupYesNo*>(c)) {
        // No landing event is needed here, because each answer brings its own target from the
        // command.
        animator.AddEvent(id, at, [self, command](float) {
            if (self) self->OpenYesNo(command);
        });
        animator.BeginSegment();
    } else if (auto* banner = dynamic_cast<const Banner*>(c)) {
        std::string afterPopup = Command::NewId();
        // Loaded with the batch; looked up now, so the event holds the picture itself.
        std::shared_ptr<platform::Texture> picture = resources.Get<platform::Texture2D>(banner->image, {});
        animator.AddEvent(id, at, [self, command, afterPopup, picture](float) {
            if (self) self->OpenBanner(command, afterPopup, picture);
        });
        animator.BeginSegment();
        animator.AddEvent(TimelineId(afterPopup), at, ContinuationSteps::LandingStep(ContinuationSteps::Kind::Banner));
    } else if (dynamic_cast<const ChapterEnd*>(c) || dynamic_cast<const JumpToChapter*>(c) ||
               dynamic_cast<const EpisodeEnd*>(c)) {
        animator.AddEvent(id, at, [self, command](float) {
            if (self) self->EndReached(command);
        });
        animator.BeginSegment();
    } else if (dynamic_cast<const AIChat*>(c)) {
        std::string afterAIChat = Command::NewId();
        animator.AddEvent(id, at, [self, command, afterAIChat](float) {
            if (self) self->OpenChat(command, afterAIChat);
        });
        animator.BeginSegment();
        animator.AddEvent(TimelineId(afterAIChat), at, ContinuationSteps::LandingStep(ContinuationSteps::Kind::AIChat));
    } else {
        return false;
    }
    return true;
}

void ContentModule::ShowLine(const std::shared_ptr<Text>& command) {
    textActive_ = true;
    // A new line takes the old line's ready marker with it (the per-frame check would leave it up one
    // frame over the new line).
    if (view_ && waitIndicatorShown_) {
        view_->SetWaitIndicator(false);
        waitIndicatorShown_ = false;
    }
    std::string speaker = Engine::ExpandVariableTags(command->speaker);
    std::string line = Engine::ExpandVariableTags(command->text);
    if (view_) view_->ShowText(speaker, line);
    // The expanded strings are kept beside the command with its raw tags: OnVariablesChanged
    // expands the command again and compares the result with these.
    shownSpeaker_ = speaker;
    shownText_ = line;
    currentText_ = command;
    if (view_) view_->SetTextBoxVisible(true);
    textBoxShown_ = true;
    // The pace counts UTF-16 units, as stored content was timed by.
    autoTimer = std::max(autoDelay, charDelay * static_cast<float>(utf8::Utf16Length(line)));
    // Any one of the three cases shows the line whole at once. This has to follow ShowText, which
    // gives the view the line to complete.
    if (command->disableTyping || !Engine::IsPlaying() || !textAnimation)
        if (view_) view_->CompleteText();
}

void ContentModule::OfferChoice(const std::shared_ptr<Command>& command) {
    auto* choice = dynamic_cast<const Choice*>(command.get());
    if (!view_ || !choice) return;
    // A choice whose condition fails is dropped before auto mode is suspended, so it does not
    // interrupt automatic advance.
    if (!choice->condition.empty() && !Engine::CheckCondition(choice->condition)) return;
    SuspendAuto();
    platform::Ref<ContentModule> self(this);
    std::string commandId = choice->id, nextId = choice->nextID, purchaseId = choice->purchaseID;
    // Every Choice command adds one entry, while the single flag questionShown_ stands for all of
    // them; they are also cleared together.
    view_->AddQuestion(Engine::ExpandVariableTags(choice->text), purchaseId, choice->label,
                       [self, commandId, nextId, purchaseId] {
                           // Copies: a view may drop this callback while it runs (the pick clears the choices).
                           platform::Ref<ContentModule> module = self;
                           std::string command = commandId, next = nextId;
                           ProtectedValue<std::string> id(purchaseId);
                           if (!module) return;
                           module->OnChoiceSelected(command, next, id);
                           // The handle is tested again because the pick runs host code and a
                           // jump, and either may have destroyed the module.
                           if (module) module->ResumeAuto();
                       });
    questionShown_ = true;
}

void ContentModule::OnChoiceSelected(const std::string& commandId, const std::string& nextId,
                                     const ProtectedValue<std::string>& choiceId) {
    if (!Engine::IsPlaying() || Engine::IsPreparing() || nextId.empty() || choiceId.IsTampered()) return;
    // A refusal returns before any jump and leaves questionShown_ set, so the choices stay open
    // for another pick.
    if (host && !host->OnChoice(commandId, nextId, choiceId.Get())) return;
    if (Engine::IsPlaying())
        JumpToChoice(nextId);
    else
        pendingJumpId_ = nextId;  // the host paused playback while answering; the frame step jumps later
}

void ContentModule::JumpToChoice(const std::string& nextId) {
    // Tells whether the jump started a batch. If the count goes from 4 to 5, StartCommands has
    // already cleared the choices; if the engine is still preparing, StartCommands will do it
    // later. Only when the count stays at 4 with nothing being prepared was the target in this
    // batch, and the choices are cleared here.
    uint64_t starts = batchStarts_;
    platform::Ref<ContentModule> self(this);
    Engine::Jump(nextId, true, nullptr);
    if (!self) return;
    if (batchStarts_ == starts && !Engine::IsPreparing() && questionShown_) {
        if (view_) view_->ClearQuestions();
        questionShown_ = false;
    }
}

void ContentModule::PromptClosed(std::string target) {
    // Counted down before the jump: a jump that starts a batch sets the count to 0, and lowering
    // it afterwards would leave -1.
    --openModals_;
    // An empty target, as a yes/no answer may have, closes the prompt without moving playback.
    if (Engine::IsPlaying() && !target.empty()) Engine::Jump(target, true, nullptr);
    ResumeAuto();
}

void ContentModule::OpenMessage(const std::shared_ptr<Command>& command, const std::string& afterPopup) {
    auto* popup = dynamic_cast<const Popup*>(command.get());
    SuspendAuto();
    ++openModals_;
    platform::Ref<ContentModule> self(this);
    // Titles and texts of prompts are shown as they are, without tag expansion.
    view_->ShowMessageModal(popup->title, popup->text, [self, afterPopup] {
        // The captured handle is copied to the stack first, since closing the prompt may make the
        // view drop this callback while it runs.
        platform::Ref<ContentModule> module = self;
        if (module) module->PromptClosed(afterPopup);
    });
}

void ContentModule::OpenYesNo(const std::shared_ptr<Command>& command) {
    auto* prompt = dynamic_cast<const PopupYesNo*>(command.get());
    SuspendAuto();
    ++openModals_;
    platform::Ref<ContentModule> self(this);
    view_->ShowYesNoModal(
        prompt->title, prompt->text,
        [self, next = prompt->nextYesID] {
            platform::Ref<ContentModule> module = self;
            if (module) module->PromptClosed(next);
        },
        [self, next = prompt->nextNoID] {
            platform::Ref<ContentModule> module = self;
            if (module) module->PromptClosed(next);
        });
}

void ContentModule::OpenBanner(const std::shared_ptr<Command>& command, const std::string& afterPopup,
                               const std::shared_ptr<platform::Texture>& picture) {
    auto* banner = dynamic_cast<const Banner*>(command.get());
    SuspendAuto();
    // Raised before the picture is checked, because the path for a missing picture calls
    // dismissed, which lowers it again.
    ++openModals_;
    platform::Ref<ContentModule> self(this);
    auto dismissed = [self, afterPopup] {
        platform::Ref<ContentModule> module = self;
        if (module) module->PromptClosed(afterPopup);
    };
    if (!picture) {
        dismissed();  // a picture that did not load counts as dismissed at once
        return;
    }
    auto accepted = [self, afterPopup, url = banner->url] {
        platform::Ref<ContentModule> module = self;
        std::string target = afterPopup, address = url;
        if (!module) return;
        // Lowered ahead of the jump for the same reason as in PromptClosed. A refused or empty
        // address still closes the banner and moves on.
        --module->openModals_;
        if (!address.empty()) {
            // The address comes with downloaded content: only web addresses go to the browser.
            if (HasHttpScheme(address))
                platform::UrlOpener::Open(address);
            else
                platform::Log::Warning("ContentModule: banner address is not http or https, not opened: " + address);
        }
        if (Engine::IsPlaying()) Engine::Jump(target, true, nullptr);
        if (module) module->ResumeAuto();
    };
    view_->ShowBannerModal(picture, accepted, dismissed);
}

void ContentModule::EndReached(const std::shared_ptr<Command>& command) {
    // Turns auto mode off directly instead of through SuspendAuto, so this step leaves no request
    // to turn it back on.
    SetAutoMode(false);
    if (!host) return;
    if (dynamic_cast<const ChapterEnd*>(command.get()))
        host->OnChapterEnd(command->id);
    else if (auto* jump = dynamic_cast<const JumpToChapter*>(command.get()))
        host->OnJumpToChapter(command->id, jump->chapterId);
    else
        host->OnEpisodeEnd(command->id);
}

void ContentModule::OpenChat(const std::shared_ptr<Command>& command, const std::string& afterAIChat) {
    auto* chat = dynamic_cast<const AIChat*>(command.get());
    if (chatsStarted_.count(command.get())) {
        // Reached again in the same batch: go straight on behind it.
        if (Engine::IsPlaying()) Engine::Jump(afterAIChat, true, nullptr);
        return;
    }
    // Marked before the host is called, so a chat that finishes at once and leads back to this
    // command is not opened a second time.
    chatsStarted_.insert(command.get());
    SuspendAuto();
    platform::Ref<ContentModule> self(this);
    auto resume = [self] {
        platform::Ref<ContentModule> module = self;
        if (module) module->ResumeAuto();
    };
    auto* yesNo = dynamic_cast<const AIYesNoChat*>(chat);
    // Built before the host is checked, so the path without a host ends the chat through the same
    // continuation as a real one.
    std::function<void()> done = ContinuationSteps::AIChatDone(afterAIChat, resume);
    std::function<void(bool)> answered =
        ContinuationSteps::AIYesNoChatDone(afterAIChat, yesNo ? yesNo->response : std::string(), resume);
    if (!host) {
        // Nobody can hold the chat: it counts as finished, and playback goes on behind it.
        platform::Log::Info("ContentModule: no host for the AI chat " + command->id + "; going on");
        done();
        return;
    }
    // The affection value is an expression; a result that does not parse as a 32-bit integer
    // counts as 0.
    int affection = ParseInt32(Engine::EvalExpression(chat->affection)).value_or(0);
    // Holds the object id by value and not the module, so it still works after the module is gone.
    // The scene is looked up at each call, and without one the emotion is ignored.
    auto onEmotion = [objectId = chat->objectID](const std::string& emotion) {
        if (Scene2D::instance()) Scene2D::SetObjectVariable(objectId, "expression", emotion);
    };
    if (yesNo)
        host->OpenAIYesNoChat(command->id, chat->text, chat->profile, affection, chat->name, onEmotion, answered);
    else
        host->OpenAIChat(command->id, chat->text, chat->profile, affection, chat->name, onEmotion, done);
}

// Takes one step per call. If a line is still typing, the first tap skips the timeline to its end
// and completes the text. The second finds nothing left to skip or complete and jumps to the
// wait's target. False means the tap was not used here.
bool ContentModule::AdvanceDialogue() {
    if (Engine::IsPreparing()) return false;
    if (paused_) {
        SetPaused(false);
        return false;  // the tap resumes playback and goes on to the others
    }
    if (!Engine::IsPlaying() || questionShown_ || openModals_ >= 1) return false;
    // Runs before the text check so that one tap finishes both the animations and the line.
    bool skipped = Engine::SkipToEnd();
    if (view_ && !view_->IsTextComplete()) {
        view_->CompleteText();
        return true;
    }
    if (skipped) return true;
    if (!waitNextId_) return false;
    if (host) host->OnInput(*waitNextId_);
    // Copied and reset before the jump, since the jump may reach another wait that stores its own
    // target; a reset afterwards would erase it.
    std::string next = *waitNextId_;
    waitNextId_.reset();
    Engine::Jump(next, true, nullptr);
    return true;
}

void ContentModule::UpdateModule(TimelineAnimator& animator, float) {
    // Pausing hides the box but leaves textActive_ alone, so the box comes back with its line on
    // resume.
    bool wanted = textActive_ && !paused_;
    if (wanted != textBoxShown_) {
        textBoxShown_ = wanted;
        if (view_) view_->SetTextBoxVisible(wanted);
    }
    // The jump can change the timeline and the state that the checks below read, so the frame's
    // work ends after it.
    if (pendingJumpId_ && Engine::IsPlaying()) {
        std::string next = *pendingJumpId_;
        pendingJumpId_.reset();
        JumpToChoice(next);
        return;
    }
    bool ready = false;
    // Ready needs both the timeline at its stop and the text fully shown. With 0.005 s remaining
    // the timeline counts as stopped, with 0.02 s it does not. Without a view only the timeline
    // decides.
    if (animator.GetRemainingTime() < kAtStop) ready = view_ ? view_->IsTextComplete() : true;
    if (view_ && ready != waitIndicatorShown_) {
        view_->SetWaitIndicator(ready);
        waitIndicatorShown_ = ready;
    }
    if (autoMode_ && !Engine::IsPaused()) {
        // Real frame time, not dt: the timer also runs down in the zero-step frames after a jump.
        if (autoTimer > 0) autoTimer -= platform::Time::unscaledDeltaTime();
        // Both conditions must hold. A timer that runs out during typing waits for the text, and a
        // finished line waits for the timer. The timer stays at or below zero until ShowLine sets
        // it again, so a step that could not be taken is tried again next frame.
        if (autoTimer <= 0 && ready) AdvanceDialogue();
    }
    if (paused_ && platform::Input::KeyPressed(platform::Key::Escape)) SetPaused(false);
}

void ContentModule::StartCommands(TimelineAnimator&, const CommandList&, ResourceLookup&) {
    // Raised on every start, with or without a view, because JumpToChoice compares it across a
    // jump.
    ++batchStarts_;
    paused_ = false;
    // Only the wish is cleared here. The box itself is hidden by the next UpdateModule, so a line
    // that starts before then keeps it up without a flicker.
    textActive_ = false;
    waitNextId_.reset();
    shownSpeaker_.reset();
    shownText_.reset();
    // With no current line, a variable change between batches has nothing to redraw.
    currentText_.reset();
    if (!view_) return;
    // The ready marker belongs to the line of the batch that ends: it goes with it.
    if (waitIndicatorShown_) {
        view_->SetWaitIndicator(false);
        waitIndicatorShown_ = false;
    }
    if (questionShown_) {
        view_->ClearQuestions();
        questionShown_ = false;
    }
    // Prompts of the old batch are closed unanswered, since their targets belong to commands that
    // are being replaced.
    if (openModals_ > 0) {
        openModals_ = 0;
        view_->HideModals();
    }
    // A delayed choice jump belongs to the batch that ended; kept, it would fire in the new one.
    pendingJumpId_.reset();
}

IEngineModule* ContentModule::CreateInstance(platform::Transform* parent) {
    platform::Object* copy = platform::Object::Instantiate(object(), parent);
    return copy ? copy->GetComponent<ContentModule>() : nullptr;
}

int ContentModule::GetRenderDepth() {
    // dynamic_cast of a null pointer gives null, so one test covers both a missing view and a view
    // that is no IRenderView.
    auto* render = dynamic_cast<IRenderView*>(view_);
    return render ? render->GetRenderDepth() : 0;
}

void ContentModule::SetRenderTarget(platform::RenderTexture* target) {
    if (auto* render = dynamic_cast<IRenderView*>(view_)) render->SetRenderTarget(target);
}

void ContentModule::SetVisible(bool visible) {
    if (auto* render = dynamic_cast<IRenderView*>(view_)) render->SetVisible(visible);
}

void ContentModule::ApplySettings(const PlaybackSettings& settings) {
    if (view_) view_->SetTextBackgroundAlpha(settings.textBackgroundAlpha);
    // Higher speed shortens both delays: 0 gives 3 s and 0.05 s per character, 1 gives 1 s and
    // 0.01 s. At 0.5 they are 2 s and 0.03 s, so a line of 100 units waits max(2, 3) = 3 s and one
    // of 20 units waits 2 s.
    autoDelay = 3.0f - 2.0f * settings.autoModeSpeed;
    charDelay = 0.05f - 0.04f * settings.autoModeSpeed;
    textAnimation = settings.textAnimation;
}

void ContentModule::OnVariablesChanged(const OrderedMap<std::string, std::string>&) {
    if (!currentText_ || !textActive_) return;
    std::string speaker = Engine::ExpandVariableTags(currentText_->speaker);
    std::string line = Engine::ExpandVariableTags(currentText_->text);
    // Variables that do not touch this line leave the view alone, so typing in progress is not cut
    // short. A line that did change is shown whole instead of being typed again.
    if (shownSpeaker_ == speaker && shownText_ == line) return;
    shownSpeaker_ = speaker;
    shownText_ = line;
    if (!view_) return;
    view_->ShowText(speaker, line);
    view_->CompleteText();
}

// A pending jump counts as well: between the pick and the delayed jump, input must stay held.
bool ContentModule::IsCapturingInput() { return questionShown_ || openModals_ > 0 || pendingJumpId_.has_value(); }

bool ContentModule::OnInput(int, int, int, int) {
    // The tap that stops auto mode is used up by that and does not also advance the dialogue.
    if (autoMode_ && stopOnTap) {
        SetAutoMode(false);
        return true;
    }
    return AdvanceDialogue();
}

void ContentModule::SetAutoMode(bool on) {
    if (on == autoMode_) return;
    autoMode_ = on;
    if (view_) view_->SetAutoIndicator(on);
}

void ContentModule::SetAutoMode(bool enabled, bool onTap, bool stayOff) {
    SetAutoMode(enabled);
    stopOnTap = onTap;
    stayOffAfterInterruption = stayOff;
}

void ContentModule::SetPaused(bool p) {
    Engine::SetPaused(p);
    // The host is told before paused_ changes, so paused() still gives the old value during this
    // call.
    if (host) host->OnPausedChanged(p);
    paused_ = p;
}

void ContentModule::Pause() {
    if (Engine::IsPlaying()) SetPaused(true);
}

void ContentModule::SuspendAuto() {
    // A second interruption finds auto mode already off and returns here, which keeps the resume
    // request made by the first.
    if (!autoMode_) return;
    SetAutoMode(false);
    resumeAutoPending_ = !stayOffAfterInterruption;
}

void ContentModule::ResumeAuto() {
    // While choices are open the request is kept, not dropped, so a later call can still honour
    // it.
    if (!resumeAutoPending_ || questionShown_) return;
    resumeAutoPending_ = false;
    // Checked again because the setting may have changed since auto mode was suspended.
    if (!stayOffAfterInterruption) SetAutoMode(true);
}

}  // namespace player
