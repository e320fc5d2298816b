#pragma once

// The catalogue of server operations: one row per operation, holding what the API service needs to send
// it: its facade name, the command codes of its request in order, its request and answer records, whether
// its answer has a body, its family's request header names, whether pending analytics may ride on it, and a
// builder that fills a new request from the operation's typed parameters by the records' setters, in the
// order the calls make them. Rows hold no bytes: encoding stays with the records' declarations.
//
//   const auto& op = ApiOperations::SaveProgress();
//   auto headers = service.FillHeaders(op.headers, op.HeaderArgs(params));
//   service.SendRequest(headers, op.Build(params), ...);   // decodes an op.response record
//
// The header vocabulary and the operation codes with their groups are data here as well; the service's
// FillHeaders reads the vocabulary. Main thread only, like the records; the tables are made on first use.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "wire/records/AIChatApi.h"
#include "wire/records/AppApi.h"
#include "wire/records/AppUrlApi.h"
#include "wire/records/AssetApi.h"
#include "wire/records/Call012002Api.h"
#include "wire/records/Command012001Api.h"
#include "wire/records/ConditionReportApi.h"
#include "wire/records/DramaInfoApi.h"
#include "wire/records/DramaKeywordApi.h"
#include "wire/records/EndChapterApi.h"
#include "wire/records/ExchangeApi.h"
#include "wire/records/GameProgressApi.h"
#include "wire/records/I18NApi.h"
#include "wire/records/JackpotStartApi.h"
#include "wire/records/JumpToChapterApi.h"
#include "wire/records/LanguageListApi.h"
#include "wire/records/LoadProgressApi.h"
#include "wire/records/LocalPurchaseApi.h"
#include "wire/records/ManifestListApi.h"
#include "wire/records/MinigameAdBonusApi.h"
#include "wire/records/ProgressResetApi.h"
#include "wire/records/PurchaseCompleteApi.h"
#include "wire/records/PurchaseReceiptApi.h"
#include "wire/records/RequestErrorReportApi.h"
#include "wire/records/ResourcesListApi.h"
#include "wire/records/SaveApi.h"
#include "wire/records/SaveProgressApi.h"
#include "wire/records/SetLanguageApi.h"
#include "wire/records/ShopProductApi.h"
#include "wire/records/ShopProductsApi.h"
#include "wire/records/StoreReceiptApi.h"
#include "wire/records/StoryReportApi.h"
#include "wire/records/StringListApi.h"
#include "wire/records/TicketRefillApi.h"
#include "wire/records/UserStatusApi.h"
#include "wire/records/VideoBonusApi.h"

namespace player {

// ---- The vocabularies -----------------------------------------------------------------------------------

// How FillHeaders gives a request header its value.
enum class ApiHeaderKind {
    Required,  // from an argument or the service; sent as empty text and logged when it has none
    Value,     // from the service (the os type, the app type)
    Flag,      // always its fixed value
    Optional,  // from an argument; empty text when there is none
    Listed,    // named in header lists but never filled by FillHeaders
};

struct ApiHeader {
    std::string_view name;
    ApiHeaderKind kind;
    std::string_view fixedValue;  // "1" for the flags, "2" for "X-osType"; empty otherwise
};

class ApiVocabulary {
public:
    // Every request header the operations name, with its kind.
    static const std::vector<ApiHeader>& Headers();
    static const ApiHeader* FindHeader(std::string_view name);

