// The app controller's play steps: the chapter into the engine at the saved command, the player's name,
// the save's upload when the app is paused, the ticket countdown and the reminders.
#include "app/services/AppServices.h"

#include <algorithm>
#include <climits>

#include "app/services/LocalNotifications.h"
#include "content/BacklogRecorder.h"
#include "content/ChapterLoader.h"
#include "data/SaveData.h"
#include "engine/Engine.h"
#include "net/AdsManager.h"
#include "net/CrashMetadata.h"
#include "platform/core/Routine.h"
#include "platform/core/RoutineHost.h"
#include "platform/services/Log.h"
#include "progress/SaveDataStore.h"
#include "progress/bridge/EngineBridge.h"
#include "progress/menu/MainMenuController.h"
#include "progress/menu/MinigameRegistry.h"
#include "scene/Scene2D.h"
#include "scene/Scene2DData.h"
#include "storage/DataLoader.h"
#include "storage/LocalStorage.h"
#include "text/I18N.h"
#include "ui/loading/LoadingUI.h"

namespace player {

std::function<void(double)> AppServices::refillWaitObserver;

namespace {

constexpr int64_t kWeekSeconds = 604800;
constexpr int64_t kMinutesBetweenPauseUploads = 6;

std::string Text(const std::string& key) { return I18N::GetText(I18N(key)); }

std::string Described(const std::optional<std::string>& commandId) { return commandId ? *commandId : "(the start)"; }

}  // namespace

namespace {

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

void AppServices::UploadSave(Action finished, bool showNetworkErrors) {
    auto finish = [finished] {
        if (finished) finished();
    };
    std::shared_ptr<SaveData> save = saveStore_ ? saveStore_->Get() : nullptr;
    if (!save || !saveStore_->HasNickName() || !uploadAllowed_) return finish();
    if (save->Compare(lastUploadedSave_.get())) return finish();
    // The copy is taken as the save is sent: the live save moves on while the answer is on its way, and
    // what the server got is what later saves are compared with.
    std::shared_ptr<SaveData> sent = DeepCopy(*save);
    progress_->SaveGameProgress(
        save,
        Guard([this, sent, finish](std::shared_ptr<SaveData> stored) {
            if (stored && saveStore_ && saveStore_->record) {
                // The server's copy becomes the local save; the engine plays on with its variables.
                bool folding = saveStore_->FoldsEngineVariables();
                saveStore_->record->data = stored;
                if (folding) saveStore_->PlaybackTookVariables();
                saveStore_->Save();
            }
            lastUploadTime_ = UnixNow();
            if (sent) {
                lastUploadedSave_ = sent;
                platform::Log::Info("AppServices: uploaded the save at command " + Described(sent->commandId) +
                                    " of chapter " + sent->chapterId + " (episode " + sent->episodeId + ")");
            }
            finish();
        }),
        Guard([this, finish, showNetworkErrors](const std::string& message) {
            if (showNetworkErrors) return ShowNetworkError(message, finish);
            platform::Log::Warning("AppServices: the save was not uploaded: " + message);
            finish();
        }));
}

std::shared_ptr<SaveData> AppServices::DeepCopy(const SaveData& save) {
    try {
        auto bytes = DataLoader::SerializeRecord(&save, WriteOptions{false, Compression::None});
        if (bytes) return DataLoader::Deserialize<SaveData>(*bytes);
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("AppServices: the save could not be copied: ") + e.what());
    }
    return nullptr;
}

void AppServices::ProcessApplicationPause(bool paused) {
    if (!saveStore_) {
        CrashMetadata::SetSuspendState(paused ? "pn" : "");
        return;
    }
    CrashMetadata::SetSuspendState(paused ? "ps" : "us");
    if (paused) {
        // Whole minutes since the last accepted upload; none yet counts as long ago.
        bool due = lastUploadTime_ == INT64_MIN || (UnixNow() - lastUploadTime_) / 60 >= kMinutesBetweenPauseUploads;
        if (due) UploadSave(nullptr, false);
    } else {
        progress_->GetUserStatus(Guard([this](StatusPtr status) {
                                     if (status) UpdateRefillTimers(*status);
                                 }),
                                 [](const std::string& message) {
                                     platform::Log::Error("AppServices: no status after the resume: " + message);
                                 });
        if (hasPlayed_ && !Engine::IsPaused() && menu_)
            menu_->ShowAd(BannerPosition::Back, [](bool) { Engine::SetPaused(false); });
    }
    if (menu_) menu_->appPaused = paused;
    CrashMetadata::SetSuspendState(paused ? "pe" : "");
}

void AppServices::ApplyStatus(const StatusPtr& status, Action done) {
    if (!status) return;
    MinigameRegistry::SetPoints(status->points);
    UpdateRefillTimers(*status);
    if (menu_) menu_->UpdateUserStatus(*status, std::move(done));
}

void AppServices::UpdateRefillTimers(const PlayerStatus& status) {
    if (refillRoutine_.running()) platform::RoutineHost::StopRoutine(refillRoutine_);
    refillRoutine_ = {};
    if (status.freeTicketTimestamp <= 0) return;
    ScheduleTicketRefillNotice(status.freeTicketTimestamp - UnixNow());
    refillRoutine_ = platform::RoutineHost::StartRoutine(TicketUpdateRoutine(status.freeTicketTimestamp));
}

platform::Routine AppServices::TicketUpdateRoutine(int64_t refillAt) {
    for (;;) {
        int64_t remaining = refillAt - UnixNow();
        if (remaining <= 0) break;
        // Long waits far from the refill, half a second near it: the request goes at most that late.
        double wait = remaining > 100 ? static_cast<double>(remaining / 10) : 0.5;
        if (refillWaitObserver) refillWaitObserver(wait);
        co_await platform::Wait::Seconds(wait);
    }
    refillRoutine_ = {};
    progress_->RequestTicketRefill(Guard([this](bool, StatusPtr status) { ApplyStatus(status, nullptr); }),
                                   [](const std::string&) {});
}

void AppServices::ScheduleTicketRefillNotice(int64_t seconds) {
    if (seconds < 1) return;
    LocalNotifications::Cancel(LocalNotifications::kFreeTicketId);
    if (!I18N::Has("TICKET_REFILL_TITLE") || !I18N::Has("TICKET_REFILL_MESSAGE")) return;
    int32_t delay = seconds > INT32_MAX ? INT32_MAX : static_cast<int32_t>(seconds);
    LocalNotifications::Schedule(LocalNotifications::kFreeTicketId, Text("TICKET_REFILL_MESSAGE"),
                                 Text("TICKET_REFILL_TITLE"), delay);
}

void AppServices::ScheduleWeekReminder() {
    LocalNotifications::Cancel(LocalNotifications::kWeeklyReminderId);
    if (!I18N::Has("REMIND_USER_IN_A_WEEK_TITLE") || !I18N::Has("REMIND_USER_IN_A_WEEK")) return;
    LocalNotifications::Schedule(LocalNotifications::kWeeklyReminderId, Text("REMIND_USER_IN_A_WEEK"),
                                 Text("REMIND_USER_IN_A_WEEK_TITLE"), static_cast<int32_t>(kWeekSeconds));
}

}  // namespace player
