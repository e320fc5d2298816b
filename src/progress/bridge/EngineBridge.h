#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "data/Drama.h"
#include "progress/ProgressStore.h"
#include "progress/ProgressTypes.h"
#include "util/ProtectedValue.h"

namespace player {

class AnalyticsWriter;
class BacklogRecorder;
class BridgeCallbacks;
class GameUIAdapter;
class MainMenuController;
struct SaveData;
class SaveDataStore;

// The seam between the story player and the app while a drama plays. It answers both hosts of the story
// player (the dialogue module's and the story screen's) with the app's services: taps and choices save
// the place (and choices upload it), paid choices are priced and bought through the progress store, the
// end of a chapter closes it on the server, pays its bonus and offers the chapter-end, episode-end or
// game-end dialog, a jump to a chapter plays on from the server's new save, and AI chats run turn by turn
// against the server. It keeps the menu's in-game buttons visible exactly while the story shows its text
// box, its choices or a chapter end, and no backlog over them, and answers the back key.
//
// One per app run, made with the analytics writer; `Init` at every start of play hands it that play's
// services and replaces the play state and the callback object. Server answers that arrive after a newer
// `Init` (or after the bridge is gone) are dropped. The story screen (GameUIView) must be loaded before
// the first `Init`; the screen's adapter is made then, or at construction when the screen is already
// there. Main thread only.
class EngineBridge {
public:
    using Action = std::function<void()>;
    using StatusPtr = ProgressStore::StatusPtr;
    using StatusReceiver = std::function<void(const StatusPtr& status)>;
    // Shows a network error; a retry action, when given, is offered with it.
    using NetworkError = std::function<void(const std::string& message, Action retry)>;
    using SaveReceiver = std::function<void(std::shared_ptr<SaveData> save, StatusPtr status)>;
    using Failure = std::function<void(const std::string& message)>;
    // A move to another place of the story: the current save in, the server's new save (and the new
    // status, when it sends one) out.
    using RestartRequest = std::function<void(std::shared_ptr<SaveData> save, SaveReceiver onDone, Failure onFailure)>;

    // Preferences: what was last reported to the attribution service as completed (legacy numbers).
    static constexpr const char* kLastEpisodeKey = "lreid";
    static constexpr const char* kLastChapterKey = "lrcid";
    // Preferences: a chat's conversation id lives under "acht_" + command id + "_" + profile.
    static constexpr const char* kChatKeyPrefix = "acht_";
    static constexpr const char* kJapaneseTitle = "日本語";

    // What the story being played has handed the bridge, with what the bridge keeps of it.
    struct PlayState {
        std::shared_ptr<ProgressStore> _client;
        std::shared_ptr<SaveDataStore> _save;
        std::shared_ptr<BacklogRecorder> _backlog;
        Action playFromSave;
        NetworkError _showNetworkError;
        LocalProductViews localProducts;  // none until the server's list arrives
        std::shared_ptr<MainMenuController> _ui;
        bool textboxVisible = false;
        bool choicesVisible = false;
        bool chapterEndVisible = false;
        bool backlogVisible = false;
        Action uploadSave;
        StatusReceiver _updateUserStatus;
        std::shared_ptr<Drama> drama;
        bool overrideTextBoxVisible = false;
        EngineBridge* owner = nullptr;  // the bridge serving this play
    };

    explicit EngineBridge(std::shared_ptr<AnalyticsWriter> analytics);
    ~EngineBridge();
    EngineBridge(const EngineBridge&) = delete;
    EngineBridge& operator=(const EngineBridge&) = delete;

    // Starts serving a play: stores the services, hides both currency counters, installs the menu's
    // restart and back-key handlers, asks the server for the in-story products, and installs a new
    // callback object as both hosts.
    void Init(std::shared_ptr<Drama> drama, Action uploadSave, Action playFromSave, std::shared_ptr<ProgressStore> client,
              std::shared_ptr<MainMenuController> ui, std::shared_ptr<SaveDataStore> save,
              std::shared_ptr<BacklogRecorder> backlog, StatusReceiver updateUserStatus, NetworkError showNetworkError);

    // Japanese text mode exactly for the title "日本語"; kept for the story screen when it is not loaded yet.
    void SetLanguage(const std::optional<std::string>& title);
    bool IsJapaneseText();

    // The end dialogs, with a drama-list action (when given) that first reports which dialog it came from.
    void ShowChapterEnd(bool restartFree, Action restart, Action continueAction, Action dramaList);
    void ShowGameEnd(Action restartChapter, Action restartEpisode, Action season, Action dramaList);

    // ---- For the app and tests
    // The story screen's adapter, made on first use (Error when the screen is not loaded).
    GameUIAdapter& gameUi();
    const std::shared_ptr<AnalyticsWriter>& analytics() const { return analytics_; }
    // None before the first Init.
    const PlayState* state() const { return state_.get(); }
    BridgeCallbacks* callbacks() const { return callbacks_.get(); }

