#pragma once

// The app family: the login bundles thirteen calls, each named by its API code, and the server answers
// with one map keyed by the same codes. The family also holds the records of those answers, the drama
// group call that nothing sends, and the episode entry of the login records.

#include "wire/records/AnalyticsApi.h"
#include "wire/records/DramaInfoApi.h"
#include "wire/records/LanguageListApi.h"
#include "wire/records/ShopProductsApi.h"
#include "wire/records/UserStatusApi.h"

namespace player {

// ---- The calls of the login

struct AccountRequest : Record {
    ApiText apiCode = "010001";
    ApiText accountId;
    PLAYER_RECORD(AccountRequest)
};

// The login's "020001" call, which names the story by the app's package.
struct DramaInfoCall : Record {
    ApiText apiCode = "020001";
    ApiText packageName;
    PLAYER_RECORD(DramaInfoCall)
};

struct DramaListRequest : Record {
    ApiText apiCode = "010004";
    PLAYER_RECORD(DramaListRequest)
};

struct ConstantsRequest : Record {
    ApiText apiCode = "010006";
    ApiText version;  // of the constants the client holds
    PLAYER_RECORD(ConstantsRequest)
};

struct MinigameStatusRequest : Record {
    ApiText apiCode = "013003";
    PLAYER_RECORD(MinigameStatusRequest)
};

struct NoticeRequest : Record {
    ApiText apiCode = "010005";
    ApiText packageName;
    PLAYER_RECORD(NoticeRequest)
};

struct AdBonusRequest : Record {
    ApiText apiCode = "010007";
    PLAYER_RECORD(AdBonusRequest)
};

struct AnnouncementRequest : Record {
    ApiText apiCode = "010008";
    PLAYER_RECORD(AnnouncementRequest)
};

// Registered like the others; no request carries it.
struct DramaGroupRequest : Record {
    ApiText apiCode = "020004";
    PLAYER_RECORD(DramaGroupRequest)
};

struct LoginRequest : Record, AnalyticsCarrier {
    std::shared_ptr<AccountRequest> account = std::make_shared<AccountRequest>();
    std::shared_ptr<DramaInfoCall> dramaInfo = std::make_shared<DramaInfoCall>();
    std::shared_ptr<DramaListRequest> dramaList = std::make_shared<DramaListRequest>();
    std::shared_ptr<ConstantsRequest> constants = std::make_shared<ConstantsRequest>();
    std::shared_ptr<UserStatusQuery> userStatusCall = std::make_shared<UserStatusQuery>();
    std::shared_ptr<MinigameStatusRequest> minigameStatus = std::make_shared<MinigameStatusRequest>();
    std::shared_ptr<LanguageListCommand> languages = std::make_shared<LanguageListCommand>();
    std::shared_ptr<ShopProductsQuery> shopProducts = std::make_shared<ShopProductsQuery>();
    std::shared_ptr<ExchangeListRequest> exchanges = std::make_shared<ExchangeListRequest>();
    std::shared_ptr<NoticeRequest> notice = std::make_shared<NoticeRequest>();
    std::shared_ptr<AdBonusRequest> adBonus = std::make_shared<AdBonusRequest>();
    std::shared_ptr<AnnouncementRequest> announcement = std::make_shared<AnnouncementRequest>();
    std::shared_ptr<AnalyticsUpload> analytics;  // nil unless attached

    void SetAccountId(const std::string& accountId);
    // Into the story call and the notice call alike.
    void SetPackageName(const std::string& packageName);
    void SetConstantsVersion(const std::string& version);
    void SetAppType(int32_t appType);
    void AttachAnalytics(const std::string& json) override;
    PLAYER_RECORD(LoginRequest)
};

// ---- The answers

struct LoginBonus : Record {
    int32_t ticket = 0;
    int32_t ruby = 0;
    PLAYER_RECORD(LoginBonus)
};

struct AccountResponse : Record {
    std::shared_ptr<LoginBonus> bonus;
    bool isNewUser = false;
    PLAYER_RECORD(AccountResponse)
};

// Another story app offered for advertising.
struct DramaBanner : Record {
    ApiText url;
    ApiText image;
    ApiText packageName;
    int32_t weight = 0;                       // share in the random pick for a placement
    ApiTextList at = std::vector<ApiText>{};  // the placements where it may be shown
    PLAYER_RECORD(DramaBanner)
};

struct DramaListResponse : Record {
    ApiList<DramaBanner> dramas;
    PLAYER_RECORD(DramaListResponse)
};

struct DramaGroup : Record {
    ApiText name;
    int32_t type = 0;
    ApiCountMapList bannerList;
    PLAYER_RECORD(DramaGroup)
};

struct DramaGroupResponse : Record {
    ApiList<DramaGroup> dramaGroups;
    ApiList<DramaInfo> dmdList;
    PLAYER_RECORD(DramaGroupResponse)
};

struct NoticeResponse : Record {
    ApiText title;
    ApiText message;
    ApiText actionText;
    ApiText deeplink;
    ApiTextMap referrer;
    PLAYER_RECORD(NoticeResponse)
};

struct Announcement : Record {
    int32_t id = 0;  // names its "once" mark
    ApiText titleKey;
    ApiText textKey;
    ApiText imageUrl;
    ApiText triggerType;  // "once", or shown at every login
    ApiText triggerParam;
    ApiText actionKey;
    ApiText actionParam;
    PLAYER_RECORD(Announcement)
};

struct MinigameStatusResponse : Record {
    ApiText game;
    bool badge = false;
    bool isAvailable = false;
    int32_t availableAt = 0;  // seconds since 1970 UTC
    PLAYER_RECORD(MinigameStatusResponse)
};

// The advert network whose rewarded videos the bonus stands for, where the server names none.
inline constexpr const char* kRewardedVideoNetwork = "rewarded-video";

struct AdBonusResponse : Record {
    int32_t bonus = 0;
    ApiText deeplink = kRewardedVideoNetwork;
    PLAYER_RECORD(AdBonusResponse)
};

// Holds three numbers and carries none of them: written as an empty array, read back as zeros.
struct DramaEpisodeEntry : Record {
    int32_t dramaId = 0;
    int32_t episodeId = 0;
    int32_t chapterId = 0;
    PLAYER_RECORD(DramaEpisodeEntry)
};

struct LoginResponse : AnalyticsAck {
    std::shared_ptr<AccountResponse> loginBonus;
    std::shared_ptr<DramaListResponse> dramaLinks;
    std::shared_ptr<DramaGroupResponse> dramaCatalog;
    std::shared_ptr<DramaInfo> dramaDetails;
    std::shared_ptr<NoticeResponse> notice;
    ApiTextMap constants;
    std::shared_ptr<MinigameStatusResponse> gameAvailability;
    std::shared_ptr<AdBonusResponse> adBonus;
    ApiList<Announcement> popups;
    ApiList<LanguageEntry> languages;
    ApiList<ShopProductData> shopProducts;
    ApiList<ExchangeOffer> exchangeOffers;
    std::shared_ptr<UserStatus> userStatus;
    PLAYER_RECORD(LoginResponse)
};

}  // namespace player
