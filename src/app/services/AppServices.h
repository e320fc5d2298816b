#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/services/Lifetime.h"
#include "data/Drama.h"
#include "engine/LifecycleHook.h"
#include "net/ApiService.h"
#include "progress/LocalUserSettings.h"
#include "progress/ProgressStore.h"
#include "progress/ProgressTypes.h"
#include "progress/UserIdentity.h"
#include "ui/shop/ShopProduct.h"

namespace player {

class AdsManager;
class AnalyticsWriter;
class BacklogRecorder;
class EngineBridge;
class MainMenuController;
class PlayTimeServices;
class ResourceSet;
struct SaveData;
class SaveDataStore;
class ShopPurchases;
class WebResourceProvider;

// The app controller: owns the app's services and takes the app from a cold start to a playing story
// (settings, texts and language, login, menu, shop offers, the web provider, the local save, seasons,
// chapter downloads, play). StartSequence runs the steps in order as a ColdStart; a failing step shows its
// dialog and its OK repeats only that step. Afterwards it uploads the save when the app is paused and
// keeps the ticket countdown and reminders, through its PlayTimeServices. Main thread only; one instance
// per process.
//
// The object and its shared dialogs are AppServices.cpp; the steps live in three files: login, provider,
// saves, seasons and downloads (AppServicesLoad.cpp), texts, menu and shop (AppServicesUI.cpp), and play
// (AppServicesPlay.cpp); the shop's store purchases are ShopPurchases'.
class AppServices {
public:
    template <class... T>
    using Done = std::function<void(T...)>;
    using Action = std::function<void()>;
    using StatusPtr = ProgressStore::StatusPtr;

    // Where the app finds its server; set before the instance is made (the command line, tests). None:
    // the build settings' server. Empty user name and password are filled in from the device's identity;
    // the package name, when set, is the application identifier.
    static std::optional<ServerSettings> server;
    // The build's identifiers (its settings; tests change them and ResetBuildSettings restores them):
    // the application identifier (the app's package name) when `server` names none; the identifier of the
    // builds whose player name is fixed; and the maker's own package segment, which enables the social
    // links and cross-promotion banners. An empty value switches its feature off.
    static std::string defaultApplicationId;
    static std::string fixedNameIdentifier;
    static std::string makerPackageSegment;
    static void ResetBuildSettings();

    // Sequence: the start sequence runs from the constructor, as at a cold start. Manually: only the
    // services are made; the caller runs StartSequence or single steps itself (tests of the steps, which
    // point `server` at a story server first).
    enum class Start { Sequence, Manually };

    // Constructs the services in their order and, unless told otherwise, runs the start sequence.
    explicit AppServices(Start start = Start::Sequence);
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // ---- The object and the sequence
    void StartSequence();
    void ShowNetworkError(const std::string& message, Action retry);
    void ServerNotAvailable(std::optional<std::string> title, const std::string& message, Action action);
    // Tells the player that a link could not be opened, with its address.
    void ShowLinkNotOpened(const std::string& url);
    static std::shared_ptr<Drama::Chapter> FindChapter(const Drama* drama, const std::optional<std::string>& episodeId,
                                                       const std::optional<std::string>& chapterId);
    static int64_t UnixNow();
    void TickSaveStore();

    // ---- Login, provider, local save, seasons, downloads
    void Login(const std::string& packageName,
               Done<std::shared_ptr<Drama>, ServerConstants, LoginData, StatusPtr> onFinished);
    void SetupResourcesProvider(const std::string& package, Done<std::shared_ptr<WebResourceProvider>> onFinished);
    void LoadSaveStore(const std::string& userId, const std::optional<std::string>& language);
    void SetupSeasons(const std::shared_ptr<Drama>& drama, Done<std::shared_ptr<SaveData>> onFinished);
    void LoadResources(const std::shared_ptr<WebResourceProvider>& provider,
                       const std::shared_ptr<Drama::Chapter>& chapter, Action onFinished);

    // ---- Texts and language, the menu, shop offers
    void Localize(const std::string& packageName, const std::shared_ptr<LocalUserSettings>& settings,
                  Done<std::vector<std::string>> onFinished);
    void InitUI(const LoginData& loginData, const StatusPtr& status, const ServerConstants& constants,
                const std::shared_ptr<LocalUserSettings>& settings, const std::vector<std::string>& languages,
                Action onFinished);
    void SetupShopOffers(Action onFinished);
    static std::string ConvertCurrency(CurrencyKind kind);
    // The English texts of every key the app asks for (AppServicesTexts.cpp), in use until the first
    // download of texts.
    static OrderedMap<std::string, std::string> BuiltInTexts();

    // ---- Play
    void Play(const std::shared_ptr<WebResourceProvider>& provider, const std::shared_ptr<Drama>& drama,
              const std::optional<std::string>& language);

    // ---- While it plays: pause and resume, upload, refill, reminders (PlayTimeServices)
    void UploadSave(Action finished, bool showNetworkErrors);
    void ProcessApplicationPause(bool paused);
    void ApplyStatus(const StatusPtr& status, Action done);
    void UpdateRefillTimers(const PlayerStatus& status);
    void ScheduleTicketRefillNotice(int64_t seconds);
    void ScheduleWeekReminder();

