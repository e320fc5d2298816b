#include "net/api/ApiOperations.h"

namespace player {

// ---- The vocabularies -----------------------------------------------------------------------------------

const std::vector<ApiHeader>& ApiVocabulary::Headers() {
    static const std::vector<ApiHeader> headers = {
        {"X-appVersion", ApiHeaderKind::Required, ""}, {"X-osType", ApiHeaderKind::Value, "2"},
        {"X-versionCheck", ApiHeaderKind::Flag, "1"},  {"X-countryCode", ApiHeaderKind::Required, ""},
        {"X-deviceName", ApiHeaderKind::Required, ""}, {"X-referrer", ApiHeaderKind::Optional, ""},
        {"X-appType", ApiHeaderKind::Value, ""},       {"X-packagename", ApiHeaderKind::Required, ""},
        {"X-ignoreError", ApiHeaderKind::Flag, "1"},   {"X-report", ApiHeaderKind::Flag, "1"},
        {"X-adid", ApiHeaderKind::Listed, ""},         {"X-analytics", ApiHeaderKind::Listed, ""},
    };
    return headers;
}

const ApiHeader* ApiVocabulary::FindHeader(std::string_view name) {
    for (const ApiHeader& h : Headers())
        if (h.name == name) return &h;
    return nullptr;
}

const std::vector<ApiVocabulary::Code>& ApiVocabulary::Codes() {
    static const std::vector<Code> codes = {
        {"010001", "01"},  {"010003", "01"},  {"010004", "01"},  {"010005", "01"},  {"010006", "01"},
        {"010007", "01"},  {"010008", "01"},  {"011002", "011"}, {"011003", "011"}, {"011004", "011"},
        {"011005", "011"}, {"011006", "011"}, {"012001", "012"}, {"012002", "012"}, {"012003", "012"},
        {"012004", "012"}, {"013001", "013"}, {"013002", "013"}, {"013003", "013"}, {"020001", "02"},
        {"020002", "02"},  {"020004", "02"},  {"020005", "02"},  {"020007", "02"},  {"040002", "04"},
        {"050001", "05"},  {"050004", "05"},  {"050005", "05"},  {"050006", "05"},  {"050007", "05"},
        {"050008", "05"},  {"050009", "05"},  {"050011", "05"},  {"050014", "05"},  {"050015", "05"},
        {"050017", "05"},  {"050018", "05"},  {"050019", "05"},  {"060001", "06"},  {"060002", "06"},
        {"060003", "06"},  {"060004", "06"},  {"060005", "06"},  {"060006", "06"},  {"060008", "06"},
        {"070001", "07"},  {"070002", "07"},  {"080001", "08"},  {"080002", "08"},  {"090001", "09"},
    };
    return codes;
}

const ApiVocabulary::Code* ApiVocabulary::FindCode(std::string_view code) {
    for (const Code& c : Codes())
        if (c.code == code) return &c;
    return nullptr;
}

// ---- The rows -------------------------------------------------------------------------------------------

namespace {

using Headers = std::vector<std::string_view>;

const Headers kPlain = {"X-adid", "X-analytics"};
// "X-appVersion", "X-osType", "X-versionCheck": the version-checked calls.
const Headers kVersioned = {"X-appVersion", "X-osType", "X-versionCheck", "X-adid", "X-analytics"};

template <class Params>
ApiHeaderArgs NoHeaderArgs(const Params&) {
    return {};
}

template <class Request, class Params>
std::shared_ptr<Request> AsConstructed(const Params&) {
    return std::make_shared<Request>();
}

std::shared_ptr<LoginRequest> BuildLogin(const LoginParams& p) {
    auto r = std::make_shared<LoginRequest>();
    r->SetAccountId(p.account_id);
    r->SetPackageName(p.package_name);
    r->SetConstantsVersion(p.constants_version);
    r->SetAppType(p.app_type);
    return r;
}

ApiHeaderArgs LoginHeaderArgs(const LoginParams& p) {
    return {p.referrer, p.package_name, p.device_name, p.country_code};
}

std::shared_ptr<AppUrlRequest> BuildAppUrl(const AppUrlParams& p) {
    auto r = std::make_shared<AppUrlRequest>();
    r->SetPackageName(p.package_name);
    return r;
}

std::shared_ptr<StoryReportRequest> BuildStoryReport(const StoryReportParams& p) {
    auto r = std::make_shared<StoryReportRequest>();
    r->SetDramaId(p.drama_id);
    r->SetEpisodeId(p.episode_id);
    r->SetChapterId(p.chapter_id);
    r->SetDesc(p.desc);
    r->AddValues(p.values);
    return r;
}

std::shared_ptr<RequestErrorReportRequest> BuildErrorReport(const ErrorReportParams& p) {
    auto r = std::make_shared<RequestErrorReportRequest>();
    r->SetRequest(p.request);
    r->SetResponse(p.response);
    return r;
}

std::shared_ptr<ConditionReportRequest> BuildConditionReport(const ConditionReportParams& p) {
    auto r = std::make_shared<ConditionReportRequest>();
    r->SetCondition(p.condition);
    r->SetType(p.type);
    r->SetTrace(p.trace);
    return r;
}

std::shared_ptr<SaveProgressRequest> BuildSaveProgress(const SaveProgressParams& p) {
    auto r = std::make_shared<SaveProgressRequest>();
    r->SetDramaId(p.progress.drama_id);
    r->SetEpisodeId(p.progress.episode_id);
    r->SetChapterId(p.progress.chapter_id);
    r->SetStoryId(p.progress.story_id);
    r->SetCommandId(p.progress.command_id);
    r->SetSaveSlot(p.progress.save_slot);
    r->SetData(p.progress.data);
    r->SetNickname(p.nickname);
    r->SetSystemVolume(p.system_volume);
    r->SetAppVolume(p.app_volume);
    return r;
}

std::shared_ptr<AssetRequest> BuildAsset(const AssetParams& p) {
    auto r = std::make_shared<AssetRequest>();
    r->SetAssetId(p.asset_id);
    r->SetAssetNum(p.asset_num);
    return r;
}

std::shared_ptr<DramaInfoRequest> BuildDramaInfo(const DramaParams& p) {
    auto r = std::make_shared<DramaInfoRequest>();
    r->SetDramaId(p.drama_id);
    return r;
}

std::shared_ptr<ResourcesListRequest> BuildResourceList(const ResourceListParams& p) {
    auto r = std::make_shared<ResourcesListRequest>();
    r->SetDramaId(p.drama_id);
    r->SetPackageName(p.package_name);
    r->SetHashList(p.hash_list);
    return r;
}

std::shared_ptr<DramaKeywordRequest> BuildDramaKeyword(const DramaKeywordParams& p) {
    auto r = std::make_shared<DramaKeywordRequest>();
    RequiredCommand(r->query, "DramaKeywordRequest", "query").keyword = p.keyword;
    return r;
}

std::shared_ptr<ManifestListRequest> BuildManifestList(const ManifestListParams& p) {
    auto r = std::make_shared<ManifestListRequest>();
    r->SetDramaId(p.drama_id);
    r->SetSerial(p.serial);
    return r;
}

// The chapter calls fill their requests alike: drama, episode, chapter, then the save slot.
template <class Request>
std::shared_ptr<Request> BuildChapter(const ChapterParams& p) {
    auto r = std::make_shared<Request>();
    r->SetDramaId(p.drama_id);
    r->SetEpisodeId(p.episode_id);
    r->SetChapterId(p.chapter_id);
    r->SetSaveSlot(p.save_slot);
    return r;
}

std::shared_ptr<EndChapterRequest> BuildEndChapter(const ProgressPoint& p) {
    auto r = std::make_shared<EndChapterRequest>();
    r->SetDramaId(p.drama_id);
    r->SetEpisodeId(p.episode_id);
    r->SetChapterId(p.chapter_id);
    r->SetStoryId(p.story_id);
    r->SetCommandId(p.command_id);
    r->SetSaveSlot(p.save_slot);
    r->SetData(p.data);
    return r;
}

std::shared_ptr<ProgressResetRequest> BuildProgressReset(const ProgressResetParams& p) {
    auto r = std::make_shared<ProgressResetRequest>();
    r->SetDramaId(p.drama_id);
    r->SetEpisodeId(p.episode_id);
    r->SetSaveSlot(p.save_slot);
    return r;
}

std::shared_ptr<SetLanguageRequest> BuildSetLanguage(const LanguageParams& p) {
    auto r = std::make_shared<SetLanguageRequest>();
    r->SetLanguageId(p.language_id);
    return r;
}

std::shared_ptr<ShopProductRequest> BuildShopProduct(const ShopProductParams& p) {
    auto r = std::make_shared<ShopProductRequest>();
    r->SetShopProductId(p.shop_product_id);
    return r;
}

std::shared_ptr<ExchangeRequest> BuildExchange(const ExchangeParams& p) {
    auto r = std::make_shared<ExchangeRequest>();
    r->SetOffer(p.asset_id, p.asset_num, p.exchange_asset_group_id, p.exchange_asset_num);
    return r;
}

template <class Request>
std::shared_ptr<Request> BuildReceipt(const ReceiptParams& p) {
    auto r = std::make_shared<Request>();
    r->SetReceipt(p.receipt);
    r->SetCurrencyCode(p.currency_code);
    r->SetPrice(p.price);
    return r;
}

std::shared_ptr<PurchaseCompleteRequest> BuildPurchaseComplete(const PurchaseCompleteParams& p) {
    auto r = std::make_shared<PurchaseCompleteRequest>();
    r->SetTransactionIds(p.transaction_ids);
    return r;
}

std::shared_ptr<LanguageListRequest> BuildLanguageList(const LanguageListParams& p) {
    auto r = std::make_shared<LanguageListRequest>();
    r->SetAppTypeId(p.app_type);
    return r;
}

ApiHeaderArgs LanguageListHeaderArgs(const LanguageListParams& p) {
    return {std::nullopt, p.package_name, std::nullopt, std::nullopt};
}

std::shared_ptr<I18NRequest> BuildI18N(const LanguageParams& p) {
    auto r = std::make_shared<I18NRequest>();
    r->SetLanguageId(p.language_id);
    return r;
}

std::shared_ptr<LocalPurchaseRequest> BuildLocalPurchase(const LocalPurchaseParams& p) {
    auto r = std::make_shared<LocalPurchaseRequest>();
    r->SetProductKey(p.product_key);
    r->SetProductNum(p.product_num);
    r->SetDramaId(p.drama_id);
    r->SetEpisodeId(p.episode_id);
    r->SetChapterId(p.chapter_id);
    return r;
}

std::shared_ptr<AIChatRequest> BuildAIChat(const AIChatParams& p) {
    auto r = std::make_shared<AIChatRequest>();
    r->SetDramaId(p.drama_id);
    r->SetConversationId(p.conversation_id);
    r->SetCommandId(p.command_id);
    r->SetProfileId(p.profile_id);
    r->SetType(p.type);
    r->SetAffection(p.affection);
    r->SetMessage(p.message);
    return r;
}

}  // namespace

// Each row is made on first use, after the records it names.
#define PLAYER_API_OPERATION(Function, Params, Request, Response, ...)         \
    const ApiOperation<Params, Request, Response>& ApiOperations::Function() { \
        static const ApiOperation<Params, Request, Response> row{__VA_ARGS__}; \
        return row;                                                            \
    }

PLAYER_API_OPERATION(Login, LoginParams, LoginRequest, LoginResponse, "SendLogin", "AppApi",
                     {"010001", "020001", "010004", "010006", "050001", "013003", "070001", "060001",
                      "060002", "010005", "010007", "010008", "011002"},
                     false,
                     {"X-versionCheck", "X-appVersion", "X-osType", "X-countryCode", "X-deviceName",
                      "X-referrer", "X-appType", "X-packagename", "X-adid", "X-analytics"},
                     BuildLogin, LoginHeaderArgs)
PLAYER_API_OPERATION(AppUrl, AppUrlParams, AppUrlRequest, AppUrlResponse, "SendAppUrl", "010003", {"010003"},
                     false, kPlain, BuildAppUrl, NoHeaderArgs<AppUrlParams>)
PLAYER_API_OPERATION(StoryReport, StoryReportParams, StoryReportRequest, StoryReportResult, "SendStoryReport",
                     "011003", {"011003"}, false, kPlain, BuildStoryReport, NoHeaderArgs<StoryReportParams>)
PLAYER_API_OPERATION(RequestErrorReport, ErrorReportParams, RequestErrorReportRequest,
                     RequestErrorReportResult, "SendRequestErrorReport", "011004", {"011004"}, true,
                     {"X-ignoreError", "X-report", "X-adid", "X-analytics"}, BuildErrorReport,
                     NoHeaderArgs<ErrorReportParams>)
PLAYER_API_OPERATION(ConditionReport, ConditionReportParams, ConditionReportRequest, ConditionReportResponse,
                     "SendConditionReport", "011005", {"011005"}, true,
                     {"X-ignoreError", "X-report", "X-adid", "X-analytics"}, BuildConditionReport,
                     NoHeaderArgs<ConditionReportParams>)
PLAYER_API_OPERATION(SaveProgress, SaveProgressParams, SaveProgressRequest, SaveProgressResult,
                     "SendSaveProgress", "011006/050004/050015", {"050004", "050015", "011006"}, false,
                     {"X-ignoreError", "X-adid", "X-analytics"}, BuildSaveProgress,
                     NoHeaderArgs<SaveProgressParams>)
PLAYER_API_OPERATION(Command012001, NoApiParams, Command012001Request, Command012001Result,
                     "SendCommand012001", "012001", {"012001"}, false, kPlain,
                     (AsConstructed<Command012001Request, NoApiParams>), NoHeaderArgs<NoApiParams>)
PLAYER_API_OPERATION(Call012002, NoApiParams, Call012002Request, Call012002Response, "SendCall012002",
                     "012002", {"012002", "050001"}, false, kPlain,
                     (AsConstructed<Call012002Request, NoApiParams>), NoHeaderArgs<NoApiParams>)
PLAYER_API_OPERATION(Asset, AssetParams, AssetRequest, AssetResult, "SendAsset", "012003",
                     {"012003", "050001"}, false, kPlain, BuildAsset, NoHeaderArgs<AssetParams>)
PLAYER_API_OPERATION(StringList, NoApiParams, StringListRequest, StringListResult, "SendStringList", "012004",
                     {"012004"}, false, {}, (AsConstructed<StringListRequest, NoApiParams>),
                     NoHeaderArgs<NoApiParams>)
PLAYER_API_OPERATION(JackpotStart, NoApiParams, JackpotStartRequest, JackpotStartResponse, "SendJackpotStart",
                     "013001", {"013001", "050001"}, false, kPlain,
                     (AsConstructed<JackpotStartRequest, NoApiParams>), NoHeaderArgs<NoApiParams>)
PLAYER_API_OPERATION(MinigameAdBonus, NoApiParams, MinigameAdBonusRequest, MinigameAdBonusResult,
                     "SendMinigameAdBonus", "013002", {"013002", "050001"}, false, kPlain,
                     (AsConstructed<MinigameAdBonusRequest, NoApiParams>), NoHeaderArgs<NoApiParams>)
PLAYER_API_OPERATION(DramaInfo, DramaParams, DramaInfoRequest, DramaInfoResponse, "SendDramaInfo", "020001",
                     {"020001"}, false, kPlain, BuildDramaInfo, NoHeaderArgs<DramaParams>)
PLAYER_API_OPERATION(ResourceList, ResourceListParams, ResourcesListRequest, ResourcesListResponse,
                     "SendResourceList", "020002", {"020002"}, false,
                     {"X-ignoreError", "X-adid", "X-analytics"}, BuildResourceList,
                     NoHeaderArgs<ResourceListParams>)
PLAYER_API_OPERATION(DramaKeyword, DramaKeywordParams, DramaKeywordRequest, DramaKeywordResponse,
                     "SendDramaKeyword", "020005", {"020005"}, false, kPlain, BuildDramaKeyword,
                     NoHeaderArgs<DramaKeywordParams>)
PLAYER_API_OPERATION(ManifestList, ManifestListParams, ManifestListRequest, ManifestListResult,
                     "SendManifestList", "020007", {"020007"}, false, kPlain, BuildManifestList,
                     NoHeaderArgs<ManifestListParams>)
PLAYER_API_OPERATION(UserStatus, NoApiParams, UserStatusRequest, UserStatusResponse, "SendUserStatus",
                     "050001", {"050001", "011002"}, false, kPlain,
                     (AsConstructed<UserStatusRequest, NoApiParams>), NoHeaderArgs<NoApiParams>)
PLAYER_API_OPERATION(GameProgress, ChapterParams, GameProgressRequest, GameProgressResponse,
                     "SendGameProgress", "050005/050014", {"050008", "050001", "080001", "050005", "050014"},
                     false,
                     {"X-appVersion", "X-osType", "X-referrer", "X-versionCheck", "X-adid", "X-analytics"},
                     BuildChapter<GameProgressRequest>, NoHeaderArgs<ChapterParams>)
PLAYER_API_OPERATION(EndChapter, ProgressPoint, EndChapterRequest, EndChapterResponse, "SendEndChapter",
                     "050005/050017", {"050017", "050004", "050001"}, false, kPlain, BuildEndChapter,
                     NoHeaderArgs<ProgressPoint>)
PLAYER_API_OPERATION(ProgressReset, ProgressResetParams, ProgressResetRequest, ProgressResetResult,
                     "SendProgressReset", "050006", {"050006"}, false, kPlain, BuildProgressReset,
                     NoHeaderArgs<ProgressResetParams>)
PLAYER_API_OPERATION(SetLanguage, LanguageParams, SetLanguageRequest, SetLanguageResponse, "SendSetLanguage",
                     "050007", {"050007", "050001"}, false, {"X-appType", "X-adid", "X-analytics"},
                     BuildSetLanguage, NoHeaderArgs<LanguageParams>)
PLAYER_API_OPERATION(LoadProgress, ChapterParams, OpenChapterRequest, LoadProgressResult, "SendLoadProgress",
                     "050008", {"050008", "050001", "050005", "050014"}, false, kVersioned,
                     BuildChapter<OpenChapterRequest>, NoHeaderArgs<ChapterParams>)
PLAYER_API_OPERATION(RestartChapter, ChapterParams, RestartChapterRequest, RestartChapterResponse,
                     "SendRestartChapter", "SaveApi", {"050009", "050001", "050005", "050014"}, false, kPlain,
                     BuildChapter<RestartChapterRequest>, NoHeaderArgs<ChapterParams>)
PLAYER_API_OPERATION(TicketRefill, NoApiParams, TicketRefillRequest, TicketRefillResponse, "SendTicketRefill",
                     "050011", {"050011", "050001"}, false, kPlain,
                     (AsConstructed<TicketRefillRequest, NoApiParams>), NoHeaderArgs<NoApiParams>)
PLAYER_API_OPERATION(VideoBonus, NoApiParams, VideoBonusRequest, VideoBonusResponse, "SendVideoBonus",
                     "050018", {"050018", "050001"}, false, kPlain,
                     (AsConstructed<VideoBonusRequest, NoApiParams>), NoHeaderArgs<NoApiParams>)
// The jump keeps its family's order: the plain names first, then the version check.
PLAYER_API_OPERATION(JumpToChapter, ChapterParams, JumpToChapterRequest, JumpToChapterResult,
                     "SendJumpToChapter", "050019", {"050019", "050001", "050005", "050014"}, false,
                     {"X-adid", "X-analytics", "X-appVersion", "X-osType", "X-versionCheck"},
                     BuildChapter<JumpToChapterRequest>, NoHeaderArgs<ChapterParams>)
PLAYER_API_OPERATION(ShopCatalog, NoApiParams, ShopCatalogRequest, ShopCatalogResponse, "SendShopCatalog",
                     "060001/060002", {"060001", "060002"}, false, kPlain,
                     (AsConstructed<ShopCatalogRequest, NoApiParams>), NoHeaderArgs<NoApiParams>)
PLAYER_API_OPERATION(ShopProduct, ShopProductParams, ShopProductRequest, ShopProductResult, "SendShopProduct",
                     "060003", {"060003", "050001"}, false, kPlain, BuildShopProduct,
                     NoHeaderArgs<ShopProductParams>)
PLAYER_API_OPERATION(Exchange, ExchangeParams, ExchangeRequest, ExchangeResponse, "SendExchange", "060004",
                     {"060004", "050001"}, false, kPlain, BuildExchange, NoHeaderArgs<ExchangeParams>)
PLAYER_API_OPERATION(StoreReceipt, ReceiptParams, StoreReceiptRequest, StoreReceiptResult, "SendStoreReceipt",
                     "060005", {"060005", "050001"}, false, kVersioned, BuildReceipt<StoreReceiptRequest>,
                     NoHeaderArgs<ReceiptParams>)
PLAYER_API_OPERATION(PurchaseReceipt, ReceiptParams, PurchaseReceiptRequest, PurchaseReceiptResult,
                     "SendPurchaseReceipt", "060006", {"060006", "050001"}, false, kVersioned,
                     BuildReceipt<PurchaseReceiptRequest>, NoHeaderArgs<ReceiptParams>)
PLAYER_API_OPERATION(PurchaseComplete, PurchaseCompleteParams, PurchaseCompleteRequest,
                     PurchaseCompleteResult, "SendPurchaseComplete", "060008", {"060008"}, true, kPlain,
                     BuildPurchaseComplete, NoHeaderArgs<PurchaseCompleteParams>)
PLAYER_API_OPERATION(LanguageList, LanguageListParams, LanguageListRequest, LanguageListResult,
                     "SendLanguageList", "070001", {"070001"}, false,
                     {"X-versionCheck", "X-appType", "X-packagename", "X-adid", "X-analytics"},
                     BuildLanguageList, LanguageListHeaderArgs)
PLAYER_API_OPERATION(I18N, LanguageParams, I18NRequest, I18NResponse, "SendI18N", "070002", {"070002"}, false,
                     kPlain, BuildI18N, NoHeaderArgs<LanguageParams>)
PLAYER_API_OPERATION(LocalPurchase, LocalPurchaseParams, LocalPurchaseRequest, LocalPurchaseResponse,
                     "SendLocalPurchase", "080001/080002", {"080002", "080001", "050001"}, false, kPlain,
                     BuildLocalPurchase, NoHeaderArgs<LocalPurchaseParams>)
PLAYER_API_OPERATION(AIChat, AIChatParams, AIChatRequest, AIChatResult, "SendAIChat", "090001", {"090001"},
                     false, kPlain, BuildAIChat, NoHeaderArgs<AIChatParams>)

#undef PLAYER_API_OPERATION

const std::vector<const ApiOperationRow*>& ApiOperations::All() {
    static const std::vector<const ApiOperationRow*> rows = {
        &Login(),           &AppUrl(),        &StoryReport(),     &RequestErrorReport(),
        &ConditionReport(), &SaveProgress(),  &Command012001(),   &Call012002(),
        &Asset(),           &StringList(),    &JackpotStart(),    &MinigameAdBonus(),
        &DramaInfo(),       &ResourceList(),  &DramaKeyword(),    &ManifestList(),
        &UserStatus(),      &GameProgress(),  &EndChapter(),      &ProgressReset(),
        &SetLanguage(),     &LoadProgress(),  &RestartChapter(),  &TicketRefill(),
        &VideoBonus(),      &JumpToChapter(), &ShopCatalog(),     &ShopProduct(),
        &Exchange(),        &StoreReceipt(),  &PurchaseReceipt(), &PurchaseComplete(),
        &LanguageList(),    &I18N(),          &LocalPurchase(),   &AIChat(),
    };
    return rows;
}

const ApiOperationRow* ApiOperations::Find(std::string_view name) {
    for (const ApiOperationRow* row : All())
        if (row->name == name) return row;
    return nullptr;
}

}  // namespace player
