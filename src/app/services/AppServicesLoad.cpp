// The steps from the server login to a downloaded chapter: login, the web resource provider (with the move
// of an older cache folder), the local save, the season choice and the chapter's downloads.
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/services/AppServices.h"
#include "engine/Engine.h"
#include "net/AnalyticsWriter.h"
#include "platform/core/Time.h"
#include "platform/graphics/Texture.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "platform/services/Preferences.h"
#include "progress/SaveDataStore.h"
#include "progress/menu/MainMenuController.h"
#include "storage/resources/ResourceSet.h"
#include "storage/resources/TextureLoader.h"
#include "storage/resources/WebResourceProvider.h"
#include "text/I18N.h"
#include "ui/loading/LoadingUI.h"
#include "ui/menu/SeasonEntry.h"
#include "util/Numbers.h"

namespace player {

using platform::Files;

// ---- Login ------------------------------------------------------------------------------------------------

void AppServices::Login(const std::string& packageName,
                        Done<std::shared_ptr<Drama>, ServerConstants, LoginData, StatusPtr> onFinished) {
    // Progress uploads stay off from here until Play has found a chapter to start and turns them
    // on again.
    uploadAllowed_ = false;
    identity_->AuthGamesService(Guard([this, packageName, onFinished](std::optional<std::string> accountId) {
        // The server login runs inside this callback because it sends the account id the games
        // service answered with. The id may be empty, and so may the referrer when there is no
        // analytics writer; the login goes ahead without them.
        std::optional<std::string> referrer;
        if (analytics_) referrer = analytics_->getReferrer();
        progress_->Login(
            std::move(accountId), packageName, std::move(referrer),
            Guard([this, onFinished](std::shared_ptr<Drama> drama, ServerConstants constants, LoginData loginData,
                                     StatusPtr status) {
                signedIn_ = true;
                // The status may be null, so the timers are touched only when one came. It is read
                // here before the last line of the callback moves it on to the caller.
                if (status) UpdateRefillTimers(*status);
                ScheduleWeekReminder();
                if (analytics_) analytics_->reportLogin();
                onFinished(std::move(drama), std::move(constants), std::move(loginData), std::move(status));
            }),
            Guard([this, packageName, onFinished](const std::string& message) {
                // A retry goes through Login from the top, so the account id and the referrer are
                // asked for again rather than reused.
                ShowNetworkError(message, Guard([this, packageName, onFinished] { Login(packageName, onFinished); }));
            }));
    }));
}

// ---- The web resource provider -----------------------------------------------------------------------------

std::string AppServices::LocalCachePath(const std::string& package) {
    // The last component is made by the same FolderForTitle as in LegacyLocalPath, so the old and
    // the new folder of a package differ only in what comes before it.
    return Files::Join(Files::Join(platform::Paths::PersistentDataPath(), "data"), SaveDataStore::FolderForTitle(package));
}

std::string AppServices::LegacyLocalPath(const std::string& package) {
    return Files::Join(Files::Join(platform::Paths::TemporaryCachePath(), "app/assets"),
                       SaveDataStore::FolderForTitle(package));
}

namespace {

// Calls `visit` with each path from below `root` down to `path` (a path below it), folder by folder.
template <class F>
bool EachFolderBelow(const std::string& root, const std::string& path, F visit) {
    std::string at = root;
    // Only the length of root is cut off and nothing is compared, so path must really begin with
    // root. A path shorter than root would make substr throw.
    std::string rest = path.substr(root.size());
    size_t start = 0;
    while (start < rest.size()) {
        size_t slash = rest.find('/', start);
        if (slash == std::string::npos) slash = rest.size();
        // Empty components are skipped. With root "/d" and path "/d/data/x" the rest is "/data/x":
        // the leading slash gives an empty piece, then "/d/data" and "/d/data/x" are visited. The
        // root itself never is.
        if (slash > start) {
            at = Files::Join(at, rest.substr(start, slash - start));
            // The first false ends the walk, so the folders below that one are not visited.
            if (!visit(at)) return false;
        }
        start = slash + 1;
    }
    return true;
}

// True when none of the folders below root on the way to path, path included, is a symbolic link.
// Whether root is one is not looked at.
bool NoLinkBelow(const std::string& root, const std::string& path) {
    return EachFolderBelow(root, path, [](const std::string& at) { return !Files::IsSymbolicLink(at); });
}

}  // namespace

// The provider deletes stale files in its cache folder, so the folder must be the app's own: a link on
// the way there is removed (never what it points to) and a real folder made in its place.
std::optional<std::string> AppServices::UsableCacheFolder(const std::string& package) {
    std::string folder = LocalCachePath(package);
    // The walk goes from the outermost folder inwards, and that order matters: while an upper
    // folder is still a link, a check on a folder below it would look at the link's target. This
    // step only takes links away; it creates no folder.
    bool ok = EachFolderBelow(platform::Paths::PersistentDataPath(), folder, [](const std::string& at) {
        if (!Files::IsSymbolicLink(at)) return true;
        platform::Log::Warning("AppServices: " + at + " is a link; a folder of the app's own replaces it");
        return Files::DeleteLink(at);
    });
    if (!ok) {
        platform::Log::Error("AppServices: the cache folder " + folder + " cannot be made; downloads are not cached");
        // Without a folder, SetupResourcesProvider skips the move of the legacy files and hands
        // the provider an empty cache path, so the game can still start.
        return std::nullopt;
    }
    return folder;
}

// Files directly in the legacy folder move to the cache folder; then the legacy folder goes. Nothing of it
// may fail the step; links are neither followed nor moved, and a folder reached through a link is left
// alone, so nothing outside the app's folders is touched.
void AppServices::MoveLegacyFiles(const std::string& legacyFolder, const std::string& localCache) {
    // This is the normal way out once an earlier start has moved the files and deleted the folder,
    // which makes the step harmless to repeat, also on a retry.
    if (!Files::DirectoryExists(legacyFolder)) return;
    if (!NoLinkBelow(platform::Paths::TemporaryCachePath(), legacyFolder)) {
        platform::Log::Warning("AppServices: the old cache folder " + legacyFolder + " is a link; left alone");
        return;
    }
    // The outcome is judged by the DirectoryExists check that follows. If the folder could not be
    // made, nothing is moved, yet the old folder is still deleted below.
    Files::CreateDirectories(localCache);
    if (Files::DirectoryExists(localCache)) {
        for (const std::string& name : Files::List(legacyFolder)) {
            std::string from = Files::Join(legacyFolder, name);
            if (Files::IsSymbolicLink(from) || !Files::Exists(from)) continue;
            std::string to = Files::Join(localCache, name);
            // Another file system cannot take a rename: a copy is as good, the folder goes below.
            if (!Files::Move(from, to) && !Files::Copy(from, to))
                platform::Log::Warning("AppServices: could not move " + from);
        }
    }
    // Whatever the loop skipped or could not move goes with the folder. A failed deletion is only
    // logged, and the next call tries again.
    if (!Files::DeleteDirectory(legacyFolder)) platform::Log::Warning("AppServices: could not delete " + legacyFolder);
}

void AppServices::SetupResourcesProvider(const std::string& package,
                                         Done<std::shared_ptr<WebResourceProvider>> onFinished) {
    LoadingUI::SetShown(true);
    // The order counts: links are cleared before anything is written into the folder, and the old
    // files are moved in before the provider is built, so that its RemoveStaleFiles also covers
    // what was moved.
    std::optional<std::string> localCache = UsableCacheFolder(package);
    if (localCache) MoveLegacyFiles(LegacyLocalPath(package), *localCache);
    progress_->DownloadResourcesList(
        Guard([localCache, onFinished](std::vector<ResourceEntry> resources) {
            std::vector<WebResourceEntry> entries;
            entries.reserve(resources.size());
            // The list arrives by value and is not needed afterwards, so its strings are moved out
            // instead of copied.
            for (auto& r : resources) {
                WebResourceEntry e;
                e.name = std::move(r.name);
                e.hash = std::move(r.hash);
                e.url = std::move(r.url);
                e.key = std::move(r.key);
                e.encryptInCache = false;
                e.size = r.size;
                entries.push_back(std::move(e));
            }
            auto provider = std::make_shared<WebResourceProvider>(std::move(entries), true, localCache, std::nullopt);
            provider->RemoveStaleFiles();
            // Only once the stale files are gone does anything load through it.
            ResourceProvider::provider = provider;
            onFinished(provider);
        }),
        Guard([this, package, onFinished](const std::string& message) {
            ShowNetworkError(message, Guard([this, package, onFinished] { SetupResourcesProvider(package, onFinished); }));
        }));
}

// ---- The local save ------------------------------------------------------------------------------------------

void AppServices::LoadSaveStore(const std::string& userId, const std::optional<std::string>& language) {
    // The store is created once and then reloaded in place, because OnChapterSet hands the same
    // shared object to the bridge.
    if (!saveStore_) saveStore_ = std::make_shared<SaveDataStore>();
    // Each language keeps its own save, in a folder named by the title as one safe path component.
    saveStore_->Load(userId, SaveDataStore::FolderForTitle(language.value_or("")));
}

// ---- Seasons ---------------------------------------------------------------------------------------------------

void AppServices::SetupSeasons(const std::shared_ptr<Drama>& drama, Done<std::shared_ptr<SaveData>> onFinished) {
    // With at most one episode there is nothing to choose, so the menu's list is cleared and the
    // save is loaded directly. A null drama takes this way too, and LoadSaveData copes with it.
    if (!drama || drama->episodes.size() <= 1) {
        if (menu_) menu_->SetSeasons(std::nullopt);
        LoadSaveData(drama, std::move(onFinished));
        return;
    }
    // The old pictures are kept until the menu has received the new list, since its entries may
    // still show them. They are released further down, after SetSeasons.
    auto previous = std::move(thumbnails_);
    thumbnails_ = std::make_shared<ResourceSet>();
    for (const auto& episode : drama->episodes)
        if (episode && !episode->thumbnail.empty()) thumbnails_->Add<TextureLoader>(episode->thumbnail, {});
    // The callback holds the new set weakly, so it does not keep alive the very set it is handed
    // to. If SetupSeasons has run again meanwhile, the pointer is expired or differs from
    // thumbnails_, and this older answer is dropped.
    std::weak_ptr<ResourceSet> loaded = thumbnails_;
    thumbnails_->Load(Guard([this, drama, onFinished, loaded, previous] {
        auto set = loaded.lock();
        if (!set || set != thumbnails_) return;  // a newer season list took over
        std::vector<SeasonEntry> seasons;
        int n = 0;
        for (const auto& episode : drama->episodes) {
            // Counted before the null check, so a number matches the place in the drama's list: in
            // a list of an episode, a null and another episode, the last one is number 3.
            ++n;
            if (!episode) continue;
            SeasonEntry entry;
            entry.id = episode->id;
            entry.title = episode->name;
            if (!episode->thumbnail.empty()) entry.thumbnail = set->Get<platform::Texture2D>(episode->thumbnail, {});
            // The numbered title steps in only when an entry would have neither picture nor name.
            // With a picture and no name the title stays empty.
            if (!entry.thumbnail && episode->name.empty()) entry.title = "Season " + std::to_string(n);
            entry.onSelect = Guard([this, drama, id = episode->id, onFinished] { PickSeason(drama, id, onFinished); });
            seasons.push_back(std::move(entry));
        }
        if (menu_) {
            menu_->SetSeasons(seasons);
            menu_->SetCurrentSeason(std::nullopt);
        }
        if (previous) previous->Release();  // the new list no longer shows the old pictures

        int32_t count = static_cast<int32_t>(drama->episodes.size());
        auto save = saveStore_ ? saveStore_->Get() : nullptr;
        // The choice is skipped only if the count is the one stored at the last SelectEpisode and
        // the save names an episode. With 3 stored and 4 episodes now, the seasons are shown. The
        // default of -1 can't equal a count, so a first start shows them too.
        if (platform::Preferences::GetInt(kEpisodeCountKey, -1) == count && save && !save->episodeId.empty()) {
            SelectEpisode(drama, save->episodeId, onFinished);
            return;
        }
        // From here the flow waits for the player: onFinished is reached only through an entry's
        // onSelect, by way of PickSeason and SelectEpisode.
        LoadingUI::SetShown(false);
        // At start the player has to pick: the selection cannot be closed without a season.
        if (menu_) menu_->ShowSeasons(false);
        else platform::Log::Error("AppServices: no menu to show the seasons on");
    }));
}

void AppServices::PickSeason(const std::shared_ptr<Drama>& drama, const std::string& episodeId,
                             Done<std::shared_ptr<SaveData>> onFinished) {
    LoadingUI::SetBusy(true);
    // The save of the season left behind goes to the server first.
    UploadSave(Guard([this, drama, episodeId, onFinished] {
                   LoadingUI::SetBusy(false);
                   if (menu_) menu_->ExitMenu();
                   // The old chapter is cleared before the other season's save replaces the one in
                   // the store. There may be no engine yet when the season is picked at start.
                   if (Engine::instance()) Engine::Reset();
                   SelectEpisode(drama, episodeId, onFinished);
               }),
               true);
}

void AppServices::LoadSaveData(const std::shared_ptr<Drama>& drama, Done<std::shared_ptr<SaveData>> onFinished) {
    // A null drama, an empty list or a null first episode all lead to an empty id in the request
    // instead of a crash.
    std::string first = drama && !drama->episodes.empty() && drama->episodes.front() ? drama->episodes.front()->id
                                                                                     : std::string();
    progress_->LoadGameProgress(
        first,
        Guard([this, onFinished](std::shared_ptr<SaveData> save) {
            // LoadSaveStore must have run before, as the store is used here without a check. The
            // caller then gets the store's own save, the one later changes are made to.
            saveStore_->SetData(std::move(save));
            onFinished(saveStore_->Get());
        }),
        Guard([this, drama, onFinished](const std::string& message) {
            ShowNetworkError(message, Guard([this, drama, onFinished] { LoadSaveData(drama, onFinished); }));
        }));
}

void AppServices::SelectEpisode(const std::shared_ptr<Drama>& drama, const std::string& episodeId,
                                Done<std::shared_ptr<SaveData>> onFinished) {
    LoadingUI::SetShown(true);
    progress_->LoadGameProgress(
        episodeId,
        Guard([this, drama, onFinished](std::shared_ptr<SaveData> save) {
            saveStore_->SetData(std::move(save));
            // A changed count (a season was published) shows the choice again next time.
            int32_t count = drama ? static_cast<int32_t>(drama->episodes.size()) : 0;
            // The count is recorded only after the progress has loaded, so a failed request leaves
            // the stored value as it was. Preferences are written only on a change.
            if (platform::Preferences::GetInt(kEpisodeCountKey, -1) != count) {
                platform::Preferences::SetInt(kEpisodeCountKey, count);
                platform::Preferences::Save();
            }
            onFinished(saveStore_->Get());
        }),
        Guard([this, drama, episodeId, onFinished](const std::string& message) {
            ShowNetworkError(message,
                             Guard([this, drama, episodeId, onFinished] { SelectEpisode(drama, episodeId, onFinished); }));
        }));
}

// ---- The chapter's downloads --------------------------------------------------------------------------------------

void AppServices::LoadResources(const std::shared_ptr<WebResourceProvider>& provider,
                                const std::shared_ptr<Drama::Chapter>& chapter, Action onFinished) {
    LoadingUI::SetShown(true);
    if (!provider) {
        ShowNetworkError("resource download error", Guard([this, provider, chapter, onFinished] {
                             LoadResources(provider, chapter, onFinished);
                         }));
        return;
    }
    double startTime = platform::Time::realtimeSinceStartup();
    auto downloadedCount = std::make_shared<int32_t>(0);
    // Each attempt calls LoadResources afresh, with a new start time and a counter back at 0, so
    // the analytics report covers just the attempt that succeeded.
    auto retry = Guard([this, provider, chapter, onFinished] { LoadResources(provider, chapter, onFinished); });
    static const std::vector<std::string> kNone;
    provider->Download(
        chapter ? chapter->assets : kNone,
        Guard([this, startTime, downloadedCount, retry, onFinished](int32_t downloaded, int32_t total, bool outOfSpace,
                                                                    bool finished) {
            // An empty download has no progress to show, and the division below would be by zero.
            // It still has to finish the step, or the chapter would never start.
            if (total <= 0) {
                if (finished) onFinished();
                return;
            }
            ++*downloadedCount;
            LoadingUI::SetDataSize(downloaded, total);
            LoadingUI::SetProgress(static_cast<float>(downloaded) / static_cast<float>(total));
            if (!finished) return;
            // Finished does not mean complete: 7 of 10 files at the end is a failure. Lack of
            // space gets its own popup, other causes the network error, and both offer the same
            // retry.
            if (downloaded != total) {
                if (outOfSpace)
                    LoadingUI::ShowPopup(std::nullopt, I18N::GetText(I18N("NOT_ENOUGH_AVAILABLE_SPACE")), retry);
                else
                    ShowNetworkError("resource download error", retry);
                return;
            }
            if (analytics_) {
                // The clock gives seconds, so 1.2345 s becomes 1234.5 ms and is reported as 1234.
                double ms = (platform::Time::realtimeSinceStartup() - startTime) * 1000.0;
                analytics_->reportAssetDownload(*downloadedCount, ToInt32Saturated(std::floor(ms)));
            }
            onFinished();
        }),
        0);
}

}  // namespace player