    // ---- For the command line and tests
    const LifecycleHook& hook() const { return *hook_; }
    ProgressStore& progress() { return *progress_; }
    SaveDataStore* saveStore() { return saveStore_.get(); }
    EngineBridge& bridge() { return *bridge_; }
    MainMenuController* menu() { return menu_.get(); }
    bool hasPlayed() const { return hasPlayed_; }
    bool signedIn() const { return signedIn_; }  // a login to the server has succeeded
    bool uploadAllowed() const { return uploadAllowed_; }
    int framesSeen() const { return frames_; }
    const std::string& applicationId() const { return applicationId_; }
    AnalyticsWriter* analytics() { return analytics_.get(); }
    AdsManager* ads() { return ads_.get(); }
    const UserIdentity& identity() const { return *identity_; }
    // Callbacks of the services' own steps run only while the services live.
    const Lifetime& lifetime() const { return lifetime_; }
    // The folders of a drama's downloads: persistent data / "data" / package, and the older cache
    // folder whose files are moved there (temporary cache / "app/assets/" / package), the package as one
    // safe path component.
    static std::string LocalCachePath(const std::string& package);
    static std::string LegacyLocalPath(const std::string& package);

    static constexpr const char* kEpisodeCountKey = "ep_count";

private:
    // A callback that runs only while this object lives (server answers and downloads may come later).
    template <class F>
    auto Guard(F f) {
        return lifetime_.Guard(std::move(f));
    }
    void ShowUnavailableDialog(std::optional<std::string> title, std::string message, Action action);
    void LoadSaveData(const std::shared_ptr<Drama>& drama, Done<std::shared_ptr<SaveData>> onFinished);
    void SelectEpisode(const std::shared_ptr<Drama>& drama, const std::string& episodeId,
                       Done<std::shared_ptr<SaveData>> onFinished);
    void PickSeason(const std::shared_ptr<Drama>& drama, const std::string& episodeId,
                    Done<std::shared_ptr<SaveData>> onFinished);
    static void MoveLegacyFiles(const std::string& legacyFolder, const std::string& localCache);
    static std::optional<std::string> UsableCacheFolder(const std::string& package);

    std::string applicationId_;
    Lifetime lifetime_;
    std::shared_ptr<ResourceSet> thumbnails_;  // the season list's pictures, kept while it shows them

    bool showAdBetweenChapters_ = false;  // nothing sets it
    bool signedIn_ = false;
    std::unique_ptr<UserIdentity> identity_;
    std::shared_ptr<EngineBridge> bridge_;
    std::shared_ptr<MainMenuController> menu_;
    std::shared_ptr<ProgressStore> progress_;
    std::shared_ptr<AnalyticsWriter> analytics_;
    std::shared_ptr<AdsManager> ads_;
    std::shared_ptr<SaveDataStore> saveStore_;
    bool hasPlayed_ = false;
    bool uploadAllowed_ = false;
    std::unique_ptr<PlayTimeServices> playTime_;
    std::unique_ptr<LifecycleHook> hook_;
    int frames_ = 0;

    // ---- Members of the texts, menu and shop steps (AppServicesUI.cpp)
    struct LocalizeRun;
    struct MenuSession;
    void InstallTextsAndHandlers(const std::string& packageName, const std::shared_ptr<LocalUserSettings>& settings);
    void DownloadLanguages(const std::shared_ptr<LocalizeRun>& run);
    void ChooseLanguage(const std::shared_ptr<LocalizeRun>& run, const std::string& language);
    void ShowLanguageSelect(const std::shared_ptr<LocalizeRun>& run);
    void DownloadTexts(const std::shared_ptr<LocalizeRun>& run);
    void ShowMaintenance(int32_t till, const std::optional<std::string>& link, const std::optional<std::string>& linkRu,
                         const std::shared_ptr<LocalUserSettings>& settings);
    void SetupMenuActions(const std::shared_ptr<MenuSession>& session);
    void OfferVideoBonus(int32_t points);
    void SetupMinigame(const std::shared_ptr<MenuSession>& session);
    void StartAvailableTimer(const std::shared_ptr<MenuSession>& session, int64_t availableAt);
    void ShowAnnouncements(const LoginData& loginData, Action onFinished);
    void AddExchangeOffers(std::vector<ShopProduct>& items);
    void Exchange(const ExchangeItem& offer);
    std::shared_ptr<MenuSession> menuSession_;
    std::shared_ptr<ShopPurchases> purchases_;

    // ---- Members of the play step (AppServicesPlay.cpp)
    void OnChapterSet(const std::shared_ptr<WebResourceProvider>& provider, const std::shared_ptr<Drama>& drama,
                      const std::optional<std::string>& language);
    void LoadGame();
    void UpdatePlayerName(const std::string& name);
    void SetupNickname(const std::shared_ptr<Drama>& drama, Action onFinished);
    void OnNameChosen(const std::string& name, const std::shared_ptr<Drama>& drama, const std::shared_ptr<Action>& pending);
    std::shared_ptr<BacklogRecorder> backlog_;  // the episode's history, registered with the engine by Play
    uint64_t plays_ = 0;                        // loads of an earlier Play that finish late are dropped

public:
    // An episode's backlog file: the language's folder and "backlog" for the drama's first episode,
    // "backlog<position>" (from 1; 0 for an episode the drama lacks) for the others. The folder is the
    // language as it stands, unless local storage cannot hold that name (then the save's folder for it).
    static std::string BacklogFileName(const Drama& drama, const std::string& language, const std::string& episodeId);
};

}  // namespace player
