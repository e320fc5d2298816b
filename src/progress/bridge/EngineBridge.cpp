/*
 * Connects the running story with the save, the backlog, the server client and the menus. Init
 * builds a fresh PlayState, hangs handlers on the menu and installs one BridgeCallbacks object as
 * host of both the dialogue module and the story screen. Those handlers hold the state weakly and
 * look it up through Current, so after another Init the older ones find nothing and do no work on
 * the new game. Server requests pass through RunRequest, which raises the busy display; their
 * success handlers lower it themselves. A restart ends in AdoptSave, which stores the new save
 * before playback starts from it.
 */
#include "progress/bridge/EngineBridge.h"

#include <utility>

#include "content/BacklogRecorder.h"
#include "content/ContentModule.h"
#include "engine/Engine.h"
#include "engine/ExtraInputModule.h"
#include "net/AnalyticsWriter.h"
#include "platform/services/Log.h"
#include "progress/SaveDataStore.h"
#include "progress/bridge/BridgeCallbacks.h"
#include "progress/menu/MainMenuController.h"
#include "progress/menu/MinigameRegistry.h"
#include "ui/loading/LoadingUI.h"
#include "ui/story/GameUIAdapter.h"
#include "ui/story/GameUIView.h"

namespace player {

EngineBridge::EngineBridge(std::shared_ptr<AnalyticsWriter> analytics) : analytics_(std::move(analytics)) {
    // The app may make the bridge before the story screen is loaded; the adapter then waits for Init.
    if (GameUIView::instance()) gameUi_ = std::make_unique<GameUIAdapter>();
}

// The module's host is a shared static that another bridge may have set since, so it is cleared
// only while it still points at this bridge's callbacks. Both hosts are raw pointers and must not
// outlive callbacks_.
EngineBridge::~EngineBridge() {
    if (callbacks_ && ContentModule::host == callbacks_.get()) ContentModule::host = nullptr;
    if (gameUi_) gameUi_->host = nullptr;
    EndChat();
}

// Makes the adapter on first use and passes on a language that was chosen before it existed.
// Without a chosen language the adapter keeps its own setting.
GameUIAdapter& EngineBridge::gameUi() {
    if (!gameUi_) {
        gameUi_ = std::make_unique<GameUIAdapter>();
        if (japanese_) gameUi_->SetJapanese(*japanese_);
    }
    return *gameUi_;
}

// Gives the state only while it is still the bridge's current one. After a second Init, an answer
// meant for the first gets null here even if something still keeps the old state alive.
EngineBridge::StatePtr EngineBridge::Current(const std::weak_ptr<PlayState>& weak) {
    StatePtr s = weak.lock();
    return s && s->owner && s->owner->state_ == s ? s : nullptr;
}

std::shared_ptr<SaveData> EngineBridge::CurrentSave(const PlayState& s) {
    return s._save ? s._save->Get() : nullptr;
}

// ---- Init ---------------------------------------------------------------------------------------------

void EngineBridge::Init(std::shared_ptr<Drama> drama, Action uploadSave, Action playFromSave,
                        std::shared_ptr<ProgressStore> client, std::shared_ptr<MainMenuController> ui,
                        std::shared_ptr<SaveDataStore> save, std::shared_ptr<BacklogRecorder> backlog,
                        StatusReceiver updateUserStatus, NetworkError showNetworkError) {
    GameUIAdapter& facade = gameUi();  // the story screen must be there by now

    // 1. The play state.
    auto s = std::make_shared<PlayState>();
    s->_client = std::move(client);
    s->_save = std::move(save);
    s->_backlog = std::move(backlog);
    s->playFromSave = std::move(playFromSave);
    s->_showNetworkError = std::move(showNetworkError);
    s->_ui = std::move(ui);
    s->uploadSave = std::move(uploadSave);
    s->_updateUserStatus = std::move(updateUserStatus);
    s->drama = std::move(drama);
    s->owner = this;
    // From here on Current rejects the previous state, so its late answers and handlers fall
    // silent.
    state_ = s;
    EndChat();
    // The handlers below are stored in objects that the state itself owns; a strong pointer in
    // them would form a cycle and keep the state alive.
    std::weak_ptr<PlayState> weak = s;

    if (s->_ui) {
        // 2. No counters on the shop header while the story plays.
        s->_ui->ShowRubyCounter(false);
        s->_ui->ShowTicketCounter(false);
        // 3. The main menu's restart.
        s->_ui->onRestartGame = [this, weak] {
            if (StatePtr cur = Current(weak)) ResetGame(cur);
        };
    }

    // 4. The in-story products.
    if (s->_client)
        s->_client->GetLocalProducts(
            [this, weak](LocalProductViews products) {
                StatePtr cur = Current(weak);
                if (!cur) return;
                // The list has to be in place before UpdateVariables, which reads it from the
                // state.
                cur->localProducts = std::move(products);
                UpdateVariables(*cur);
            },
            [](const std::string& message) { platform::Log::Error(message); });

    // 5, 6. What is owned, and nothing shown yet.
    UpdateVariables(*s);
    s->textboxVisible = s->choicesVisible = s->chapterEndVisible = s->backlogVisible = false;
    s->overrideTextBoxVisible = false;
    UpdateHomeButtonVisible(*s);

    // 7. The back key.
    if (s->_ui)
        s->_ui->SetBackHandler([this, weak] {
            StatePtr cur = Current(weak);
            return cur ? HandleBack(cur) : false;
        });

    // 8. The callbacks, as both hosts. The object they replace may be running one of its slots right now
    // (a restart plays from a server answer), so it is kept until the next Init.
    auto callbacks = std::make_unique<BridgeCallbacks>();
    // Wraps a handler so that it looks the state up at each call. With no current state it returns
    // the empty value of the handler's result type: false for a choice, 0 for a price, nothing for
    // void.
    auto with = [this, weak](auto fn) {
        return [this, weak, fn](auto&&... args) {
            StatePtr cur = Current(weak);
            using Result = decltype(fn(cur, args...));
            if (!cur) return Result();
            return fn(cur, std::forward<decltype(args)>(args)...);
        };
    };
    callbacks->onInput = with([this](const StatePtr& c, const std::string& next) { OnInput(c, next); });
    callbacks->onChoice = with([this](const StatePtr& c, const std::string& command, const std::string& next,
                                      const std::string& purchase) { return OnChoice(c, command, next, purchase); });
    callbacks->onChapterEnd = with([this](const StatePtr& c, const std::string& command) { OnChapterEnd(c, command); });
    callbacks->onJumpToChapter = with([this](const StatePtr& c, const std::string& command, const std::string& chapter) {
        OnJumpToChapter(c, command, chapter);
    });
    callbacks->onEpisodeEnd = [](const std::string&) {};
    callbacks->onPauseChanged = with([this](const StatePtr& c, bool paused) { OnPauseChanged(c, paused); });
    callbacks->onAIChat = with([this](const StatePtr& c, const std::string& command, const std::string& text,
                                      const std::string& profile, int affection, const std::string& name,
                                      BridgeCallbacks::Emotion onEmotion, Action onDone) {
        // Both kinds of chat share one function that reports a bool; a plain chat has no answer,
        // so the bool is ignored and only the end is passed on.
        ProcessAIChat(c, static_cast<int32_t>(ChatMessageType::Chat), command, text, profile, affection, name,
                      std::move(onEmotion), [onDone](bool) {
                          if (onDone) onDone();
                      });
    });
    callbacks->onAIYesNoChat = with([this](const StatePtr& c, const std::string& command, const std::string& text,
                                           const std::string& profile, int affection, const std::string& name,
                                           BridgeCallbacks::Emotion onEmotion, std::function<void(bool)> onResult) {
        ProcessAIChat(c, static_cast<int32_t>(ChatMessageType::YesNo), command, text, profile, affection, name,
                      std::move(onEmotion), std::move(onResult));
    });
    callbacks->getChoicePrice = with([this](const StatePtr& c, const ProtectedValue<std::string>& id) {
        return GetChoicePrice(c, id);
    });
    callbacks->purchaseChoice = with([this](const StatePtr& c, const ProtectedValue<std::string>& id, Action onSuccess) {
        PurchaseChoice(c, id, std::move(onSuccess));
    });
    // Tied to the recorder rather than to the play state; once the recorder is gone the text is
    // empty.
    std::weak_ptr<BacklogRecorder> backlogWeak = s->_backlog;
    callbacks->getBacklogText = [backlogWeak] {
        auto b = backlogWeak.lock();
        return b ? b->GetText() : std::string();
    };
    callbacks->onTextBoxVisible = with([this](const StatePtr& c, bool visible) { OnTextBoxVisible(c, visible); });
    callbacks->onChoicesVisible = with([this](const StatePtr& c, bool visible) { OnChoicesVisible(c, visible); });
    callbacks->onBacklogVisible = with([this](const StatePtr& c, bool visible) { OnBacklogVisible(c, visible); });

    // This assignment frees the callbacks retired by the Init before this one; the ones just
    // replaced live on until the next.
    retiredCallbacks_ = std::move(callbacks_);
    callbacks_ = std::move(callbacks);
    ContentModule::host = callbacks_.get();
    facade.host = callbacks_.get();
}

void EngineBridge::SetLanguage(const std::optional<std::string>& title) {
    // The language is settled at start-up, which may be before the story screen is loaded.
    japanese_ = title && *title == kJapaneseTitle;
    if (gameUi_ || GameUIView::instance()) gameUi().SetJapanese(*japanese_);
}

// Asks the adapter once the story screen can be reached, else falls back to the remembered choice,
// or false before there is one.
bool EngineBridge::IsJapaneseText() {
    if (gameUi_ || GameUIView::instance()) return gameUi().IsJapanese();
    return japanese_.value_or(false);
}

// ---- Play state ---------------------------------------------------------------------------------------

void EngineBridge::UpdateVariables(const PlayState& s) {
    // Marks owned products in the engine's purchased items: timesBought 1 or more sets "1" under
    // the product's key, 0 adds nothing. Existing marks are not removed here, and a product
    // without a key is skipped.
    if (!s.localProducts) return;
    auto& purchased = Engine::GetPurchasedItems();
    for (const LocalProductView& product : *s.localProducts)
        if (product.timesBought.Get() >= 1)
            if (auto key = product.key.GetOptional()) purchased[*key] = "1";
}

void EngineBridge::UpdateHomeButtonVisible(const PlayState& s) {
    // With the text box showing, opening the backlog gives true && !true, so the button hides;
    // closing it brings the button back without the other flags having changed.
    bool visible = (s.textboxVisible || s.choicesVisible || s.chapterEndVisible) && !s.backlogVisible;
    if (s._ui) s._ui->SetHomeButtonVisible(visible);
}

// The result points into localProducts and is valid only until that list is replaced, as a
// finished purchase does.
const LocalProductView* EngineBridge::FindProduct(const PlayState& s, const ProtectedValue<std::string>& id) {
    // An id without a value must stop here: SameKey compares optionals, and two empty ones would
    // count as equal.
    if (!id.GetOptional() || !s.localProducts) return nullptr;
    for (const LocalProductView& product : *s.localProducts)
        if (LocalProductView::SameKey(product.key, id)) return &product;
    return nullptr;
}

// Raises the busy display and runs start at once, handing it the failure handler. A failure lowers
// the display even when the state is outdated, and then shows the error only for a current one.
// The success handler given inside start must lower it too.
void EngineBridge::RunRequest(const StatePtr& s, std::function<void(Failure)> start) {
    LoadingUI::SetBusy(true);
    std::weak_ptr<PlayState> weak = s;
    start([this, weak](const std::string& message) {
        LoadingUI::SetBusy(false);
        if (StatePtr cur = Current(weak))
            if (cur->_showNetworkError) cur->_showNetworkError(message, nullptr);
    });
}

void EngineBridge::ResetGame(const StatePtr& s) {
    if (!s->_client) return;
    std::weak_ptr<PlayState> weak = s;
    // Capturing by reference is fine here because RunRequest calls this before it returns; the
    // answer handlers inside, which run later, capture by value.
    RunRequest(s, [&](Failure onFailure) {
        s->_client->ResetGameProgress(
            CurrentSave(*s),
            [this, weak](std::shared_ptr<SaveData> save) {
                LoadingUI::SetBusy(false);
                if (StatePtr cur = Current(weak)) AdoptSave(cur, std::move(save));
            },
            onFailure);
    });
}

void EngineBridge::AdoptSave(const StatePtr& s, std::shared_ptr<SaveData> save) {
    if (!save) {
        // Nothing to play from: the player stays where the local save says.
        platform::Log::Error("EngineBridge: the server gave no save to play from");
        return;
    }
    // Replacing the data object ends the folding of live variables, so Save writes the server's
    // variables and not those the engine still holds from the old game. This has to precede
    // playFromSave, which starts from the stored save.
    if (s->_save) {
        if (!s->_save->record) s->_save->record = std::make_shared<LocalSaveData>();
        s->_save->record->data = std::move(save);
        s->_save->Save();
    }
    // The old lines belong to the abandoned run; saving the emptied backlog keeps them from
    // returning at the next load.
    if (s->_backlog) {
        s->_backlog->Clear();
        s->_backlog->Save();
    }
    gameUi().HideModals();
    if (s->playFromSave) s->playFromSave();
}

// Closes the topmost thing first: a running minigame, then the backlog, then whatever the story
// screen handles itself. If none takes the key, auto mode is switched off and false leaves the key
// to the caller.
bool EngineBridge::HandleBack(const StatePtr& s) {
    if (MinigameRegistry::IsRunning()) {
        MinigameRegistry::ExitGame();
        return true;
    }
    if (s->backlogVisible) {
        gameUi().HideBacklog();
        return true;
    }
    if (gameUi().HandleBack()) return true;
    Engine::SetAutoMode(false, true, true);
    return false;
}

// ---- Taps and choices ---------------------------------------------------------------------------------

void EngineBridge::OnInput(const StatePtr& s, const std::string& nextCommandId) {
    if (!s->_save) return;
    std::weak_ptr<BacklogRecorder> backlog = s->_backlog;
    // A debounced save: quick taps share one write, and the backlog is saved after the save data
    // is handed over, not at each tap. The recorder is held weakly because the callback can wait
    // for seconds.
    s->_save->SetCommand(nextCommandId, true, [backlog] {
        if (auto b = backlog.lock()) b->Save();
    });
}

bool EngineBridge::OnChoice(const StatePtr& s, const std::string& commandId, const std::string& nextCommandId,
                            const std::string& purchaseId) {
    // Refuses a paid choice that is not owned yet: a ruby price of 5 with timesBought 0 returns
    // false before anything is saved, while timesBought 1 goes through. An id that matches no
    // product does not block the choice.
    if (!purchaseId.empty())
        if (const LocalProductView* product = FindProduct(*s, ProtectedValue<std::string>(purchaseId)))
            if (product->rubyPrice.Get() > 0 && product->timesBought.Get() < 1) return false;
    if (s->_ui) s->_ui->ShowRubyCounter(false);
    // Written at once, since the upload below should carry this choice. The write also cancels a
    // waiting debounced one along with its callback, which is why the backlog is saved separately
    // on the next line.
    if (s->_save) s->_save->SetCommand(nextCommandId, false);
    if (s->_backlog) s->_backlog->Save();
    if (s->uploadSave) s->uploadSave();
    if (analytics_) analytics_->reportMetric("choice", {commandId});
    return true;
}

// Asking for a price also changes the header: a price above 0 shows the ruby counter, and the
// ticket counter is hidden. An unknown or already bought product costs 0 and leaves the counters
// alone.
int EngineBridge::GetChoicePrice(const StatePtr& s, const ProtectedValue<std::string>& purchaseId) {
    const LocalProductView* product = FindProduct(*s, purchaseId);
    if (!product || product->timesBought.Get() >= 1) return 0;
    int32_t price = product->rubyPrice.Get();
    if (s->_ui) {
        if (price > 0) s->_ui->ShowRubyCounter(true);
        s->_ui->ShowTicketCounter(false);
    }
    return price;
}

void EngineBridge::PurchaseChoice(const StatePtr& s, const ProtectedValue<std::string>& purchaseId, Action onSuccess) {
    const LocalProductView* product = FindProduct(*s, purchaseId);
    // A product already bought ends here without running onSuccess; its price is reported as 0.
    if (!product || product->timesBought.Get() >= 1 || !s->_client) return;
    // Checked before the request, so a player who cannot pay causes no server call and no busy
    // display.
    if (s->_ui && !s->_ui->CheckRequiredAssets(product->rubyPrice.Get(), product->ticketPrice.Get(), 0,
                                                std::string("NOT_ENOUGH_RUBY_TO_CHOICE")))
        return;
    std::weak_ptr<PlayState> weak = s;
    RunRequest(s, [&](Failure onFailure) {
        s->_client->RequestLocalPurchase(
            purchaseId, 1,
            [this, weak, onSuccess](LocalProductViews products, StatusPtr status) {
                StatePtr cur = Current(weak);
                // The game this purchase was for has been replaced, so only the busy display is
                // cleared and onSuccess is not run.
                if (!cur) {
                    LoadingUI::SetBusy(false);
                    return;
                }
                // The new list goes in first: onSuccess may lead straight to OnChoice, which reads
                // timesBought from it and would still refuse the choice by the old one.
                cur->localProducts = std::move(products);
                UpdateVariables(*cur);
                if (cur->_updateUserStatus) cur->_updateUserStatus(status);
                LoadingUI::SetBusy(false);
                if (onSuccess) onSuccess();
            },
            onFailure);
    });
}

// ---- What the story screen shows ------------------------------------------------------------------------

void EngineBridge::OnPauseChanged(const StatePtr& s, bool paused) {
    if (s->_ui) s->_ui->SetMenuVisible(!paused);
}

void EngineBridge::OnTextBoxVisible(const StatePtr& s, bool visible) {
    // The flag keeps its value on this path. The report caused by showing the box again carries
    // visible = true and passes this test, so the two do not call each other endlessly.
    if (s->overrideTextBoxVisible && !visible) {
        // A chat holds the text box open; showing it again reports the box as visible.
        gameUi().SetTextBoxVisible(true);
        return;
    }
    s->textboxVisible = visible;
    UpdateHomeButtonVisible(*s);
}

void EngineBridge::OnChoicesVisible(const StatePtr& s, bool visible) {
    s->choicesVisible = visible;
    UpdateHomeButtonVisible(*s);
}

void EngineBridge::OnBacklogVisible(const StatePtr& s, bool visible) {
    s->backlogVisible = visible;
    UpdateHomeButtonVisible(*s);
    // The story stands still while the backlog is open and resumes when it closes.
    Engine::SetPaused(visible);
}

// ---- Legacy numbers ------------------------------------------------------------------------------------

std::pair<int32_t, int32_t> EngineBridge::GetLegacyEpisodeChapterIdx(const Drama& drama, const std::string& chapterId) {
    // Null episodes and chapters are skipped but still count, so positions match the drama's
    // lists. The second chapter of the first episode gives {0, 1}; an unknown id gives {-1, -1}.
    for (size_t e = 0; e < drama.episodes.size(); ++e) {
        if (!drama.episodes[e]) continue;
        const auto& chapters = drama.episodes[e]->chapters;
        for (size_t c = 0; c < chapters.size(); ++c)
            if (chapters[c] && chapters[c]->id == chapterId)
                return {static_cast<int32_t>(e), static_cast<int32_t>(c)};
    }
    return {-1, -1};
}

// Numbers start at 1: index 0 gives 1, and an unknown chapter gives -1 + 1 = 0.
int32_t EngineBridge::GetLegacyEpisodeID(const Drama& drama, const std::string& chapterId) {
    return GetLegacyEpisodeChapterIdx(drama, chapterId).first + 1;
}

int32_t EngineBridge::GetLegacyChapterID(const Drama& drama, const std::string& chapterId) {
    return GetLegacyEpisodeChapterIdx(drama, chapterId).second + 1;
}

// The profile is part of the key, so one command used with two profiles gets two keys: after the
// prefix, "c7" with "a" gives "c7_a" and with "b" gives "c7_b".
std::string EngineBridge::ChatIdKey(const std::string& commandId, const std::string& profile) {
    return std::string(kChatKeyPrefix) + commandId + "_" + profile;
}

}  // namespace player
