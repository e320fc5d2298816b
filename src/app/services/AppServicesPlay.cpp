// The app controller's play step: the chapter into the engine at the saved command, the episode's backlog,
// the player's name and the advert before the story starts. What runs while it plays is PlayTimeServices'.
#include "app/services/AppServices.h"

#include <algorithm>

#include "content/BacklogRecorder.h"
#include "content/ChapterLoader.h"
#include "data/SaveData.h"
#include "engine/Engine.h"
#include "net/AdsManager.h"
#include "platform/services/Log.h"
#include "progress/SaveDataStore.h"
#include "progress/bridge/EngineBridge.h"
#include "progress/menu/MainMenuController.h"
#include "scene/Scene2D.h"
#include "scene/Scene2DData.h"
#include "storage/LocalStorage.h"
#include "ui/loading/LoadingUI.h"

namespace player {

namespace {

std::string Described(const std::optional<std::string>& commandId) { return commandId ? *commandId : "(the start)"; }

// The language as a folder, as backlogs have always been kept, while that is a name local storage can hold;
// otherwise (a title too long for a file name, or no safe path) the save's own folder for it.
std::string BacklogFolder(const std::string& language) {
    bool storable = !LocalStorage::FullPath(language + "/backlog").empty();
    for (size_t start = 0; storable && start <= language.size();) {
        size_t slash = std::min(language.find('/', start), language.size());
        storable = slash - start <= SaveDataStore::kMaxFolderBytes;
        start = slash + 1;
    }
    return storable ? language : SaveDataStore::FolderForTitle(language);
}

}  // namespace

std::string AppServices::BacklogFileName(const Drama& drama, const std::string& languageTitle,
                                         const std::string& episodeId) {
    const std::string language = BacklogFolder(languageTitle);
    if (!drama.episodes.empty() && drama.episodes[0] && drama.episodes[0]->id == episodeId) return language + "/backlog";
    size_t position = 0;  // an episode the drama lacks
    for (size_t i = 0; i < drama.episodes.size(); ++i)
        if (drama.episodes[i] && drama.episodes[i]->id == episodeId) {
            position = i + 1;
            break;
        }
    return language + "/backlog" + std::to_string(position);
}

void AppServices::Play(const std::shared_ptr<WebResourceProvider>& provider, const std::shared_ptr<Drama>& drama,
                       const std::optional<std::string>& language) {
    std::shared_ptr<SaveData> save = saveStore_ ? saveStore_->Get() : nullptr;
    if (!save || !drama) {
        platform::Log::Error("AppServices: nothing to play (no save or no drama)");
        return;
    }
    if (menu_) menu_->SetCurrentSeason(save->episodeId);
    std::shared_ptr<Drama::Chapter> chapterInfo = FindChapter(drama.get(), save->episodeId, save->chapterId);
    if (!chapterInfo) {
        ShowNetworkError("chapter data load error", [this, provider, drama, language] { Play(provider, drama, language); });
        return;
    }

    // The episode's backlog, registered after the other modules in place of an earlier one.
    backlog_ = std::make_shared<BacklogRecorder>();
    backlog_->wrap = bridge_ && bridge_->IsJapaneseText();
    Engine::RegisterModule(backlog_, true, 0);
    std::string lang = language.value_or("");
    backlog_->Load(BacklogFileName(*drama, lang, save->episodeId));

    uploadAllowed_ = true;
    uint64_t play = ++plays_;
    auto again = [this, provider, drama, language] { Play(provider, drama, language); };
    auto scene = chapterInfo->modules.find("Scene2D");
    std::string scenePath = scene == chapterInfo->modules.end() ? std::string() : scene->second;
    std::string chapterPath = chapterInfo->path;
    ChapterLoader::LoadScene2DData(scenePath, Guard([this, play, again, chapterPath, provider, drama,
                                                     language](std::shared_ptr<Record> record) {
        if (play != plays_) return;
        auto data = std::dynamic_pointer_cast<Scene2DData>(record);
        if (!data) return ShowNetworkError("scene data load error", again);
        Scene2D::SetCanvasSize(data->width, data->height);
        Scene2D::SetLayerDescriptions(data->layers);
        Scene2D::SetDescriptions(data->descriptions, nullptr);
        ChapterLoader::LoadChapter(chapterPath, Guard([this, play, again, provider, drama,
                                                       language](std::shared_ptr<Chapter> chapter) {
            if (play != plays_) return;
            if (!chapter) return ShowNetworkError("chapter data load error", again);
            Engine::SetChapter(chapter, Guard([this, play, provider, drama, language] {
                if (play == plays_) OnChapterSet(provider, drama, language);
            }));
        }));
    }));
}

void AppServices::OnChapterSet(const std::shared_ptr<WebResourceProvider>& provider,
                               const std::shared_ptr<Drama>& drama, const std::optional<std::string>& language) {
    // The save as it is now: the variables the engine plays with and the player's name.
    std::shared_ptr<SaveData> save = saveStore_->Get();
    Engine::VariablesMap& variables = Engine::EditVariables();
    if (save->variables)
        for (const auto& [key, value] : *save->variables) variables[key] = value;
    saveStore_->PlaybackTookVariables();
    UpdatePlayerName(save->nickName.empty() ? drama->defaultPlayerName : save->nickName);

    // A saved command the chapter no longer has: the chapter from its start, with an empty history.
    if (save->commandId && !Engine::HasStateOrCommand(*save->commandId)) {
        platform::Log::Warning("AppServices: the chapter has no command " + *save->commandId +
                               " any more; it starts from its beginning");
        save->commandId.reset();
        saveStore_->Save();
        backlog_->Clear();
        backlog_->Save();
    }

    auto restart = [this, provider, drama, language] {
        if (menu_) menu_->ExitMenu();
        Engine::Reset();
        std::shared_ptr<SaveData> held = saveStore_->Get();
        LoadResources(provider, FindChapter(drama.get(), held->episodeId, held->chapterId),
                      [this, provider, drama, language] { Play(provider, drama, language); });
    };
    if (bridge_)
        bridge_->Init(drama, Guard([this] { UploadSave(nullptr, true); }), Guard(restart), progress_, menu_, saveStore_,
                      backlog_, Guard([this](const StatusPtr& status) { ApplyStatus(status, nullptr); }),
                      Guard([this](const std::string& message, Action retry) { ShowNetworkError(message, retry); }));

    SetupNickname(drama, [this] {
        std::shared_ptr<SaveData> held = saveStore_->Get();
        auto load = [this] { LoadGame(); };
        if (held->nickName.empty()) {
            LoadGame();
        } else if (!hasPlayed_) {
            LoadingUI::SetShown(false);
            if (menu_)
                menu_->ShowAd(BannerPosition::Launch, [load](bool) { load(); });
            else
                LoadGame();
        } else if (ads_ && ads_->IsReady(AdKind::SegmentedInterstitial)) {
            ads_->Show(AdKind::SegmentedInterstitial, load, load);
        } else if (!showAdBetweenChapters_ || !ads_ || ads_->noAdsBetweenChapters) {
            if (menu_)
                menu_->ShowAd(BannerPosition::Start, [load](bool) { load(); });
            else
                LoadGame();
        } else if (AdKind kind = ads_->FirstReadyKind(); kind != AdKind::None) {
            ads_->Show(kind, load, load);
        } else if (menu_) {
            menu_->ShowAd(BannerPosition::Start, [load](bool) { load(); });
        } else {
            LoadGame();
        }
        hasPlayed_ = true;
    });
}

void AppServices::LoadGame() {
    std::shared_ptr<SaveData> save = saveStore_->Get();
    std::optional<std::string> commandId = save->commandId;
    if (commandId && commandId->empty()) commandId.reset();
    platform::Log::Info("AppServices: playing from command " + Described(commandId) + " of chapter " + save->chapterId +
                        " (episode " + save->episodeId + ")");
    uint64_t play = plays_;
    // The name dialog or a launch advert may have taken the loading screen away; it stays over the story
    // until the engine has what the chapter shows first.
    LoadingUI::SetShown(true);
    Engine::Load(commandId, Guard([this, play] {
        if (play == plays_) LoadingUI::SetShown(false);
    }));
}

void AppServices::UpdatePlayerName(const std::string& name) {
    Engine::EditVariables()[SaveDataStore::kHiddenVariable] = name;
    if (menu_) menu_->nickname = name;
}

void AppServices::SetupNickname(const std::shared_ptr<Drama>& drama, Action onFinished) {
    auto pending = std::make_shared<Action>(std::move(onFinished));
    if (!menu_) {
        (*pending)();
        return;
    }
    menu_->onNameChanged = Guard([this, drama, pending](const std::string& name) { OnNameChosen(name, drama, pending); });
    if (saveStore_->Get()->nickName.empty()) {
        // A new player names themself first; the story starts with the answer.
        menu_->nickname = drama->defaultPlayerName;
        LoadingUI::SetShown(false);
        menu_->ChangeName(false);
        return;
    }
    Action run = std::move(*pending);
    *pending = nullptr;
    run();
}

void AppServices::OnNameChosen(const std::string& name, const std::shared_ptr<Drama>& drama,
                               const std::shared_ptr<Action>& pending) {
    std::shared_ptr<SaveData> save = saveStore_ ? saveStore_->Get() : nullptr;
    if (!save) return;
    if (name.empty() && save->nickName.empty())
        save->nickName = drama ? drama->defaultPlayerName : std::string();
    else if (!name.empty() && name != save->nickName)
        save->nickName = name;
    saveStore_->Save();
    UpdatePlayerName(save->nickName);
    // The first answer goes on with the play; later ones (a rename from the menu) only change the name.
    if (pending && *pending) {
        Action run = std::move(*pending);
        *pending = nullptr;
        run();
    }
}

}  // namespace player