    // (episode index, chapter index) of the first chapter with the id, both from 0 (the chapter index
    // restarts in every episode); (-1, -1) when no chapter has it.
    static std::pair<int32_t, int32_t> GetLegacyEpisodeChapterIdx(const Drama& drama, const std::string& chapterId);
    static int32_t GetLegacyEpisodeID(const Drama& drama, const std::string& chapterId);  // index + 1; 0: none
    static int32_t GetLegacyChapterID(const Drama& drama, const std::string& chapterId);  // index + 1; 0: none
    static std::string ChatIdKey(const std::string& commandId, const std::string& profile);

private:
    struct Chat;
    using StatePtr = std::shared_ptr<PlayState>;

    // ---- Play state and visibility
    // The state when it is still its bridge's current play; none after a newer Init or once the bridge is
    // gone. Late callbacks hold the state weakly and ask this before they touch the bridge.
    static StatePtr Current(const std::weak_ptr<PlayState>& weak);
    static std::shared_ptr<SaveData> CurrentSave(const PlayState& s);
    static const LocalProductView* FindProduct(const PlayState& s, const ProtectedValue<std::string>& id);
    // Shows the busy indicator and starts a server step with the failure every step of the bridge shares:
    // the indicator hidden, the message shown with no retry.
    void RunRequest(const StatePtr& s, std::function<void(Failure onFailure)> start);
    void UpdateVariables(const PlayState& s);
    void UpdateHomeButtonVisible(const PlayState& s);
    void ResetGame(const StatePtr& s);
    void AdoptSave(const StatePtr& s, std::shared_ptr<SaveData> save);  // the common restart steps
    bool HandleBack(const StatePtr& s);

    // ---- Taps, choices, paid choices
    void OnInput(const StatePtr& s, const std::string& nextCommandId);
    bool OnChoice(const StatePtr& s, const std::string& commandId, const std::string& nextCommandId,
                  const std::string& purchaseId);
    int GetChoicePrice(const StatePtr& s, const ProtectedValue<std::string>& purchaseId);
    void PurchaseChoice(const StatePtr& s, const ProtectedValue<std::string>& purchaseId, Action onSuccess);
    void OnPauseChanged(const StatePtr& s, bool paused);
    void OnTextBoxVisible(const StatePtr& s, bool visible);
    void OnChoicesVisible(const StatePtr& s, bool visible);
    void OnBacklogVisible(const StatePtr& s, bool visible);

    // ---- Chapter, episode and game end
    void OnChapterEnd(const StatePtr& s, const std::string& commandId);
    void ProcessEndChapter(const StatePtr& s);
    void AfterBonus(const StatePtr& s);
    bool IsLastChapter(const PlayState& s) const;
    bool IsLastEpisode(const PlayState& s) const;
    void ShowChapterEndMenu(const StatePtr& s);
    void ShowEpisodeEndMenu(const StatePtr& s, bool withSeasons);
    void Process(const StatePtr& s, int32_t tickets, std::optional<std::string> titleKey,
                 std::optional<std::string> textKey, RestartRequest request);
    void ConfirmedProcess(const StatePtr& s, RestartRequest request);
    void RestartEpisode(const StatePtr& s, std::shared_ptr<SaveData> save, SaveReceiver onDone, Failure onFailure);
    void OnJumpToChapter(const StatePtr& s, const std::string& commandId, const std::string& chapterId);

    // ---- AI chats
    void ProcessAIChat(const StatePtr& s, int32_t type, const std::string& commandId, const std::string& text,
                       const std::string& profile, int affection, const std::string& name,
                       std::function<void(const std::string&)> onEmotion, std::function<void(bool)> onResult);
    void ShowInput(const StatePtr& s, const std::shared_ptr<Chat>& chat);
    void OnChatText(const StatePtr& s, const std::shared_ptr<Chat>& chat, const std::string& text);
    void ShowReply(const StatePtr& s, const std::shared_ptr<Chat>& chat, const ChatReply& reply);
    bool OnChatTap(const std::shared_ptr<Chat>& chat);
    void EndChat();  // forgets the running conversation, its tap handler and its text entry

    std::shared_ptr<AnalyticsWriter> analytics_;
    std::unique_ptr<GameUIAdapter> gameUi_;
    StatePtr state_;
    std::unique_ptr<BridgeCallbacks> callbacks_;
    std::unique_ptr<BridgeCallbacks> retiredCallbacks_;  // the previous play's, kept while it may still run
    std::shared_ptr<Chat> chat_;  // the conversation running, if any
    std::optional<bool> japanese_;  // the language's text mode, for an adapter made later
};

}  // namespace player