    struct Code {
        std::string_view code;   // six digits
        std::string_view group;  // the leading digits that group it: "01", "011", "012", "013", "02", ...
    };
    // Every operation code that travels, in requests or as an answer's key, with its group.
    static const std::vector<Code>& Codes();
    static const Code* FindCode(std::string_view code);
};

// ---- The typed parameters -------------------------------------------------------------------------------

// A place in a story as the saving operations take it.
struct ProgressPoint {
    int32_t drama_id = 0;
    int32_t episode_id = 0;
    int32_t story_id = 0;    // the episode's position in the drama, from 1
    int32_t chapter_id = 0;  // the chapter's position in its episode, from 1
    int32_t command_id = 0;  // the save counter
    int32_t save_slot = 0;
    std::string data;  // the save as JSON text
};

// The arguments FillHeaders takes besides the header names; what an operation has none of stays absent.
struct ApiHeaderArgs {
    ApiText referrer;
    ApiText packageName;
    ApiText deviceName;
    ApiText countryCode;
};

struct NoApiParams {};

struct LoginParams {
    std::string account_id;
    std::string package_name;
    ApiText referrer;
    std::string constants_version = "0";
    ApiText device_name;
    ApiText country_code;
    int32_t app_type = 0;  // the service's
};

// A chapter to open, restart, load or jump to.
struct ChapterParams {
    int32_t drama_id = 0;
    int32_t episode_id = 0;
    int32_t chapter_id = 0;
    int32_t save_slot = 1;
};

struct SaveProgressParams {
    ProgressPoint progress;
    std::string nickname;
    float system_volume = 1.0f;
    float app_volume = 1.0f;
};

struct AppUrlParams {
    ApiText package_name;
};

struct StoryReportParams {
    int32_t drama_id = 0;
    int32_t episode_id = 0;
    int32_t chapter_id = 0;
    ApiText desc;  // refused when absent
    ApiCountMap values;
};

struct ErrorReportParams {
    ApiText request;  // the refused request as JSON text
    ApiText response;
};

struct ConditionReportParams {
    ApiText condition;
    ApiText type;
    ApiText trace;
};

struct AssetParams {
    int32_t asset_id = 0;
    int32_t asset_num = 0;
};

struct DramaParams {
    int32_t drama_id = 0;
};

struct ResourceListParams {
    int32_t drama_id = 0;
    ApiText package_name;
    ApiTextList hash_list;
};

struct DramaKeywordParams {
    ApiText keyword;
};

struct ManifestListParams {
    int32_t drama_id = 0;
    int32_t serial = 0;
};

struct ProgressResetParams {
    int32_t drama_id = 0;
    int32_t episode_id = 0;
    int32_t save_slot = 1;
};

struct LanguageParams {
    int32_t language_id = 0;
};

struct ShopProductParams {
    int32_t shop_product_id = 0;
};

struct ExchangeParams {
    int32_t asset_id = 0;
    int32_t asset_num = 0;
    int32_t exchange_asset_group_id = 0;  // the AssetGroup number the exchange costs
    int32_t exchange_asset_num = 0;
};

// A store purchase. The receipt is a secret: nothing may log it.
struct ReceiptParams {
    ApiText receipt;
    ApiText currency_code;
    Decimal price;
};

struct PurchaseCompleteParams {
    ApiTextList transaction_ids;
};

struct LanguageListParams {
    ApiText package_name;
    int32_t app_type = 0;  // the service's
};

struct LocalPurchaseParams {
    std::string product_key;
    int32_t product_num = 1;
    int32_t drama_id = 0;
    int32_t episode_id = 0;
    int32_t chapter_id = 0;
};

struct AIChatParams {
    int32_t drama_id = 0;
    ApiText conversation_id;
    ApiText command_id;
    ApiText profile_id;
    AIChatType type = AIChatType::Chat;
    int32_t affection = 0;
    ApiText message;
};

// ---- The rows -------------------------------------------------------------------------------------------

// One operation, as data.
struct ApiOperationRow {
    std::string_view name;                // the facade's Send<Operation>
    std::string_view group;               // the codes that name its group of records
    std::vector<std::string_view> codes;  // the commands of its request, in order ("011002" when carried)
    const RecordInfo& request;
    const RecordInfo& response;
    // The answer has no body to decode. The answer record is still declared: which way to take the
    // answer is the sender's choice.
    bool noBody = false;
    std::vector<std::string_view> headers;  // the family's header names, in its order
    bool analyticsCarrier = false;          // the request is an AnalyticsCarrier

    virtual ~ApiOperationRow() = default;

protected:
    ApiOperationRow(std::string_view name, std::string_view group, std::vector<std::string_view> codes,
                    const RecordInfo& request, const RecordInfo& response, bool noBody,
                    std::vector<std::string_view> headers, bool analyticsCarrier)
        : name(name),
          group(group),
          codes(std::move(codes)),
          request(request),
          response(response),
          noBody(noBody),
          headers(std::move(headers)),
          analyticsCarrier(analyticsCarrier) {}
};

// One operation with its types: Build fills a new request from the parameters.
template <class Params, class Request, class Response>
struct ApiOperation final : ApiOperationRow {
    using ParamsType = Params;
    using RequestType = Request;
    using ResponseType = Response;

    std::shared_ptr<Request> (*build)(const Params&);
    ApiHeaderArgs (*headerArgs)(const Params&);

    std::shared_ptr<Request> Build(const Params& params) const { return build(params); }
    ApiHeaderArgs HeaderArgs(const Params& params) const { return headerArgs(params); }

