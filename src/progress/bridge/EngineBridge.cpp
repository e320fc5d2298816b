#include "progress/bridge/EngineBridge.h"

#include "progress/bridge/BridgeCallbacks.h"
#include "ui/GameUIAdapter.h"
#include "ui/GameUIView.h"

namespace player {

struct EngineBridge::Chat {};

EngineBridge::EngineBridge(std::shared_ptr<AnalyticsWriter> analytics) : analytics_(std::move(analytics)) {
    if (GameUIView::instance()) gameUi_ = std::make_unique<GameUIAdapter>();
}

EngineBridge::~EngineBridge() = default;

void EngineBridge::Init(std::shared_ptr<Drama> drama, Action uploadSave, Action playFromSave,
                        std::shared_ptr<ProgressStore> client, std::shared_ptr<MainMenuController> ui,
                        std::shared_ptr<SaveDataStore> save, std::shared_ptr<BacklogRecorder> backlog,
                        StatusReceiver updateUserStatus, NetworkError showNetworkError) {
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
    state_ = s;
    callbacks_ = std::make_unique<BridgeCallbacks>();
}

GameUIAdapter& EngineBridge::gameUi() {
    if (!gameUi_) gameUi_ = std::make_unique<GameUIAdapter>();
    return *gameUi_;
}

void EngineBridge::SetLanguage(const std::optional<std::string>& title) {
    gameUi().SetJapanese(title && *title == kJapaneseTitle);
}

bool EngineBridge::IsJapaneseText() { return gameUi_ ? gameUi_->IsJapanese() : false; }

void EngineBridge::ShowChapterEnd(bool restartFree, Action restart, Action continueAction, Action dramaList) {
    gameUi().ShowChapterEnd(restartFree, std::move(restart), std::move(continueAction), std::move(dramaList));
}

void EngineBridge::ShowGameEnd(Action restartChapter, Action restartEpisode, Action season, Action dramaList) {
    gameUi().ShowGameEnd(std::move(restartChapter), std::move(restartEpisode), std::move(season), std::move(dramaList));
}

std::pair<int32_t, int32_t> EngineBridge::GetLegacyEpisodeChapterIdx(const Drama& drama, const std::string& chapterId) {
    for (size_t e = 0; e < drama.episodes.size(); ++e) {
        if (!drama.episodes[e]) continue;
        const auto& chapters = drama.episodes[e]->chapters;
        for (size_t c = 0; c < chapters.size(); ++c)
            if (chapters[c] && chapters[c]->id == chapterId)
                return {static_cast<int32_t>(e), static_cast<int32_t>(c)};
    }
    return {-1, -1};
}

int32_t EngineBridge::GetLegacyEpisodeID(const Drama& drama, const std::string& chapterId) {
    return GetLegacyEpisodeChapterIdx(drama, chapterId).first + 1;
}

int32_t EngineBridge::GetLegacyChapterID(const Drama& drama, const std::string& chapterId) {
    return GetLegacyEpisodeChapterIdx(drama, chapterId).second + 1;
}

std::string EngineBridge::ChatIdKey(const std::string& commandId, const std::string& profile) {
    return std::string(kChatKeyPrefix) + commandId + "_" + profile;
}

}  // namespace player
