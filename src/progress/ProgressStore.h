#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/DramaData.h"
#include "data/I18NData.h"
#include "data/SaveData.h"
#include "net/AnalyticsWriter.h"
#include "net/ApiService.h"
#include "platform/services/Random.h"
#include "progress/ProgressTypes.h"
#include "storage/resources/ResourceProvider.h"

namespace player {

// Lets the API service carry the analytics writer's pending batch on its requests.
class AnalyticsSourceAdapter final : public AnalyticsSource {
public:
    explicit AnalyticsSourceAdapter(std::shared_ptr<AnalyticsWriter> writer) : writer_(std::move(writer)) {}
    bool HasPending() override { return writer_->hasData(); }
    std::string TakePending() override { return writer_->getJson(); }
    void Acknowledge(const std::optional<std::vector<std::string>>& ids) override { writer_->Remove(ids); }
    void Disable() override { writer_->disable(); }

private:
    std::shared_ptr<AnalyticsWriter> writer_;
};

// The client-side keeper of one player's progress in one drama. It holds the drama data (the content, its
// asset map and the choice metrics), the server's description of the episodes, the player's language and
// the lists the login brings, and talks to the story server through one ApiService: login, the progress
// slot, chapter moves, texts and the small economy (bonuses, refills, exchange, in-story products).
//
// Every operation with a server step takes a success and a failure callback and calls exactly one of them,
// once: at once when it fails before sending, otherwise from a later frame. Main thread only. Made with
// std::make_shared: open calls keep the store alive. Several calls may be in flight; the save counter is
// raised when each save record is built, not when the server answers.
class ProgressStore : public std::enable_shared_from_this<ProgressStore> {
public:
    using Failure = std::function<void(const std::string& message)>;
    template <class... T>
    using Done = std::function<void(T...)>;
    using StatusPtr = std::optional<PlayerStatus>;
    using TextMap = OrderedMap<std::string, std::string>;

    static constexpr const char* langFile = "lang.dat";
    static constexpr const char* kDramaFile = "drama.dat";
    static constexpr const char* kConstantsFile = "const.dat";
    static constexpr int32_t kSaveSlot = 1;

    // A provider over downloadable files, for the manifest, the drama file and legacy command maps. The
    // default makes a web resource provider that downloads (checked against each file's MD5) without a cache.
    using ProviderFactory = std::function<std::shared_ptr<ResourceProvider>(const std::vector<ResourceEntry>& entries)>;
    static ProviderFactory providerFactory;
    static ProviderFactory DefaultProviderFactory();

    // Packages of other apps for which no choice metrics are collected (a build setting).
    static std::vector<std::string> packagesWithoutMetrics;

    // The maker's pages for the settings screen, per audience, and the store's host (build settings);
    // empty texts leave their buttons hidden.
    struct SocialPages {
        std::string facebookUrl, facebookPageNumber, instagramUrl, instagramAccount, twitterUrl, twitterAccount;
    };
    struct SocialSettings {
        SocialPages general, male, bl;
        std::string vkUrl;
        std::string storeHost;  // e.g. "https://store.example"; empty: no store link
    };
    static SocialSettings socialSettings;
    static void ResetSettings();  // the defaults of the statics above: the build settings
    static SocialSettings BuildSocialSettings();
    static std::vector<std::string> BuildPackagesWithoutMetrics();

    struct ChapterBonus {
        int32_t tickets = 0;
        int32_t rubies = 0;
    };
    using MaintenanceHandler = ApiService::MaintenanceHandler;

    // The store's state; set by Login, LoadGameProgress and the list operations.
    struct State {
        std::optional<std::string> language;
        std::string packageName;
        int32_t dramaId = -1;
        int32_t audience = 0;  // 2: a male player character
        ApiList<EpisodeInfo> episodes;
        ApiList<ExchangeOffer> exchanges;
        ApiList<ShopProductData> shopProducts;
        ApiList<DramaBanner> banners;
        std::optional<std::vector<ResourceEntry>> resources;
        LocalProductList localProducts;
        std::optional<TextMap> constants;
        ApiList<LanguageEntry> languages;
        std::shared_ptr<I18NData> translations;
        std::optional<std::string> userId;
        int32_t saveCounter = 0;
        std::shared_ptr<DramaData> dramaData;
    };

    // With the build settings' server and the device's app version.
    ProgressStore(std::string packageName, std::string userId, std::string password,
                  std::shared_ptr<AnalyticsWriter> analytics);
    // With a given server (another deployment, tests).
    ProgressStore(std::string packageName, ServerSettings server, std::string appVersion,
                  std::shared_ptr<AnalyticsWriter> analytics);

    State& state() { return state_; }
    const State& state() const { return state_; }
    ApiService& api() { return *api_; }

    // ---- Positions
    std::pair<int32_t, int32_t> FindChapterIndex(const std::string& chapterId) const;    // (-1, -1): not found
    std::pair<int32_t, int32_t> FindChapterNumbers(const std::string& chapterId) const;  // (0, 0): not found
    int32_t GetServerEpisodeId(const std::string& chapterId) const;                      // 0: not known
    ProgressPoint MakeSaveRecord(const SaveData& data);  // raises the save counter
    void ApplyMetricsContext(const std::shared_ptr<SaveData>& save);
    static std::string ConvertedScriptRemapPath(const std::string& chapterPath) { return chapterPath + ".remap"; }

    // The progress data text: the save's members in declaration order, absent values as null.
    static std::string ProgressDataText(const SaveData& data);
    static std::shared_ptr<SaveData> ReadProgressData(std::string_view text);  // null when unreadable