    ApiOperation(std::string_view name, std::string_view group, std::vector<std::string_view> codes,
                 bool noBody, std::vector<std::string_view> headers,
                 std::shared_ptr<Request> (*build)(const Params&), ApiHeaderArgs (*headerArgs)(const Params&))
        : ApiOperationRow(name, group, std::move(codes), Request::Info(), Response::Info(), noBody,
                          std::move(headers), std::is_base_of_v<AnalyticsCarrier, Request>),
          build(build),
          headerArgs(headerArgs) {}
};

class ApiOperations {
public:
    // Every row, in the order of the code groups.
    static const std::vector<const ApiOperationRow*>& All();
    static const ApiOperationRow* Find(std::string_view name);

    static const ApiOperation<LoginParams, LoginRequest, LoginResponse>& Login();
    static const ApiOperation<AppUrlParams, AppUrlRequest, AppUrlResponse>& AppUrl();
    static const ApiOperation<StoryReportParams, StoryReportRequest, StoryReportResult>& StoryReport();
    static const ApiOperation<ErrorReportParams, RequestErrorReportRequest, RequestErrorReportResult>&
    RequestErrorReport();
    static const ApiOperation<ConditionReportParams, ConditionReportRequest, ConditionReportResponse>&
    ConditionReport();
    static const ApiOperation<SaveProgressParams, SaveProgressRequest, SaveProgressResult>& SaveProgress();
    static const ApiOperation<NoApiParams, Command012001Request, Command012001Result>& Command012001();
    static const ApiOperation<NoApiParams, Call012002Request, Call012002Response>& Call012002();
    static const ApiOperation<AssetParams, AssetRequest, AssetResult>& Asset();
    static const ApiOperation<NoApiParams, StringListRequest, StringListResult>& StringList();
    static const ApiOperation<NoApiParams, JackpotStartRequest, JackpotStartResponse>& JackpotStart();
    static const ApiOperation<NoApiParams, MinigameAdBonusRequest, MinigameAdBonusResult>& MinigameAdBonus();
    static const ApiOperation<DramaParams, DramaInfoRequest, DramaInfoResponse>& DramaInfo();
    static const ApiOperation<ResourceListParams, ResourcesListRequest, ResourcesListResponse>&
    ResourceList();
    static const ApiOperation<DramaKeywordParams, DramaKeywordRequest, DramaKeywordResponse>& DramaKeyword();
    static const ApiOperation<ManifestListParams, ManifestListRequest, ManifestListResult>& ManifestList();
    static const ApiOperation<NoApiParams, UserStatusRequest, UserStatusResponse>& UserStatus();
    static const ApiOperation<ChapterParams, GameProgressRequest, GameProgressResponse>& GameProgress();
    static const ApiOperation<ProgressPoint, EndChapterRequest, EndChapterResponse>& EndChapter();
    static const ApiOperation<ProgressResetParams, ProgressResetRequest, ProgressResetResult>&
    ProgressReset();
    static const ApiOperation<LanguageParams, SetLanguageRequest, SetLanguageResponse>& SetLanguage();
    static const ApiOperation<ChapterParams, OpenChapterRequest, LoadProgressResult>& LoadProgress();
    static const ApiOperation<ChapterParams, RestartChapterRequest, RestartChapterResponse>& RestartChapter();
    static const ApiOperation<NoApiParams, TicketRefillRequest, TicketRefillResponse>& TicketRefill();
    static const ApiOperation<NoApiParams, VideoBonusRequest, VideoBonusResponse>& VideoBonus();
    static const ApiOperation<ChapterParams, JumpToChapterRequest, JumpToChapterResult>& JumpToChapter();
    static const ApiOperation<NoApiParams, ShopCatalogRequest, ShopCatalogResponse>& ShopCatalog();
    static const ApiOperation<ShopProductParams, ShopProductRequest, ShopProductResult>& ShopProduct();
    static const ApiOperation<ExchangeParams, ExchangeRequest, ExchangeResponse>& Exchange();
    static const ApiOperation<ReceiptParams, StoreReceiptRequest, StoreReceiptResult>& StoreReceipt();
    static const ApiOperation<ReceiptParams, PurchaseReceiptRequest, PurchaseReceiptResult>&
    PurchaseReceipt();
    static const ApiOperation<PurchaseCompleteParams, PurchaseCompleteRequest, PurchaseCompleteResult>&
    PurchaseComplete();
    static const ApiOperation<LanguageListParams, LanguageListRequest, LanguageListResult>& LanguageList();
    static const ApiOperation<LanguageParams, I18NRequest, I18NResponse>& I18N();
    static const ApiOperation<LocalPurchaseParams, LocalPurchaseRequest, LocalPurchaseResponse>&
    LocalPurchase();
    static const ApiOperation<AIChatParams, AIChatRequest, AIChatResult>& AIChat();
};

}  // namespace player