    // ---- Saved progress
    void SaveGameProgress(std::shared_ptr<SaveData> data, Done<std::shared_ptr<SaveData>> onFinished, Failure onFailure);
    void LoadGameProgress(const std::string& episodeId, Done<std::shared_ptr<SaveData>> onFinished, Failure onFailure);
    // Never fails: a record, or none (the episode then starts afresh).
    void ConvertSaveData(std::shared_ptr<SavedProgress> slot, std::string nickname,
                         Done<std::shared_ptr<SaveData>> onResult);

    // ---- Chapter moves
    void ResetGameProgress(std::shared_ptr<SaveData> data, Done<std::shared_ptr<SaveData>> onFinished, Failure onFailure);
    void EndChapter(std::shared_ptr<SaveData> data, Done<ChapterBonus, StatusPtr> onFinished, Failure onFailure);
    void NextChapter(std::shared_ptr<SaveData> data, Done<std::shared_ptr<SaveData>, StatusPtr> onFinished,
                     Failure onFailure);
    void JumpToChapter(const std::string& target, std::shared_ptr<SaveData> data,
                       Done<std::shared_ptr<SaveData>, StatusPtr> onFinished, Failure onFailure);
    // A failure on the story's very first chapter becomes a reset, reported with no status.
    void RestartChapter(std::shared_ptr<SaveData> data, Done<std::shared_ptr<SaveData>, StatusPtr> onFinished,
                        Failure onFailure);

    // ---- Login and the economy
    void Login(std::optional<std::string> accountId, std::string packageName, std::optional<std::string> referrer,
               Done<std::shared_ptr<Drama>, ServerConstants, LoginData, StatusPtr> onFinished, Failure onFailure);
    StatusPtr ConvertUserStatus(const std::shared_ptr<UserStatus>& status) const;
    void GetUserStatus(Done<StatusPtr> onFinished, Failure onFailure);
    void RequestTicketRefill(Done<bool, StatusPtr> onFinished, Failure onFailure);
    void RequestVideoBonus(Done<bool, StatusPtr> onFinished, Failure onFailure);
    void RequestMinigameStart(Done<MinigameStart, StatusPtr> onFinished, Failure onFailure);
    void RequestMinigameAdBonus(Done<StatusPtr> onFinished, Failure onFailure);
    void RequestAIChat(const std::string& conversationId, const std::string& commandId, const std::string& profileId,
                       ChatMessageType type, int32_t affection, const std::string& message, Done<ChatReply> onFinished,
                       Failure onFailure);
    void RequestExchange(const std::string& exchangeId, Done<StatusPtr> onFinished, Failure onFailure);
    // A completed store purchase: its receipt with the store's currency and price goes to the server, whose
    // store transaction ids and the new status reach `onFinished`; the same ids are then acknowledged to
    // the server. The product id stays here: the call carries none.
    void RequestPurchase(const std::string& productId, const std::string& receipt, const std::string& currencyCode,
                         const Decimal& price, Done<std::vector<std::string>, StatusPtr> onFinished, Failure onFailure);
    void RequestLocalPurchase(const ProtectedValue<std::string>& key, int32_t count,
                              Done<LocalProductViews, StatusPtr> onFinished, Failure onFailure);
    void GetLocalProducts(Done<LocalProductViews> onFinished, Failure onFailure);
    static LocalProductList ConvertLocalProducts(const ApiList<LocalProduct>& products);
    static LocalProductViews ConvertLocalProducts(const LocalProductList& entries);
    static std::optional<std::string> PrizeSymbol(int32_t prize, platform::Random& random);
    void OnMaintenance(MaintenanceHandler handler);
    void OnUpdateRequired(std::function<void()> handler);

    // ---- Languages, texts and lists
    void DownloadLanguageList(Done<std::vector<std::string>> onFinished, Failure onFailure);
    void SetLanguage(const std::optional<std::string>& title, Done<> onFinished, Failure onFailure);
    void DownloadI18N(Done<TextMap> onFinished, Failure onFailure);
    std::optional<TextMap> GetTranslations();
    void DownloadResourcesList(Done<std::vector<ResourceEntry>> onFinished, Failure onFailure);
    std::optional<std::vector<AdBanner>> GetAdBanners() const;
    std::optional<std::vector<ExchangeItem>> GetShopProducts() const;
    // The login's currency products, in the server's order (none when the login had no list).
    std::optional<std::vector<CurrencyProduct>> GetCurrencyProducts() const;
    SocialUrls GetSocialUrls() const;
    static CurrencyKind ToCurrencyKind(AssetGroup group);
    static BannerPosition ToBannerPosition(const std::string& placement);

private:
    void RequestI18N(int32_t languageId, Done<TextMap> onFinished, Failure onFailure);
    void FinishLoad(std::shared_ptr<SaveData> save, const std::string& episodeId, const std::string& chapterId,
                    const std::optional<std::string>& nickname, const std::shared_ptr<GameProgressResponse>& response,
                    const Done<std::shared_ptr<SaveData>>& onFinished);
    void FetchDramaData(const std::shared_ptr<ManifestEntry>& manifest, const std::shared_ptr<DramaInfo>& drama,
                        std::function<void()> onFinished, Failure onFailure);
    void LegacyCommand(std::shared_ptr<SaveData> record, int32_t commandIndex, std::string chapterPath,
                       Done<std::shared_ptr<SaveData>> onResult);
    const LanguageEntry* FindLanguage(const std::string& title) const;
    const Drama* Content() const;  // null when the drama data, its content or its episodes are missing

    State state_;
    std::shared_ptr<AnalyticsWriter> analytics_;
    std::shared_ptr<ApiService> api_;
};

}  // namespace player
