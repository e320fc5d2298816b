// Golden bytes of the API records, one table per family: every worked example, encoded and read back, and
// the examples of reading, with the members they give (codes kept, absent keys to zero values,
// constructor values gone). The bytes were re-counted with python3-msgpack.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "net/api/ApiOperations.h"
#include "support/TestSupport.h"
#include "wire/records/AIChatApi.h"
#include "wire/records/AnalyticsApi.h"
#include "wire/records/ApiRecordTestSupport.h"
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

namespace player::api_test {

// A record as some code makes it, and its bytes.
struct Written {
    const char* name;
    std::function<std::shared_ptr<Record>()> make;
    std::string hex;
};

// Bytes as the server may send them, and the record they read as: its members as JSON text in
// declaration order, or "error: " and the message.
struct Read {
    const char* name;
    const char* record;
    std::string hex;
    std::string members;
};

template <class T>
std::function<std::shared_ptr<Record>()> Made(std::function<void(T&)> fill = nullptr) {
    return [fill] {
        auto r = std::make_shared<T>();
        if (fill) fill(*r);
        return std::static_pointer_cast<Record>(r);
    };
}

// With PLAYER_FUZZ_SEEDS set to a folder, every golden case is written there as a seed of the API records
// fuzz target: the index of its record among the API records by stored name, then its bytes.
void WriteFuzzSeed(const RecordInfo& info, const WireBuffer& bytes) {
    const char* folder = std::getenv("PLAYER_FUZZ_SEEDS");
    if (!folder || !*folder) return;
    std::vector<std::string> names;
    for (const RecordInfo* r : RecordRegistry::All())
        if (r->wire && r->storedName.rfind(kApiRecordPrefix, 0) == 0) names.push_back(r->storedName);
    std::sort(names.begin(), names.end());
    auto index = std::find(names.begin(), names.end(), info.storedName) - names.begin();
    std::string seed(1, static_cast<char>(index));
    seed.append(bytes.begin(), bytes.end());
    uint64_t hash = 14695981039346656037ull;  // FNV-1a, so the names stay the same from run to run
    for (char c : seed) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    std::string name = info.shortName + "-" + std::to_string(hash % 1000000007);
    testsupport::WriteFile(std::filesystem::path(folder) / name, seed);
}

std::string ReadAsText(const char* record, const std::string& hex) {
    const RecordInfo& info = RecordNamed(std::string("Api.") + record);
    WireBuffer bytes = FromHex(hex);
    try {
        int32_t size = 0;
        auto r = DecodeNamed(info, bytes, size);
        EXPECT_EQ(size, static_cast<int32_t>(bytes.size())) << record << " " << hex;
        return DumpJson(RecordToJson(r.get()));
    } catch (const Error& e) {
        return std::string("error: ") + e.what();
    }
}

void Check(const std::vector<Written>& written, const std::vector<Read>& read) {
    for (auto& w : written) {
        SCOPED_TRACE(w.name);
        auto record = w.make();
        const RecordInfo& info = record->recordInfo();
        std::string hex = ToHex(FromHex(w.hex));
        WriteFuzzSeed(info, FromHex(hex));
        ASSERT_EQ(ToHex(EncodeNamed(info, record)), hex);
        int32_t size = 0;
        auto back = DecodeNamed(info, FromHex(hex), size);
        EXPECT_EQ(size, static_cast<int32_t>(hex.size() / 2));
        EXPECT_EQ(ToHex(EncodeNamed(info, back)), hex);
    }
    for (auto& r : read) {
        EXPECT_EQ(ReadAsText(r.record, r.hex), r.members) << r.name;
        WriteFuzzSeed(RecordNamed(std::string("Api.") + r.record), FromHex(r.hex));
    }
}

}  // namespace player::api_test

namespace player::api_test {

const std::string kProduct = "99 07 02 a1 54 c0 a2 70 31 c0 64 14 c3";

TEST(ApiRecordsGolden, ShopProducts) {
    Check(
        {
            {"exchange list call", Made<ExchangeListRequest>(), "81 a2 69 64 a6 30 36 30 30 30 32"},
            {"shop products query", Made<ShopProductsQuery>(), "81 a2 69 64 a6 30 36 30 30 30 31"},
            {"catalog request as constructed", Made<ShopCatalogRequest>(),
             "92 81 a2 69 64 a6 30 36 30 30 30 31 81 a2 69 64 a6 30 36 30 30 30 32"},
            {"product", Made<ShopProductData>([](ShopProductData& p) {
                 p.shopProductId = 7;
                 p.assetGroupId = AssetGroup::Ruby;
                 p.title = "T";
                 p.desc = std::nullopt;
                 p.storeProductId = "p1";
                 p.amount = 100;
                 p.bonus = 20;
                 p.hotDeal = true;
             }),
             kProduct},
            {"offer as constructed", Made<ExchangeOffer>(),
             "87 a8 61 73 73 65 74 5f 69 64 00 ae 61 73 73 65 74 5f 67 72 6f 75 70 5f 69 64 00 a9 61 73 73 "
             "65 74 5f 6e 75 6d 00 b1 65 78 5f 61 73 73 65 74 5f 67 72 6f 75 70 5f 69 64 00 ac 65 78 5f 61 "
             "73 73 65 74 5f 6e 75 6d 00 a5 74 69 74 6c 65 c0 a4 64 65 73 63 c0"},
            {"catalog of one product and no offers", Made<ShopCatalogResponse>([](ShopCatalogResponse& c) {
                 c.products = std::vector{
                     std::static_pointer_cast<ShopProductData>(Made<ShopProductData>([](ShopProductData& p) {
                         p.shopProductId = 7;
                         p.assetGroupId = AssetGroup::Ruby;
                         p.title = "T";
                         p.storeProductId = "p1";
                         p.amount = 100;
                         p.bonus = 20;
                         p.hotDeal = true;
                     })())};
                 c.exchangeOffers = std::vector<std::shared_ptr<ExchangeOffer>>{};
             }),
             "82 a6 30 36 30 30 30 31 91 " + kProduct + " a6 30 36 30 30 30 32 90"},
        },
        {
            {"product of 6 elements", "ShopProductData", "96 07 02 a1 54 c0 a2 70 31 c0",
             R"({"shopProductId":7,"assetGroupId":2,"title":"T","desc":null,"storeProductId":"p1","price":null,"amount":0,"bonus":0,"hotDeal":false})"},
            {"product of 10 elements", "ShopProductData", "9a " + kProduct.substr(3) + " 81 a1 61 92 01 02",
             R"({"shopProductId":7,"assetGroupId":2,"title":"T","desc":null,"storeProductId":"p1","price":null,"amount":100,"bonus":20,"hotDeal":true})"},
            {"offer without texts, with an extra key", "ExchangeOffer",
             "82 a8 61 73 73 65 74 5f 69 64 05 a5 69 6d 61 67 65 a3 75 72 6c",
             R"({"assetId":5,"assetGroupId":0,"assetNum":0,"exAssetGroupId":0,"exAssetNum":0,"title":null,"desc":null})"},
            {"offer paid in an unknown currency", "ExchangeOffer",
             "81 b1 65 78 5f 61 73 73 65 74 5f 67 72 6f 75 70 5f 69 64 07",
             R"({"assetId":0,"assetGroupId":0,"assetNum":0,"exAssetGroupId":7,"exAssetNum":0,"title":null,"desc":null})"},
            {"catalog with nil products", "ShopCatalogResponse", "81 a6 30 36 30 30 30 31 c0",
             R"({"products":null,"exchangeOffers":null})"},
            {"catalog with offers only", "ShopCatalogResponse", "81 a6 30 36 30 30 30 32 90",
             R"({"products":null,"exchangeOffers":[]})"},
            {"catalog request from an empty array", "ShopCatalogRequest", "90",
             R"({"shopProducts":null,"exchanges":null})"},
            {"exchange list call keeps its code", "ExchangeListRequest", "81 a2 69 64 a6 30 36 30 30 30 31",
             R"({"apiCode":"060002"})"},
            {"an integer under the code fails", "ExchangeListRequest", "81 a2 69 64 05",
             "error: code is invalid. code:5 format:positive fixint"},
            {"text for an int32 fails", "ShopProductData", "91 a1 37",
             "error: code is invalid. code:161 format:fixstr"},
            {"nil for the hot-deal flag fails", "ShopProductData", "99 07 02 c0 c0 c0 c0 00 00 c0",
             "error: code is invalid."},
            {"a map for a list fails", "ShopCatalogResponse", "81 a6 30 36 30 30 30 31 80",
             "error: code is invalid. code:128 format:fixmap"},
        });
}

}  // namespace player::api_test

namespace player::api_test {

const std::string kStatusQuery = "82 a2 69 64 a6 30 35 30 30 30 31 a6 30 31 31 30 30 32 c0";

TEST(ApiRecordsGolden, UserStatusAndAnalytics) {
    Check(
        {
            {"status request as constructed", Made<UserStatusRequest>(), "92 " + kStatusQuery + " c0"},
            {"status request with analytics",
             Made<UserStatusRequest>([](UserStatusRequest& r) { r.AttachAnalytics("{\"list\":[]}"); }),
             "92 " + kStatusQuery +
                 " 82 a2 69 64 a6 30 31 31 30 30 32 a4 6a 73 6f 6e ab 7b 22 6c 69 73 74 22 3a 5b 5d 7d"},
            {"ack of a and b", Made<AnalyticsAck>([](AnalyticsAck& a) {
                 a.deliveredIds = std::vector<ApiText>{"a", "b"};
             }),
             "81 a6 30 31 31 30 30 32 92 a1 61 a1 62"},
            {"ack without a list", Made<AnalyticsAck>(), "81 a6 30 31 31 30 30 32 c0"},
            {"ack with an empty list", Made<AnalyticsAck>([](AnalyticsAck& a) { a.deliveredIds.emplace(); }),
             "81 a6 30 31 31 30 30 32 90"},
            {"status", Made<UserStatus>([](UserStatus& s) {
                 s.point = 1;
                 s.ticket = 2;
                 s.ruby = 300;
                 s.freeTicketTimeStamp = 1700000000;
                 s.identifier = "me";
             }),
             "88 a5 70 6f 69 6e 74 01 a6 74 69 63 6b 65 74 02 a4 72 75 62 79 cd 01 2c a4 6c 61 6e 67 00 b6 "
             "66 72 65 65 5f 74 69 63 6b 65 74 5f 74 69 6d 65 5f 73 74 61 6d 70 ce 65 53 f1 00 b6 76 69 64 "
             "65 6f 5f 62 6f 6e 75 73 5f 74 69 6d 65 5f 73 74 61 6d 70 00 a5 65 6d 61 69 6c c0 aa 69 64 65 "
             "6e 74 69 66 69 65 72 a2 6d 65"},
        },
        {
            {"status response from an empty map", "UserStatusResponse", "80", R"({"userStatus":null})"},
            {"status response skips other codes", "UserStatusResponse",
             "82 a6 30 35 30 30 31 38 92 01 81 a1 61 c0 a6 30 35 30 30 30 31 81 a5 70 6f 69 6e 74 05",
             R"({"userStatus":{"point":5,"ticket":0,"ruby":0,"lang":0,"freeTicketTimeStamp":0,"videoBonusTimeStamp":0,"email":null,"identifier":null}})"},
            {"time stamp in the 4-byte form", "UserStatus",
             "81 b6 66 72 65 65 5f 74 69 63 6b 65 74 5f 74 69 6d 65 5f 73 74 61 6d 70 ce 7f ff ff ff",
             R"({"point":0,"ticket":0,"ruby":0,"lang":0,"freeTicketTimeStamp":2147483647,"videoBonusTimeStamp":0,"email":null,"identifier":null})"},
            {"time stamp in the 8-byte form fails", "UserStatus",
             "81 b6 66 72 65 65 5f 74 69 63 6b 65 74 5f 74 69 6d 65 5f 73 74 61 6d 70 cf 00 00 00 00 00 00 "
             "00 01",
             "error: code is invalid. code:207 format:uint 64"},
            {"status of points only", "UserStatus", "81 a5 70 6f 69 6e 74 cc c8",
             R"({"point":200,"ticket":0,"ruby":0,"lang":0,"freeTicketTimeStamp":0,"videoBonusTimeStamp":0,"email":null,"identifier":null})"},
            {"nil for a count fails", "UserStatus", "81 a4 72 75 62 79 c0",
             "error: code is invalid. code:192 format:nil"},
            {"status query with two acknowledged ids and another code", "UserStatusQuery",
             "82 a2 69 64 a6 30 35 30 30 30 39 a6 30 31 31 30 30 32 92 a2 65 31 a2 65 32",
             R"({"deliveredIds":["e1","e2"],"id":"050001"})"},
            {"status request from an array of one", "UserStatusRequest", "91 " + kStatusQuery,
             R"({"userStatusQuery":{"deliveredIds":null,"id":"050001"},"analyticsUpload":null})"},
            {"upload keeps its code", "AnalyticsUpload", "81 a2 69 64 a6 30 30 30 30 30 30",
             R"({"id":"011002","json":null})"},
        });
}

TEST(ApiRecordsGolden, DramaInfo) {
    Check(
        {
            {"request as constructed", Made<DramaInfoRequest>(),
             "91 82 a2 69 64 a6 30 32 30 30 30 31 a8 64 72 61 6d 61 5f 69 64 c0"},
            {"request for drama 12", Made<DramaInfoRequest>([](DramaInfoRequest& r) { r.SetDramaId(12); }),
             "91 82 a2 69 64 a6 30 32 30 30 30 31 a8 64 72 61 6d 61 5f 69 64 a2 31 32"},
            {"response without a drama", Made<DramaInfoResponse>(), "81 a6 30 32 30 30 30 31 c0"},
            {"drama as constructed, its keys in order", Made<DramaInfo>(),
             "8b a8 64 72 61 6d 61 5f 69 64 00 a7 76 65 72 73 69 6f 6e c0 a6 73 65 72 69 61 6c 00 a5 74 69 "
             "74 6c 65 c0 ac 70 61 63 6b 61 67 65 5f 6e 61 6d 65 c0 a7 63 6f 6d 6d 65 6e 74 c0 a4 64 65 73 "
             "63 c0 ad 64 72 61 6d 61 5f 74 79 70 65 5f 69 64 00 a3 73 65 78 00 ac 65 70 69 73 6f 64 65 5f "
             "6c 69 73 74 c0 ad 6d 61 6e 69 66 65 73 74 5f 6c 69 73 74 c0"},
            {"manifest entry", Made<ManifestEntry>([](ManifestEntry& m) {
                 m.dramaId = 1;
                 m.url = "u";
                 m.hash = "h";
                 m.key = "";
                 m.version = "v";
                 m.serial = 2;
             }),
             "86 a8 64 72 61 6d 61 5f 69 64 01 a3 75 72 6c a1 75 a4 68 61 73 68 a1 68 a3 6b 65 79 a0 a7 76 "
             "65 72 73 69 6f 6e a1 76 a6 73 65 72 69 61 6c 02"},
        },
        {
            {"response from an empty map", "DramaInfoResponse", "80", R"({"dramaInfo":null})"},
            {"response skips other codes", "DramaInfoResponse",
             "82 a6 30 35 30 30 30 31 81 a1 61 01 a6 30 32 30 30 30 31 81 a3 73 65 78 02",
             R"({"dramaInfo":{"dramaId":0,"version":null,"serial":0,"title":null,"packageName":null,"comment":null,"desc":null,"dramaTypeId":0,"sex":2,"episodeList":null,"manifestList":null}})"},
            {"query keeps its code", "DramaInfoQuery", "81 a2 69 64 a6 39 39 39 39 39 39",
             R"({"id":"020001","dramaId":null})"},
            {"query without a code", "DramaInfoQuery", "81 a8 64 72 61 6d 61 5f 69 64 a1 35",
             R"({"id":"020001","dramaId":"5"})"},
            {"drama without sex", "DramaInfo", "81 a8 64 72 61 6d 61 5f 69 64 05",
             R"({"dramaId":5,"version":null,"serial":0,"title":null,"packageName":null,"comment":null,"desc":null,"dramaTypeId":0,"sex":0,"episodeList":null,"manifestList":null})"},
            {"drama of sex 7 and an empty episode list", "DramaInfo",
             "82 a3 73 65 78 07 ac 65 70 69 73 6f 64 65 5f 6c 69 73 74 90",
             R"({"dramaId":0,"version":null,"serial":0,"title":null,"packageName":null,"comment":null,"desc":null,"dramaTypeId":0,"sex":7,"episodeList":[],"manifestList":null})"},
            {"text for the sex fails", "DramaInfo", "81 a3 73 65 78 a1 32",
             "error: code is invalid. code:161 format:fixstr"},
            {"episode from an empty map", "EpisodeInfo", "80",
             R"({"episodeId":0,"key":null,"title":null,"desc":null,"storyId":0,"episodeType":0,"chapterNum":0,"dramaId":0})"},
            {"drama request from an empty array", "DramaInfoRequest", "90", R"({"dramaInfoQuery":null})"},
            {"manifest from an empty map", "ManifestEntry", "80",
             R"({"dramaId":0,"url":null,"hash":null,"key":null,"version":null,"serial":0})"},
            {"nil under a manifest's drama fails", "ManifestEntry", "81 a8 64 72 61 6d 61 5f 69 64 c0",
             "error: code is invalid. code:192 format:nil"},
            {"text under a manifest's serial fails", "ManifestEntry", "81 a6 73 65 72 69 61 6c a1 31",
             "error: code is invalid. code:161 format:fixstr"},
        });
}

TEST(ApiRecordsGolden, LanguageList) {
    Check(
        {
            {"request for app type 1",
             Made<LanguageListRequest>([](LanguageListRequest& r) { r.SetAppTypeId(1); }),
             "91 82 a2 69 64 a6 30 37 30 30 30 31 ab 61 70 70 5f 74 79 70 65 5f 69 64 a1 31"},
            {"command as constructed", Made<LanguageListCommand>(),
             "82 a2 69 64 a6 30 37 30 30 30 31 ab 61 70 70 5f 74 79 70 65 5f 69 64 c0"},
            {"request without its command",
             Made<LanguageListRequest>([](LanguageListRequest& r) { r.command = nullptr; }), "91 c0"},
            {"entry 300", Made<LanguageEntry>([](LanguageEntry& e) { e.id = 300; }),
             "84 a2 69 64 cd 01 2c a5 74 69 74 6c 65 c0 a7 76 65 72 73 69 6f 6e c0 a3 69 73 6f c0"},
            {"entry 5", Made<LanguageEntry>([](LanguageEntry& e) { e.id = 5; }),
             "84 a2 69 64 05 a5 74 69 74 6c 65 c0 a7 76 65 72 73 69 6f 6e c0 a3 69 73 6f c0"},
            {"entry -1", Made<LanguageEntry>([](LanguageEntry& e) { e.id = -1; }),
             "84 a2 69 64 ff a5 74 69 74 6c 65 c0 a7 76 65 72 73 69 6f 6e c0 a3 69 73 6f c0"},
            {"result without languages", Made<LanguageListResult>(), "81 a6 30 37 30 30 30 31 c0"},
        },
        {
            {"language request from an empty array", "LanguageListRequest", "90", R"({"command":null})"},
            {"request of three elements", "LanguageListRequest", "93 80 01 a1 78",
             R"({"command":{"id":"070001","app_type_id":null}})"},
            {"command keeps its code", "LanguageListCommand", "81 a2 69 64 c0",
             R"({"id":"070001","app_type_id":null})"},
            {"entry number in the 4-byte form", "LanguageEntry", "81 a2 69 64 d2 00 00 00 05",
             R"({"id":5,"title":null,"version":null,"iso":null})"},
            {"entry of a title only, and an extra key", "LanguageEntry",
             "82 a5 74 69 74 6c 65 a2 45 4e a5 65 78 74 72 61 92 01 02",
             R"({"id":0,"title":"EN","version":null,"iso":null})"},
            {"text for the entry number fails", "LanguageEntry", "81 a2 69 64 a1 35",
             "error: code is invalid. code:161 format:fixstr"},
            {"result with an empty list and another code", "LanguageListResult",
             "82 a6 30 31 30 30 30 31 c3 a6 30 37 30 30 30 31 90", R"({"languages":[]})"},
        });
}

}  // namespace player::api_test

namespace player::api_test {

const std::string kLogin204 =
    "9d 82 a2 69 64 a6 30 31 30 30 30 31 aa 61 63 63 6f 75 6e 74 5f 69 64 c0 82 a2 69 64 a6 30 32 30 30 30 "
    "31 ac 70 61 63 6b 61 67 65 5f 6e 61 6d 65 c0 81 a2 69 64 a6 30 31 30 30 30 34 82 a2 69 64 a6 30 31 30 "
    "30 30 36 a7 76 65 72 73 69 6f 6e c0 82 a2 69 64 a6 30 35 30 30 30 31 a6 30 31 31 30 30 32 c0 81 a2 69 "
    "64 a6 30 31 33 30 30 33 82 a2 69 64 a6 30 37 30 30 30 31 ab 61 70 70 5f 74 79 70 65 5f 69 64 c0 81 a2 "
    "69 64 a6 30 36 30 30 30 31 81 a2 69 64 a6 30 36 30 30 30 32 82 a2 69 64 a6 30 31 30 30 30 35 ac 70 61 "
    "63 6b 61 67 65 5f 6e 61 6d 65 c0 81 a2 69 64 a6 30 31 30 30 30 37 81 a2 69 64 a6 30 31 30 30 30 38 c0";

TEST(ApiRecordsGolden, AppLoginRequest) {
    ASSERT_EQ(FromHex(kLogin204).size(), 204u);
    std::string attached = kLogin204.substr(0, kLogin204.size() - 2) +
                           "82 a2 69 64 a6 30 31 31 30 30 32 a4 6a 73 6f 6e a2 7b 7d";
    Check(
        {
            {"account call, no account", Made<AccountRequest>(),
             "82 a2 69 64 a6 30 31 30 30 30 31 aa 61 63 63 6f 75 6e 74 5f 69 64 c0"},
            {"drama list call", Made<DramaListRequest>(), "81 a2 69 64 a6 30 31 30 30 30 34"},
            {"constants call of version 0",
             Made<ConstantsRequest>([](ConstantsRequest& c) { c.version = "0"; }),
             "82 a2 69 64 a6 30 31 30 30 30 36 a7 76 65 72 73 69 6f 6e a1 30"},
            {"story call of a package", Made<DramaInfoCall>([](DramaInfoCall& c) { c.packageName = "p"; }),
             "82 a2 69 64 a6 30 32 30 30 30 31 ac 70 61 63 6b 61 67 65 5f 6e 61 6d 65 a1 70"},
            {"notice call of the same package",
             Made<NoticeRequest>([](NoticeRequest& c) { c.packageName = "p"; }),
             "82 a2 69 64 a6 30 31 30 30 30 35 ac 70 61 63 6b 61 67 65 5f 6e 61 6d 65 a1 70"},
            {"ad bonus call", Made<AdBonusRequest>(), "81 a2 69 64 a6 30 31 30 30 30 37"},
            {"announcement call", Made<AnnouncementRequest>(), "81 a2 69 64 a6 30 31 30 30 30 38"},
            {"drama group call", Made<DramaGroupRequest>(), "81 a2 69 64 a6 30 32 30 30 30 34"},
            {"minigame call", Made<MinigameStatusRequest>(), "81 a2 69 64 a6 30 31 33 30 30 33"},
            {"login as constructed: 204 bytes", Made<LoginRequest>(), kLogin204},
            {"login with analytics attached",
             Made<LoginRequest>([](LoginRequest& r) { r.AttachAnalytics("{}"); }), attached},
        },
        {
            {"login of thirteen nils", "LoginRequest", "9d c0 c0 c0 c0 c0 c0 c0 c0 c0 c0 c0 c0 c0",
             R"({"account":null,"dramaInfo":null,"dramaList":null,"constants":null,"userStatusCall":null,"minigameStatus":null,"languages":null,"shopProducts":null,"exchanges":null,"notice":null,"adBonus":null,"announcement":null,"analytics":null})"},
            {"login of fifteen elements", "LoginRequest",
             "9f c0 c0 c0 c0 c0 c0 c0 c0 c0 c0 c0 c0 c0 a1 78 91 01",
             R"({"account":null,"dramaInfo":null,"dramaList":null,"constants":null,"userStatusCall":null,"minigameStatus":null,"languages":null,"shopProducts":null,"exchanges":null,"notice":null,"adBonus":null,"announcement":null,"analytics":null})"},
            {"login of five elements", "LoginRequest", "95 80 c0 c0 c0 81 a2 69 64 a6 39 39 39 39 39 39",
             R"({"account":{"apiCode":"010001","accountId":null},"dramaInfo":null,"dramaList":null,"constants":null,"userStatusCall":{"deliveredIds":null,"id":"050001"},"minigameStatus":null,"languages":null,"shopProducts":null,"exchanges":null,"notice":null,"adBonus":null,"announcement":null,"analytics":null})"},
            {"ad bonus call from the announcement call's bytes", "AdBonusRequest",
             "81 a2 69 64 a6 30 31 30 30 30 38", R"({"apiCode":"010007"})"},
            {"account call from an empty map", "AccountRequest", "80",
             R"({"apiCode":"010001","accountId":null})"},
            {"account id twice", "AccountRequest",
             "82 aa 61 63 63 6f 75 6e 74 5f 69 64 a1 31 aa 61 63 63 6f 75 6e 74 5f 69 64 a1 32",
             R"({"apiCode":"010001","accountId":"2"})"},
            {"drama list call with a package name", "DramaListRequest",
             "82 a2 69 64 a6 30 31 30 30 30 34 ac 70 61 63 6b 61 67 65 5f 6e 61 6d 65 a1 70",
             R"({"apiCode":"010004"})"},
            {"an integer under the account id fails", "AccountRequest",
             "81 aa 61 63 63 6f 75 6e 74 5f 69 64 01",
             "error: code is invalid. code:1 format:positive fixint"},
            {"nil ad bonus call", "AdBonusRequest", "c0", "null"},
        });

    // The fill operations, in the order the login calls them.
    auto login = std::make_shared<LoginRequest>();
    login->SetAccountId("u1");
    login->SetPackageName("com.example.story");
    login->SetConstantsVersion("0");
    login->SetAppType(2);
    EXPECT_EQ(login->account->accountId, "u1");
    EXPECT_EQ(login->dramaInfo->packageName, "com.example.story");
    EXPECT_EQ(login->notice->packageName, "com.example.story");
    EXPECT_EQ(login->constants->version, "0");
    EXPECT_EQ(HexOf(login->languages), "82a26964a6303730303031ab6170705f747970655f6964a132");
}

TEST(ApiRecordsGolden, AppLoginAnswers) {
    Check(
        {
            {"login bonus of 300 rubies", Made<LoginBonus>([](LoginBonus& b) { b.ruby = 300; }),
             "82 a6 74 69 63 6b 65 74 00 a4 72 75 62 79 cd 01 2c"},
            {"banner as constructed", Made<DramaBanner>(),
             "85 a3 75 72 6c c0 a5 69 6d 61 67 65 c0 ac 70 61 63 6b 61 67 65 5f 6e 61 6d 65 c0 a6 77 65 69 "
             "67 68 74 00 a2 61 74 90"},
            {"drama group response as constructed: 24 bytes", Made<DramaGroupResponse>(),
             "82 ab 64 72 61 6d 61 5f 67 72 6f 75 70 c0 a8 64 6d 64 5f 6c 69 73 74 c0"},
            {"drama group with two number maps", Made<DramaGroup>([](DramaGroup& g) {
                 g.name = "g";
                 g.type = 1;
                 g.bannerList = std::vector<ApiCountMap>{OrderedMap<std::string, int32_t>{{"a", 1}, {"b", 2}},
                                                         OrderedMap<std::string, int32_t>{}};
             }),
             "83 a4 6e 61 6d 65 a1 67 a4 74 79 70 65 01 ab 62 61 6e 6e 65 72 5f 6c 69 73 74 92 82 a1 61 01 "
             "a1 62 02 80"},
            {"announcement as constructed: 92 bytes", Made<Announcement>(),
             "88 a2 69 64 00 a9 74 69 74 6c 65 5f 6b 65 79 c0 a8 74 65 78 74 5f 6b 65 79 c0 a9 69 6d 61 67 "
             "65 5f 75 72 6c c0 ac 74 72 69 67 67 65 72 5f 74 79 70 65 c0 ad 74 72 69 67 67 65 72 5f 70 61 "
             "72 61 6d c0 aa 61 63 74 69 6f 6e 5f 6b 65 79 c0 ac 61 63 74 69 6f 6e 5f 70 61 72 61 6d c0"},
            {"notice as constructed: 50 bytes", Made<NoticeResponse>(),
             "85 a5 74 69 74 6c 65 c0 a7 6d 65 73 73 61 67 65 c0 ab 61 63 74 69 6f 6e 5f 74 65 78 74 c0 a8 "
             "64 65 65 70 6c 69 6e 6b c0 a8 72 65 66 65 72 72 65 72 c0"},
            {"minigame status of zeros: 42 bytes", Made<MinigameStatusResponse>(),
             "84 a4 67 61 6d 65 c0 a5 62 61 64 67 65 c2 ac 69 73 5f 61 76 61 69 6c 61 62 6c 65 c2 ac 61 76 "
             "61 69 6c 61 62 6c 65 5f 61 74 00"},
            {"ad bonus of 200", Made<AdBonusResponse>([](AdBonusResponse& a) {
                 a.bonus = 200;
                 a.deeplink = std::nullopt;
             }),
             "82 a5 62 6f 6e 75 73 cc c8 a8 64 65 65 70 6c 69 6e 6b c0"},
            {"login answer of nils: 14 pairs", Made<LoginResponse>(),
             "8e a6 30 31 30 30 30 31 c0 a6 30 31 30 30 30 34 c0 a6 30 32 30 30 30 34 c0 a6 30 32 30 30 30 "
             "31 c0 a6 30 31 30 30 30 35 c0 a6 30 31 30 30 30 36 c0 a6 30 31 33 30 30 33 c0 a6 30 31 30 30 "
             "30 37 c0 a6 30 31 30 30 30 38 c0 a6 30 37 30 30 30 31 c0 a6 30 36 30 30 30 31 c0 a6 30 36 30 "
             "30 30 32 c0 a6 30 35 30 30 30 31 c0 a6 30 31 31 30 30 32 c0"},
            {"episode entry of 5, 7 and 9", Made<DramaEpisodeEntry>([](DramaEpisodeEntry& e) {
                 e.dramaId = 5;
                 e.episodeId = 7;
                 e.chapterId = 9;
             }),
             "90"},
        },
        {
            {"a new user without bonus", "AccountResponse", "81 a9 69 73 4e 65 77 55 73 65 72 c3",
             R"({"bonus":null,"isNewUser":true})"},
            {"nil bonus reads as none", "AccountResponse",
             "82 a5 62 6f 6e 75 73 c0 a9 69 73 4e 65 77 55 73 65 72 c2",
             R"({"bonus":null,"isNewUser":false})"},
            {"a bonus of 5 rubies", "AccountResponse", "81 a5 62 6f 6e 75 73 81 a4 72 75 62 79 05",
             R"({"bonus":{"ticket":0,"ruby":5},"isNewUser":false})"},
            {"the new-user key in another case", "AccountResponse", "81 a9 69 73 6e 65 77 75 73 65 72 c3",
             R"({"bonus":null,"isNewUser":false})"},
            {"nil for the new-user flag fails", "AccountResponse", "81 a9 69 73 4e 65 77 55 73 65 72 c0",
             "error: code is invalid."},
            {"a float under tickets is truncated", "LoginBonus",
             "81 a6 74 69 63 6b 65 74 cb 40 04 00 00 00 00 00 00", R"({"ticket":2,"ruby":0})"},
            {"a float under the ad bonus is truncated", "AdBonusResponse",
             "81 a5 62 6f 6e 75 73 ca c0 20 00 00", R"({"bonus":-2,"deeplink":null})"},
            {"a float under available-at is truncated", "MinigameStatusResponse",
             "81 ac 61 76 61 69 6c 61 62 6c 65 5f 61 74 cb 41 d9 50 c4 a0 00 00 00",
             R"({"game":null,"badge":false,"isAvailable":false,"availableAt":1698894464})"},
            {"an empty banner list", "DramaListResponse", "81 a6 64 72 61 6d 61 73 90", R"({"dramas":[]})"},
            {"a nil banner list", "DramaListResponse", "81 a6 64 72 61 6d 61 73 c0", R"({"dramas":null})"},
            {"a banner of a link and a weight", "DramaBanner", "82 a3 75 72 6c a1 75 a6 77 65 69 67 68 74 03",
             R"({"url":"u","image":null,"packageName":null,"weight":3,"at":null})"},
            {"text for a weight fails", "DramaBanner", "81 a6 77 65 69 67 68 74 a1 33",
             "error: code is invalid. code:161 format:fixstr"},
            {"a map for placements fails", "DramaBanner", "81 a2 61 74 80",
             "error: code is invalid. code:128 format:fixmap"},
            {"a group's number map with a repeated key fails", "DramaGroup",
             "81 ab 62 61 6e 6e 65 72 5f 6c 69 73 74 91 82 a1 61 01 a1 61 02",
             "error: An item with the same key has already been added. Key: a"},
            {"a group's number map with a nil key fails", "DramaGroup",
             "81 ab 62 61 6e 6e 65 72 5f 6c 69 73 74 91 81 c0 01", "error: A map key cannot be nil."},
            {"nil for a group's type fails", "DramaGroup", "81 a4 74 79 70 65 c0",
             "error: code is invalid. code:192 format:nil"},
            {"drama groups of empty lists", "DramaGroupResponse",
             "82 ab 64 72 61 6d 61 5f 67 72 6f 75 70 90 a8 64 6d 64 5f 6c 69 73 74 90",
             R"({"dramaGroups":[],"dmdList":[]})"},
            {"descriptions of one absent drama", "DramaGroupResponse", "81 a8 64 6d 64 5f 6c 69 73 74 91 c0",
             R"({"dramaGroups":null,"dmdList":[null]})"},
            {"announcement 7, once", "Announcement",
             "82 a2 69 64 07 ac 74 72 69 67 67 65 72 5f 74 79 70 65 a4 6f 6e 63 65",
             R"({"id":7,"titleKey":null,"textKey":null,"imageUrl":null,"triggerType":"once","triggerParam":null,"actionKey":null,"actionParam":null})"},
            {"announcement keys in camel case are skipped", "Announcement",
             "81 a8 74 69 74 6c 65 4b 65 79 a1 74",
             R"({"id":0,"titleKey":null,"textKey":null,"imageUrl":null,"triggerType":null,"triggerParam":null,"actionKey":null,"actionParam":null})"},
            {"text for an announcement number fails", "Announcement", "81 a2 69 64 a1 37",
             "error: code is invalid. code:161 format:fixstr"},
            {"a referrer of two pairs", "NoticeResponse",
             "81 a8 72 65 66 65 72 72 65 72 82 a1 61 a1 31 a1 62 c0",
             R"({"title":null,"message":null,"actionText":null,"deeplink":null,"referrer":{"a":"1","b":null}})"},
            {"an empty referrer", "NoticeResponse", "81 a8 72 65 66 65 72 72 65 72 80",
             R"({"title":null,"message":null,"actionText":null,"deeplink":null,"referrer":{}})"},
            {"an array for a referrer fails", "NoticeResponse", "81 a8 72 65 66 65 72 72 65 72 91 a0",
             "error: code is invalid. code:145 format:fixarray"},
            {"an ad bonus without a link", "AdBonusResponse", "81 a5 62 6f 6e 75 73 cc c8",
             R"({"bonus":200,"deeplink":null})"},
            {"an integer badge fails", "MinigameStatusResponse", "81 a5 62 61 64 67 65 01",
             "error: code is invalid."},
            {"the episode entry reads back as zeros", "DramaEpisodeEntry", "93 05 07 09",
             R"({"dramaId":0,"episodeId":0,"chapterId":0})"},
            {"a login answer of the status only", "LoginResponse",
             "81 a6 30 35 30 30 30 31 81 a4 72 75 62 79 01",
             R"({"deliveredIds":null,"loginBonus":null,"dramaLinks":null,"dramaCatalog":null,"dramaDetails":null,"notice":null,"constants":null,"gameAvailability":null,"adBonus":null,"popups":null,"languages":null,"shopProducts":null,"exchangeOffers":null,"userStatus":{"point":0,"ticket":0,"ruby":1,"lang":0,"freeTicketTimeStamp":0,"videoBonusTimeStamp":0,"email":null,"identifier":null}})"},
            {"a login answer with the status twice and an unknown code", "LoginResponse",
             "83 a6 30 35 30 30 30 31 81 a4 72 75 62 79 01 a6 39 39 39 39 39 39 81 a1 61 92 80 90 a6 30 35 "
             "30 30 30 31 81 a4 72 75 62 79 02",
             R"({"deliveredIds":null,"loginBonus":null,"dramaLinks":null,"dramaCatalog":null,"dramaDetails":null,"notice":null,"constants":null,"gameAvailability":null,"adBonus":null,"popups":null,"languages":null,"shopProducts":null,"exchangeOffers":null,"userStatus":{"point":0,"ticket":0,"ruby":2,"lang":0,"freeTicketTimeStamp":0,"videoBonusTimeStamp":0,"email":null,"identifier":null}})"},
            {"a login answer of an array fails", "LoginResponse", "91 c0",
             "error: code is invalid. code:145 format:fixarray"},
            {"a login answer with text for the status fails", "LoginResponse",
             "81 a6 30 35 30 30 30 31 a1 78", "error: code is invalid. code:161 format:fixstr"},
            {"a login answer from an empty map", "LoginResponse", "80",
             R"({"deliveredIds":null,"loginBonus":null,"dramaLinks":null,"dramaCatalog":null,"dramaDetails":null,"notice":null,"constants":null,"gameAvailability":null,"adBonus":null,"popups":null,"languages":null,"shopProducts":null,"exchangeOffers":null,"userStatus":null})"},
            {"a login answer acknowledging an event and a nil", "LoginResponse",
             "82 a6 30 31 31 30 30 32 92 a2 65 31 c0 a6 30 31 30 30 30 36 81 a1 6b a1 76",
             R"({"deliveredIds":["e1",null],"loginBonus":null,"dramaLinks":null,"dramaCatalog":null,"dramaDetails":null,"notice":null,"constants":{"k":"v"},"gameAvailability":null,"adBonus":null,"popups":null,"languages":null,"shopProducts":null,"exchangeOffers":null,"userStatus":null})"},
        });
}

}  // namespace player::api_test

namespace player::api_test {

const std::string kSaveCommandAsConstructed =
    "89 a2 69 64 a6 30 35 30 30 30 34 a8 64 72 61 6d 61 5f 69 64 c0 aa 65 70 69 73 6f 64 65 5f 69 64 c0 a8 "
    "73 74 6f 72 79 5f 69 64 c0 aa 63 68 61 70 74 65 72 5f 69 64 c0 aa 63 6f 6d 6d 61 6e 64 5f 69 64 c0 a5 "
    "70 6f 69 6e 74 c0 a9 73 61 76 65 5f 73 6c 6f 74 c0 a4 64 61 74 61 c0";

TEST(ApiRecordsGolden, Restart) {
    Check(
        {
            {"restart of drama 12, episode 345, chapter 2, slot 1",
             Made<RestartChapterRequest>([](RestartChapterRequest& r) {
                 r.SetDramaId(12);
                 r.SetEpisodeId(345);
                 r.SetChapterId(2);
                 r.SetSaveSlot(1);
             }),
             "94 85 a2 69 64 a6 30 35 30 30 30 39 a8 64 72 61 6d 61 5f 69 64 a2 31 32 aa 65 70 69 73 6f 64 "
             "65 5f 69 64 a3 33 34 35 aa 63 68 61 70 74 65 72 5f 69 64 a1 32 a9 73 61 76 65 5f 73 6c 6f 74 "
             "a1 31 " +
                 kStatusQuery +
                 " 82 a2 69 64 a6 30 35 30 30 30 35 a8 64 72 61 6d 61 5f 69 64 a2 31 32 82 a2 69 64 a6 30 35 "
                 "30 30 31 34 a8 64 72 61 6d 61 5f 69 64 a2 31 32"},
            {"restart as constructed", Made<RestartChapterRequest>(),
             "94 85 a2 69 64 a6 30 35 30 30 30 39 a8 64 72 61 6d 61 5f 69 64 c0 aa 65 70 69 73 6f 64 65 5f "
             "69 64 c0 aa 63 68 61 70 74 65 72 5f 69 64 c0 a9 73 61 76 65 5f 73 6c 6f 74 c0 " +
                 kStatusQuery +
                 " 82 a2 69 64 a6 30 35 30 30 30 35 a8 64 72 61 6d 61 5f 69 64 c0 82 a2 69 64 a6 30 35 30 30 "
                 "31 34 a8 64 72 61 6d 61 5f 69 64 c0"},
            {"drama save list query", Made<DramaSavesQuery>(),
             "82 a2 69 64 a6 30 35 30 30 30 35 a8 64 72 61 6d 61 5f 69 64 c0"},
            {"nickname list query", Made<NicknameListQuery>(),
             "82 a2 69 64 a6 30 35 30 30 31 34 a8 64 72 61 6d 61 5f 69 64 c0"},
            {"restart answer of nothing", Made<RestartChapterResponse>(),
             "82 a6 30 35 30 30 30 31 c0 a6 30 35 30 30 30 35 c0"},
        },
        {
            {"restart call keeps its code", "RestartChapterCall", "81 a2 69 64 a6 30 35 30 30 30 38",
             R"({"apiCode":"050009","dramaId":null,"episodeId":null,"chapterId":null,"saveSlot":null})"},
            {"restart call from an empty map", "RestartChapterCall", "80",
             R"({"apiCode":"050009","dramaId":null,"episodeId":null,"chapterId":null,"saveSlot":null})"},
            {"restart call with the drama twice", "RestartChapterCall",
             "82 a8 64 72 61 6d 61 5f 69 64 a1 31 a8 64 72 61 6d 61 5f 69 64 a1 32",
             R"({"apiCode":"050009","dramaId":"2","episodeId":null,"chapterId":null,"saveSlot":null})"},
            {"restart call keys in another case or cut short", "RestartChapterCall",
             "82 a8 44 52 41 4d 41 5f 49 44 a1 31 a8 65 70 69 73 6f 64 65 5f a1 32",
             R"({"apiCode":"050009","dramaId":null,"episodeId":null,"chapterId":null,"saveSlot":null})"},
            {"restart of six elements", "RestartChapterRequest", "96 c0 c0 c0 c0 01 02",
             R"({"restartCall":null,"userStatusCall":null,"saveListCall":null,"nicknameListCall":null})"},
            {"restart of two elements", "RestartChapterRequest", "92 c0 80",
             R"({"restartCall":null,"userStatusCall":{"deliveredIds":null,"id":"050001"},"saveListCall":null,"nicknameListCall":null})"},
            {"restart answer skipping other codes", "RestartChapterResponse",
             "83 a6 30 35 30 30 30 39 c3 a6 30 35 30 30 30 31 81 a5 70 6f 69 6e 74 03 a6 30 35 30 30 31 34 "
             "91 01",
             R"({"userStatus":{"point":3,"ticket":0,"ruby":0,"lang":0,"freeTicketTimeStamp":0,"videoBonusTimeStamp":0,"email":null,"identifier":null},"saveSlots":null})"},
            {"restart answer of a nil save list", "RestartChapterResponse", "81 a6 30 35 30 30 30 35 c0",
             R"({"userStatus":null,"saveSlots":null})"},
            {"restart answer of an empty save list", "RestartChapterResponse", "81 a6 30 35 30 30 30 35 90",
             R"({"userStatus":null,"saveSlots":[]})"},
            {"drama save list query from the nickname query's bytes", "DramaSavesQuery",
             "82 a8 64 72 61 6d 61 5f 69 64 a1 37 a2 69 64 a6 30 35 30 30 31 34",
             R"({"id":"050005","dramaId":"7"})"},
            {"drama save list query skips an episode", "DramaSavesQuery",
             "81 aa 65 70 69 73 6f 64 65 5f 69 64 81 a1 61 90", R"({"id":"050005","dramaId":null})"},
            {"an integer under a query's drama fails", "NicknameListQuery",
             "81 a8 64 72 61 6d 61 5f 69 64 0c", "error: code is invalid. code:12 format:positive fixint"},
        });
}

TEST(ApiRecordsGolden, SaveProgress) {
    Check(
        {
            {"nickname command as constructed: 31 bytes", Made<NicknameCommand>(),
             "83 a2 69 64 a6 30 35 30 30 31 35 a8 64 72 61 6d 61 5f 69 64 c0 a8 6e 69 63 6b 6e 61 6d 65 c0"},
            {"volume report as constructed: 64 bytes", Made<VolumeReportCommand>(),
             "86 a2 69 64 a6 30 31 31 30 30 36 a8 64 72 61 6d 61 5f 69 64 c0 aa 65 70 69 73 6f 64 65 5f 69 "
             "64 c0 aa 63 68 61 70 74 65 72 5f 69 64 c0 a9 73 79 73 74 65 6d 76 6f 6c c0 a6 61 70 70 76 6f "
             "6c c0"},
            {"save result", Made<SaveProgressResult>(), "80"},
            {"save request of nils", Made<SaveProgressRequest>([](SaveProgressRequest& r) {
                 r.save_progress = nullptr;
                 r.nickname_update = nullptr;
                 r.volume_report = nullptr;
             }),
             "93 c0 c0 c0"},
            {"save slot as constructed", Made<SaveProgressCommand>(), kSaveCommandAsConstructed},
            {"saved slot of zeros: 127 bytes", Made<SavedProgress>(),
             "8c a8 64 72 61 6d 61 5f 69 64 00 aa 65 70 69 73 6f 64 65 5f 69 64 00 a8 73 74 6f 72 79 5f 69 "
             "64 00 ab 6c 61 6e 67 75 61 67 65 5f 69 64 00 aa 63 68 61 70 74 65 72 5f 69 64 00 aa 63 6f 6d "
             "6d 61 6e 64 5f 69 64 00 a9 73 61 76 65 5f 73 6c 6f 74 00 a5 70 6f 69 6e 74 00 ae 6c 61 73 74 "
             "5f 70 6c 61 79 65 64 5f 61 74 c0 a6 73 65 72 69 61 6c 00 a7 76 65 72 73 69 6f 6e c0 a4 64 61 "
             "74 61 c0"},
            {"save of chapter 5 through the ten setters",
             Made<SaveProgressRequest>([](SaveProgressRequest& r) {
                 r.SetDramaId(12);
                 r.SetEpisodeId(34);
                 r.SetChapterId(5);
                 r.SetStoryId(2);
                 r.SetCommandId(8);
                 r.SetSaveSlot(1);
                 r.SetData("{}");
                 r.SetNickname("Ann");
                 r.SetSystemVolume(0.75f);
                 r.SetAppVolume(1.0f);
             }),
             "93 89 a2 69 64 a6 30 35 30 30 30 34 a8 64 72 61 6d 61 5f 69 64 a2 31 32 aa 65 70 69 73 6f 64 "
             "65 5f 69 64 a2 33 34 a8 73 74 6f 72 79 5f 69 64 a1 32 aa 63 68 61 70 74 65 72 5f 69 64 a1 35 "
             "aa 63 6f 6d 6d 61 6e 64 5f 69 64 a1 38 a5 70 6f 69 6e 74 a1 34 a9 73 61 76 65 5f 73 6c 6f 74 "
             "a1 31 a4 64 61 74 61 a2 7b 7d 83 a2 69 64 a6 30 35 30 30 31 35 a8 64 72 61 6d 61 5f 69 64 a2 "
             "31 32 a8 6e 69 63 6b 6e 61 6d 65 a3 41 6e 6e 86 a2 69 64 a6 30 31 31 30 30 36 a8 64 72 61 6d "
             "61 5f 69 64 a2 31 32 aa 65 70 69 73 6f 64 65 5f 69 64 a2 33 34 aa 63 68 61 70 74 65 72 5f 69 "
             "64 a1 35 a9 73 79 73 74 65 6d 76 6f 6c a4 30 2e 37 35 a6 61 70 70 76 6f 6c a1 31"},
        },
        {
            {"save request from four nils", "SaveProgressRequest", "93 c0 c0 c0",
             R"({"save_progress":null,"nickname_update":null,"volume_report":null})"},
            {"save result skips every key", "SaveProgressResult", "82 a1 61 01 a1 62 92 c0 80", "{}"},
            {"nil save result", "SaveProgressResult", "c0", "null"},
            {"nickname command without a code", "NicknameCommand", "81 a8 6e 69 63 6b 6e 61 6d 65 a1 41",
             R"({"id":null,"drama_id":null,"nickname":"A"})"},
            {"nickname command takes the code it is sent", "NicknameCommand",
             "81 a2 69 64 a6 30 35 30 30 30 31", R"({"id":"050001","drama_id":null,"nickname":null})"},
            {"save slot without a code", "SaveProgressCommand", "81 a4 64 61 74 61 a2 7b 7d",
             R"({"id":null,"dramaId":null,"episodeId":null,"storyId":null,"chapterId":null,"commandId":null,"point":null,"saveSlot":null,"data":"{}"})"},
            {"save slot keys in reverse order", "SaveProgressCommand",
             "89 a4 64 61 74 61 a1 39 a9 73 61 76 65 5f 73 6c 6f 74 a1 38 a5 70 6f 69 6e 74 a1 37 aa 63 6f "
             "6d 6d 61 6e 64 5f 69 64 a1 36 aa 63 68 61 70 74 65 72 5f 69 64 a1 35 a8 73 74 6f 72 79 5f 69 "
             "64 a1 34 aa 65 70 69 73 6f 64 65 5f 69 64 a1 33 a8 64 72 61 6d 61 5f 69 64 a1 32 a2 69 64 a1 "
             "31",
             R"({"id":"1","dramaId":"2","episodeId":"3","storyId":"4","chapterId":"5","commandId":"6","point":"7","saveSlot":"8","data":"9"})"},
            {"saved slot of a drama only, and an extra key", "SavedProgress",
             "82 a8 64 72 61 6d 61 5f 69 64 07 a5 65 78 74 72 61 81 a1 61 90",
             R"({"drama_id":7,"episode_id":0,"story_id":0,"language_id":0,"chapter_id":0,"command_id":0,"save_slot":0,"point":0,"last_played_at":null,"serial":0,"version":null,"data":null})"},
            {"text for a saved slot's number fails", "SavedProgress", "81 a6 73 65 72 69 61 6c a1 31",
             "error: code is invalid. code:161 format:fixstr"},
            {"nil for a saved slot's number fails", "SavedProgress", "81 a9 73 61 76 65 5f 73 6c 6f 74 c0",
             "error: code is invalid. code:192 format:nil"},
        });

    // What the setters write, case by case.
    struct SetterCase {
        int32_t chapter;
        const char* chapterText;
        const char* point;
    } chapters[] = {
        {1, "1", "0"}, {0, "0", "-1"}, {5, "5", "4"}, {-2147483647 - 1, "-2147483648", "-2147483649"}};
    for (auto& c : chapters) {
        SaveProgressRequest r;
        r.SetChapterId(c.chapter);
        EXPECT_EQ(r.save_progress->chapterId, c.chapterText);
        EXPECT_EQ(r.volume_report->chapter_id, c.chapterText);
        EXPECT_EQ(r.save_progress->point, c.point);
    }
    struct VolumeCase {
        float volume;
        const char* text;
    } volumes[] = {{1.0f, "1"}, {0.75f, "0.75"}, {0.5f, "0.5"}, {0.0f, "0"}, {0.1f, "0.1"}};
    for (auto& v : volumes) {
        SaveProgressRequest r;
        r.SetSystemVolume(v.volume);
        r.SetAppVolume(v.volume);
        EXPECT_EQ(r.volume_report->systemvol, v.text);
        EXPECT_EQ(r.volume_report->appvol, v.text);
    }
    SaveProgressRequest drama;
    drama.SetDramaId(12);
    EXPECT_EQ(drama.save_progress->dramaId, "12");
    EXPECT_EQ(drama.nickname_update->drama_id, "12");
    EXPECT_EQ(drama.volume_report->drama_id, "12");
}

TEST(ApiRecordsGolden, EndChapter) {
    Check(
        {
            {"end of chapter as constructed", Made<EndChapterRequest>(),
             "93 84 a2 69 64 a6 30 35 30 30 31 37 a8 64 72 61 6d 61 5f 69 64 c0 aa 65 70 69 73 6f 64 65 5f "
             "69 64 c0 aa 63 68 61 70 74 65 72 5f 69 64 c0 " +
                 kSaveCommandAsConstructed + " " + kStatusQuery},
            {"end of chapter 3 of episode 40 of drama 12", Made<EndChapterRequest>([](EndChapterRequest& r) {
                 r.SetDramaId(12);
                 r.SetEpisodeId(40);
                 r.SetChapterId(3);
                 r.SetStoryId(2);
                 r.SetCommandId(9);
                 r.SetSaveSlot(1);
                 r.SetData("{}");
             }),
             "93 84 a2 69 64 a6 30 35 30 30 31 37 a8 64 72 61 6d 61 5f 69 64 a2 31 32 aa 65 70 69 73 6f 64 "
             "65 5f 69 64 a2 34 30 aa 63 68 61 70 74 65 72 5f 69 64 a1 33 89 a2 69 64 a6 30 35 30 30 30 34 "
             "a8 64 72 61 6d 61 5f 69 64 a2 31 32 aa 65 70 69 73 6f 64 65 5f 69 64 a2 34 30 a8 73 74 6f 72 "
             "79 5f 69 64 a1 32 aa 63 68 61 70 74 65 72 5f 69 64 a1 33 aa 63 6f 6d 6d 61 6e 64 5f 69 64 a1 "
             "39 a5 70 6f 69 6e 74 a1 32 a9 73 61 76 65 5f 73 6c 6f 74 a1 31 a4 64 61 74 61 a2 7b 7d " +
                 kStatusQuery},
            {"result of 5 rubies: 22 bytes", Made<EndChapterResult>([](EndChapterResult& r) {
                 r.bonus = std::make_shared<ChapterBonus>();
                 r.bonus->ruby = 5;
             }),
             "81 a5 62 6f 6e 75 73 82 a6 74 69 63 6b 65 74 00 a4 72 75 62 79 05"},
            {"episode save list query", Made<EpisodeSavesQuery>(),
             "83 a2 69 64 a6 30 35 30 30 30 35 a8 64 72 61 6d 61 5f 69 64 c0 aa 65 70 69 73 6f 64 65 5f 69 "
             "64 c0"},
        },
        {
            {"end query keeps its code", "EndChapterQuery", "81 a2 69 64 a6 30 30 30 30 30 30",
             R"({"id":"050017","dramaId":null,"episodeId":null,"chapterId":null})"},
            {"end answer of the status only", "EndChapterResponse", "81 a6 30 35 30 30 30 31 80",
             R"({"userStatus":{"point":0,"ticket":0,"ruby":0,"lang":0,"freeTicketTimeStamp":0,"videoBonusTimeStamp":0,"email":null,"identifier":null},"endChapterResult":null})"},
            {"end answer skips the save slot's code", "EndChapterResponse",
             "82 a6 30 35 30 30 30 34 81 a1 61 c0 a6 30 35 30 30 31 37 81 a5 62 6f 6e 75 73 c0",
             R"({"userStatus":null,"endChapterResult":{"bonus":null}})"},
            {"bonus keys in the other order", "ChapterBonus", "82 a4 72 75 62 79 05 a6 74 69 63 6b 65 74 01",
             R"({"ticket":1,"ruby":5})"},
            {"bonus from an empty map", "ChapterBonus", "80", R"({"ticket":0,"ruby":0})"},
            {"end of chapter of one element", "EndChapterRequest", "91 80",
             R"({"endChapterQuery":{"id":"050017","dramaId":null,"episodeId":null,"chapterId":null},"saveSlotRecord":null,"userStatusQuery":null})"},
            {"end of chapter of five elements", "EndChapterRequest", "95 c0 c0 c0 01 02",
             R"({"endChapterQuery":null,"saveSlotRecord":null,"userStatusQuery":null})"},
            {"episode save list query keeps its code", "EpisodeSavesQuery",
             "82 a2 69 64 a6 30 35 30 30 31 34 aa 65 70 69 73 6f 64 65 5f 69 64 a1 39",
             R"({"id":"050005","dramaId":null,"episodeId":"9"})"},
        });
}

TEST(ApiRecordsGolden, RefillBonusAndSmallCalls) {
    Check(
        {
            {"ticket refill request: 31 bytes", Made<TicketRefillRequest>(),
             "92 81 a2 69 64 a6 30 35 30 30 31 31 " + kStatusQuery},
            {"refill granted, no status: 17 bytes",
             Made<TicketRefillResponse>([](TicketRefillResponse& r) { r.refill = true; }),
             "82 a6 30 35 30 30 31 31 c3 a6 30 35 30 30 30 31 c0"},
            {"video bonus request", Made<VideoBonusRequest>(),
             "92 81 a2 69 64 a6 30 35 30 30 31 38 " + kStatusQuery},
            {"012002 query", Made<Call012002Query>(), "81 a2 69 64 a6 30 31 32 30 30 32"},
            {"012002 request", Made<Call012002Request>(),
             "92 81 a2 69 64 a6 30 31 32 30 30 32 " + kStatusQuery},
            {"012002 answer", Made<Call012002Response>(), "81 a6 30 35 30 30 30 31 c0"},
        },
        {
            {"refill answer of the status only", "TicketRefillResponse", "81 a6 30 35 30 30 30 31 80",
             R"({"refill":false,"userStatus":{"point":0,"ticket":0,"ruby":0,"lang":0,"freeTicketTimeStamp":0,"videoBonusTimeStamp":0,"email":null,"identifier":null}})"},
            {"refill answer of the refill only", "TicketRefillResponse", "81 a6 30 35 30 30 31 31 c3",
             R"({"refill":true,"userStatus":null})"},
            {"nil for the refill fails", "TicketRefillResponse", "81 a6 30 35 30 30 31 31 c0",
             "error: code is invalid."},
            {"refill query keeps its code", "TicketRefillQuery", "81 a2 69 64 a6 30 35 30 30 31 38",
             R"({"id":"050011"})"},
            {"refill request of one element", "TicketRefillRequest", "91 80",
             R"({"ticketRefillQuery":{"id":"050011"},"userStatusQuery":null})"},
            {"refill request of three elements", "TicketRefillRequest", "93 80 80 a1 78",
             R"({"ticketRefillQuery":{"id":"050011"},"userStatusQuery":{"deliveredIds":null,"id":"050001"}})"},
            {"video bonus answer of the status only", "VideoBonusResponse", "81 a6 30 35 30 30 30 31 80",
             R"({"hasBonus":false,"userStatus":{"point":0,"ticket":0,"ruby":0,"lang":0,"freeTicketTimeStamp":0,"videoBonusTimeStamp":0,"email":null,"identifier":null}})"},
            {"video bonus answer of the bonus and another code", "VideoBonusResponse",
             "82 a6 30 35 30 30 31 38 c3 a6 30 35 30 30 31 31 92 01 02",
             R"({"hasBonus":true,"userStatus":null})"},
            {"video bonus query from an empty map", "VideoBonusQuery", "80", R"({"id":"050018"})"},
            {"video bonus request of four elements", "VideoBonusRequest", "94 80 80 01 02",
             R"({"videoBonusQuery":{"id":"050018"},"userStatusQuery":{"deliveredIds":null,"id":"050001"}})"},
            {"012002 request of one element", "Call012002Request", "91 81 a2 69 64 a6 30 36 30 30 30 32",
             R"({"call012002Query":{"id":"012002"},"userStatusQuery":null})"},
        });
}

TEST(ApiRecordsGolden, LocalPurchase) {
    Check(
        {
            {"purchase as constructed", Made<LocalPurchaseRequest>(),
             "93 86 a2 69 64 a6 30 38 30 30 30 32 ab 70 72 6f 64 75 63 74 5f 6b 65 79 c0 a8 64 72 61 6d 61 "
             "5f 69 64 c0 aa 65 70 69 73 6f 64 65 5f 69 64 c0 aa 63 68 61 70 74 65 72 5f 69 64 c0 ab 70 72 "
             "6f 64 75 63 74 5f 6e 75 6d c0 83 a2 69 64 a6 30 38 30 30 30 31 a8 64 72 61 6d 61 5f 69 64 c0 "
             "aa 65 70 69 73 6f 64 65 5f 69 64 c0 " +
                 kStatusQuery},
            {"one product k of drama 12, episode 3, chapter 2",
             Made<LocalPurchaseRequest>([](LocalPurchaseRequest& r) {
                 r.SetProductKey("k");
                 r.SetProductNum(1);
                 r.SetDramaId(12);
                 r.SetEpisodeId(3);
                 r.SetChapterId(2);
             }),
             "93 86 a2 69 64 a6 30 38 30 30 30 32 ab 70 72 6f 64 75 63 74 5f 6b 65 79 a1 6b a8 64 72 61 6d "
             "61 5f 69 64 a2 31 32 aa 65 70 69 73 6f 64 65 5f 69 64 a1 33 aa 63 68 61 70 74 65 72 5f 69 64 "
             "a1 32 ab 70 72 6f 64 75 63 74 5f 6e 75 6d a1 31 83 a2 69 64 a6 30 38 30 30 30 31 a8 64 72 61 "
             "6d 61 5f 69 64 a2 31 32 aa 65 70 69 73 6f 64 65 5f 69 64 a1 33 " +
                 kStatusQuery},
            {"local product", Made<LocalProduct>([](LocalProduct& p) {
                 p.id = 1;
                 p.productKey = "k";
                 p.dramaId = 12;
                 p.rubyPrice = 300;
                 p.ownedCount = 1;
             }),
             "99 01 a1 6b 00 0c 00 00 cd 01 2c 00 01"},
        },
        {
            {"order keeps its code", "LocalPurchaseOrder", "81 a2 69 64 a6 39 39 39 39 39 39",
             R"({"id":"080002","productKey":null,"dramaId":null,"episodeId":null,"chapterId":null,"productNum":null})"},
            {"order without a code", "LocalPurchaseOrder", "80",
             R"({"id":"080002","productKey":null,"dramaId":null,"episodeId":null,"chapterId":null,"productNum":null})"},
            {"purchase answer skips the order's code", "LocalPurchaseResponse",
             "82 a6 30 38 30 30 30 32 81 a1 61 92 01 02 a6 30 38 30 30 30 31 91 95 01 a1 6b 00 0c 03",
             R"({"userStatus":null,"localProducts":[{"id":1,"productKey":"k","auxValue":0,"dramaId":12,"episodeId":3,"chapterId":0,"rubyPrice":0,"ticketPrice":0,"ownedCount":0}]})"},
            {"purchase answer of the status only", "LocalPurchaseResponse", "81 a6 30 35 30 30 30 31 80",
             R"({"userStatus":{"point":0,"ticket":0,"ruby":0,"lang":0,"freeTicketTimeStamp":0,"videoBonusTimeStamp":0,"email":null,"identifier":null},"localProducts":null})"},
            {"purchase answer from an empty map", "LocalPurchaseResponse", "80",
             R"({"userStatus":null,"localProducts":null})"},
            {"local product of five elements", "LocalProduct", "95 01 a1 6b 00 0c 03",
             R"({"id":1,"productKey":"k","auxValue":0,"dramaId":12,"episodeId":3,"chapterId":0,"rubyPrice":0,"ticketPrice":0,"ownedCount":0})"},
            {"local product of ten elements", "LocalProduct", "9a 01 a1 6b 00 0c 03 02 64 05 01 81 a1 61 c0",
             R"({"id":1,"productKey":"k","auxValue":0,"dramaId":12,"episodeId":3,"chapterId":2,"rubyPrice":100,"ticketPrice":5,"ownedCount":1})"},
            {"purchase request of one element", "LocalPurchaseRequest", "91 80",
             R"({"localPurchaseOrder":{"id":"080002","productKey":null,"dramaId":null,"episodeId":null,"chapterId":null,"productNum":null},"localProductListQuery":null,"userStatusQuery":null})"},
        });
}

TEST(ApiRecordsGolden, ExchangeAndKeywords) {
    Check(
        {
            {"exchange of an offer",
             Made<ExchangeRequest>([](ExchangeRequest& r) { r.SetOffer(5, 10, 2, 30); }),
             "92 85 a2 69 64 a6 30 36 30 30 30 34 a8 61 73 73 65 74 5f 69 64 a1 35 a9 61 73 73 65 74 5f 6e "
             "75 6d a2 31 30 b7 65 78 63 68 61 6e 67 65 5f 61 73 73 65 74 5f 67 72 6f 75 70 5f 69 64 a1 32 "
             "b2 65 78 63 68 61 6e 67 65 5f 61 73 73 65 74 5f 6e 75 6d a2 33 30 " +
                 kStatusQuery},
            {"order without an asset", Made<ExchangeOrder>(),
             "85 a2 69 64 a6 30 36 30 30 30 34 a8 61 73 73 65 74 5f 69 64 c0 a9 61 73 73 65 74 5f 6e 75 6d "
             "c0 b7 65 78 63 68 61 6e 67 65 5f 61 73 73 65 74 5f 67 72 6f 75 70 5f 69 64 c0 b2 65 78 63 68 "
             "61 6e 67 65 5f 61 73 73 65 74 5f 6e 75 6d c0"},
            {"keyword query without a keyword", Made<DramaKeywordQuery>(),
             "82 a2 69 64 a6 30 32 30 30 30 35 a7 6b 65 79 77 6f 72 64 c0"},
            {"keyword request", Made<DramaKeywordRequest>(),
             "91 82 a2 69 64 a6 30 32 30 30 30 35 a7 6b 65 79 77 6f 72 64 c0"},
            {"keyword answer, whatever it holds", Made<DramaKeywordResponse>([](DramaKeywordResponse& r) {
                 r.dramas = std::vector{std::make_shared<DramaListEntry>()};
             }),
             "90"},
            {"drama list entry of 300, new", Made<DramaListEntry>([](DramaListEntry& e) {
                 e.dramaId = 300;
                 e.newFlag = 1;
             }),
             "85 a8 64 72 61 6d 61 5f 69 64 cd 01 2c a5 74 69 74 6c 65 c0 a7 63 6f 6d 6d 65 6e 74 c0 a7 6e "
             "65 77 5f 66 6c 67 01 ac 70 61 63 6b 61 67 65 5f 6e 61 6d 65 c0"},
            {"drama list entry of -1", Made<DramaListEntry>([](DramaListEntry& e) { e.dramaId = -1; }),
             "85 a8 64 72 61 6d 61 5f 69 64 ff a5 74 69 74 6c 65 c0 a7 63 6f 6d 6d 65 6e 74 c0 a7 6e 65 77 "
             "5f 66 6c 67 00 ac 70 61 63 6b 61 67 65 5f 6e 61 6d 65 c0"},
        },
        {
            {"exchange order keeps its code", "ExchangeOrder", "81 a2 69 64 a6 30 35 30 30 30 31",
             R"({"id":"060004","assetId":null,"assetNum":null,"exchangeAssetGroupId":null,"exchangeAssetNum":null})"},
            {"an integer under the exchange order's code fails", "ExchangeOrder", "81 a2 69 64 01",
             "error: code is invalid. code:1 format:positive fixint"},
            {"exchange from an empty array", "ExchangeRequest", "90", R"({"order":null,"userStatus":null})"},
            {"exchange of three elements", "ExchangeRequest", "93 80 80 01",
             R"({"order":{"id":"060004","assetId":null,"assetNum":null,"exchangeAssetGroupId":null,"exchangeAssetNum":null},"userStatus":{"deliveredIds":null,"id":"050001"}})"},
            {"exchange answer without the status", "ExchangeResponse", "81 a6 30 36 30 30 30 34 c3",
             R"({"userStatus":null})"},
            {"exchange answer of the status and more", "ExchangeResponse",
             "82 a6 30 35 30 30 30 31 81 a4 72 75 62 79 09 a6 30 36 30 30 30 34 80",
             R"({"userStatus":{"point":0,"ticket":0,"ruby":9,"lang":0,"freeTicketTimeStamp":0,"videoBonusTimeStamp":0,"email":null,"identifier":null}})"},
            {"keyword answer of two dramas", "DramaKeywordResponse", "92 81 a1 61 01 80",
             R"({"dramas":null})"},
            {"a map for the keyword answer fails", "DramaKeywordResponse", "81 a6 30 32 30 30 30 35 90",
             "error: code is invalid. code:129 format:fixmap"},
            {"keyword request from an empty array", "DramaKeywordRequest", "90", R"({"query":null})"},
        });
}

}  // namespace player::api_test

namespace player::api_test {

// A request read back from the wire may lack a command: its setters fail with the project's error.
TEST(ApiRecordsGolden, SettersOfARequestWithoutItsCommandsFail) {
    struct Case {
        const char* record;
        std::function<void(Record&)> set;
        const char* message;
    } cases[] = {
        {"LoginRequest", [](Record& r) { static_cast<LoginRequest&>(r).SetAccountId("u"); },
         "LoginRequest has no account"},
        {"LoginRequest", [](Record& r) { static_cast<LoginRequest&>(r).SetPackageName("p"); },
         "LoginRequest has no dramaInfo"},
        {"LoginRequest", [](Record& r) { static_cast<LoginRequest&>(r).SetConstantsVersion("0"); },
         "LoginRequest has no constants"},
        {"LoginRequest", [](Record& r) { static_cast<LoginRequest&>(r).SetAppType(1); },
         "LoginRequest has no languages"},
        {"RestartChapterRequest", [](Record& r) { static_cast<RestartChapterRequest&>(r).SetDramaId(1); },
         "RestartChapterRequest has no restartCall"},
        {"RestartChapterRequest", [](Record& r) { static_cast<RestartChapterRequest&>(r).SetSaveSlot(1); },
         "RestartChapterRequest has no restartCall"},
        {"SaveProgressRequest", [](Record& r) { static_cast<SaveProgressRequest&>(r).SetChapterId(1); },
         "SaveProgressRequest has no save_progress"},
        {"SaveProgressRequest", [](Record& r) { static_cast<SaveProgressRequest&>(r).SetNickname("n"); },
         "SaveProgressRequest has no nickname_update"},
        {"SaveProgressRequest", [](Record& r) { static_cast<SaveProgressRequest&>(r).SetAppVolume(1); },
         "SaveProgressRequest has no volume_report"},
        {"EndChapterRequest", [](Record& r) { static_cast<EndChapterRequest&>(r).SetData("{}"); },
         "EndChapterRequest has no saveSlotRecord"},
        {"EndChapterRequest", [](Record& r) { static_cast<EndChapterRequest&>(r).SetEpisodeId(1); },
         "EndChapterRequest has no endChapterQuery"},
        {"LocalPurchaseRequest", [](Record& r) { static_cast<LocalPurchaseRequest&>(r).SetProductKey("k"); },
         "LocalPurchaseRequest has no localPurchaseOrder"},
        {"DramaInfoRequest", [](Record& r) { static_cast<DramaInfoRequest&>(r).SetDramaId(1); },
         "DramaInfoRequest has no dramaInfoQuery"},
        {"LanguageListRequest", [](Record& r) { static_cast<LanguageListRequest&>(r).SetAppTypeId(1); },
         "LanguageListRequest has no command"},
        {"ExchangeRequest", [](Record& r) { static_cast<ExchangeRequest&>(r).SetOffer(1, 2, 3, 4); },
         "ExchangeRequest has no order"},
    };
    for (auto& c : cases) {
        int32_t size = 0;
        auto request = DecodeNamed(RecordNamed(std::string("Api.") + c.record), FromHex("90"), size);
        try {
            c.set(*request);
            ADD_FAILURE() << c.message;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Attaching analytics needs no command of its own.
    int32_t size = 0;
    auto login =
        std::static_pointer_cast<LoginRequest>(DecodeNamed(LoginRequest::Info(), FromHex("90"), size));
    login->AttachAnalytics("{}");
    ASSERT_TRUE(login->analytics);
    EXPECT_EQ(login->analytics->json, "{}");
}

}  // namespace player::api_test

namespace player::api_test {

const std::string kTwoEmptySlotLists = "82 a6 30 35 30 30 30 31 c0 a6 30 35 30 30 30 35 c0";

TEST(ApiRecordsGolden, LoadJumpAndReset) {
    Check(
        {
            {"load result of nothing: 17 bytes", Made<LoadProgressResult>(), kTwoEmptySlotLists},
            {"load result of an empty slot list",
             Made<LoadProgressResult>([](LoadProgressResult& r) { r.save_slots.emplace(); }),
             "82 a6 30 35 30 30 30 31 c0 a6 30 35 30 30 30 35 90"},
            {"open chapter as constructed", Made<OpenChapterRequest>(),
             "94 85 a2 69 64 a6 30 35 30 30 30 38 a8 64 72 61 6d 61 5f 69 64 c0 aa 65 70 69 73 6f 64 65 5f "
             "69 64 c0 aa 63 68 61 70 74 65 72 5f 69 64 c0 a9 73 61 76 65 5f 73 6c 6f 74 c0 " +
                 kStatusQuery +
                 " 82 a2 69 64 a6 30 35 30 30 30 35 a8 64 72 61 6d 61 5f 69 64 c0 82 a2 69 64 a6 30 35 30 30 "
                 "31 34 a8 64 72 61 6d 61 5f 69 64 c0"},
            {"open chapter 3 of episode 12 of drama 7, slot 1",
             Made<OpenChapterRequest>([](OpenChapterRequest& r) {
                 r.SetDramaId(7);
                 r.SetEpisodeId(12);
                 r.SetChapterId(3);
                 r.SetSaveSlot(1);
             }),
             "94 85 a2 69 64 a6 30 35 30 30 30 38 a8 64 72 61 6d 61 5f 69 64 a1 37 aa 65 70 69 73 6f 64 65 "
             "5f 69 64 a2 31 32 aa 63 68 61 70 74 65 72 5f 69 64 a1 33 a9 73 61 76 65 5f 73 6c 6f 74 a1 31 " +
                 kStatusQuery +
                 " 82 a2 69 64 a6 30 35 30 30 30 35 a8 64 72 61 6d 61 5f 69 64 a1 37 82 a2 69 64 a6 30 35 30 "
                 "30 31 34 a8 64 72 61 6d 61 5f 69 64 a1 37"},
            {"jump command as constructed: 56 bytes", Made<JumpToChapterCommand>(),
             "85 a2 69 64 a6 30 35 30 30 31 39 a8 64 72 61 6d 61 5f 69 64 c0 aa 65 70 69 73 6f 64 65 5f 69 "
             "64 c0 aa 63 68 61 70 74 65 72 5f 69 64 c0 a9 73 61 76 65 5f 73 6c 6f 74 c0"},
            {"jump to chapter 2 of episode 12 of drama 3, slot 1: the command's 61 bytes",
             Made<JumpToChapterRequest>([](JumpToChapterRequest& r) {
                 r.SetDramaId(3);
                 r.SetEpisodeId(12);
                 r.SetChapterId(2);
                 r.SetSaveSlot(1);
             }),
             "94 85 a2 69 64 a6 30 35 30 30 31 39 a8 64 72 61 6d 61 5f 69 64 a1 33 aa 65 70 69 73 6f 64 65 "
             "5f 69 64 a2 31 32 aa 63 68 61 70 74 65 72 5f 69 64 a1 32 a9 73 61 76 65 5f 73 6c 6f 74 a1 31 " +
                 kStatusQuery +
                 " 83 a2 69 64 a6 30 35 30 30 30 35 a8 64 72 61 6d 61 5f 69 64 a1 33 aa 65 70 69 73 6f 64 65 "
                 "5f 69 64 a2 31 32 82 a2 69 64 a6 30 35 30 30 31 34 a8 64 72 61 6d 61 5f 69 64 a1 33"},
            {"jump request of nils", Made<JumpToChapterRequest>([](JumpToChapterRequest& r) {
                 r.jump_to_chapter = nullptr;
                 r.status_query = nullptr;
                 r.save_slots_query = nullptr;
                 r.nicknames_query = nullptr;
             }),
             "94 c0 c0 c0 c0"},
            {"jump result of nothing: 17 bytes", Made<JumpToChapterResult>(), kTwoEmptySlotLists},
            {"reset of episode 12 of drama 3, slot 1: 48 bytes and its request",
             Made<ProgressResetRequest>([](ProgressResetRequest& r) {
                 r.SetDramaId(3);
                 r.SetEpisodeId(12);
                 r.SetSaveSlot(1);
             }),
             "91 84 a2 69 64 a6 30 35 30 30 30 36 a8 64 72 61 6d 61 5f 69 64 a1 33 aa 65 70 69 73 6f 64 65 "
             "5f 69 64 a2 31 32 a9 73 61 76 65 5f 73 6c 6f 74 a1 31"},
            {"reset of episode 0",
             Made<ProgressResetCommand>([](ProgressResetCommand& c) { c.episode_id = "0"; }),
             "84 a2 69 64 a6 30 35 30 30 30 36 a8 64 72 61 6d 61 5f 69 64 c0 aa 65 70 69 73 6f 64 65 5f 69 "
             "64 a1 30 a9 73 61 76 65 5f 73 6c 6f 74 c0"},
            {"reset result", Made<ProgressResetResult>(), "80"},
        },
        {
            {"load result skips the other codes", "LoadProgressResult",
             "84 a6 30 35 30 30 30 38 c3 a6 30 35 30 30 30 35 92 81 a8 64 72 61 6d 61 5f 69 64 01 81 a8 64 "
             "72 61 6d 61 5f 69 64 02 a6 30 35 30 30 31 34 91 80 a6 30 35 30 30 30 31 80",
             R"({"user_status":{"point":0,"ticket":0,"ruby":0,"lang":0,"freeTicketTimeStamp":0,"videoBonusTimeStamp":0,"email":null,"identifier":null},"save_slots":[{"drama_id":1,"episode_id":0,"story_id":0,"language_id":0,"chapter_id":0,"command_id":0,"save_slot":0,"point":0,"last_played_at":null,"serial":0,"version":null,"data":null},{"drama_id":2,"episode_id":0,"story_id":0,"language_id":0,"chapter_id":0,"command_id":0,"save_slot":0,"point":0,"last_played_at":null,"serial":0,"version":null,"data":null}]})"},
            {"load result of a nil slot list", "LoadProgressResult", "81 a6 30 35 30 30 30 35 c0",
             R"({"user_status":null,"save_slots":null})"},
            {"open chapter query keeps its code, keys reversed", "OpenChapterQuery",
             "83 a9 73 61 76 65 5f 73 6c 6f 74 a1 31 a8 64 72 61 6d 61 5f 69 64 a1 37 a2 69 64 a6 30 30 30 "
             "30 30 30",
             R"({"id":"050008","dramaId":"7","episodeId":null,"chapterId":null,"saveSlot":"1"})"},
            {"open chapter of two elements", "OpenChapterRequest", "92 80 80",
             R"({"openChapterQuery":{"id":"050008","dramaId":null,"episodeId":null,"chapterId":null,"saveSlot":null},"userStatusQuery":{"deliveredIds":null,"id":"050001"},"dramaSavesQuery":null,"nicknameListQuery":null})"},
            {"open chapter from an empty array", "OpenChapterRequest", "90",
             R"({"openChapterQuery":null,"userStatusQuery":null,"dramaSavesQuery":null,"nicknameListQuery":null})"},
            {"jump command from an empty map", "JumpToChapterCommand", "80",
             R"({"id":"050019","drama_id":null,"episode_id":null,"chapter_id":null,"save_slot":null})"},
            {"jump command with a nil code and a key in another case", "JumpToChapterCommand",
             "82 a2 69 64 c0 a8 44 72 61 6d 61 5f 69 64 a1 33",
             R"({"id":"050019","drama_id":null,"episode_id":null,"chapter_id":null,"save_slot":null})"},
            {"jump of two elements", "JumpToChapterRequest", "92 80 80",
             R"({"jump_to_chapter":{"id":"050019","drama_id":null,"episode_id":null,"chapter_id":null,"save_slot":null},"status_query":{"deliveredIds":null,"id":"050001"},"save_slots_query":null,"nicknames_query":null})"},
            {"jump of five elements", "JumpToChapterRequest", "95 c0 c0 c0 c0 01",
             R"({"jump_to_chapter":null,"status_query":null,"save_slots_query":null,"nicknames_query":null})"},
            {"jump result skips 050019 and 050014", "JumpToChapterResult",
             "84 a6 30 35 30 30 31 39 c3 a6 30 35 30 30 31 34 90 a6 30 35 30 30 30 35 90 a6 30 35 30 30 30 "
             "31 c0",
             R"({"user_status":null,"save_slots":[]})"},
            {"reset result skips every key", "ProgressResetResult", "81 a1 61 81 a1 62 90", "{}"},
            {"reset command keeps its code", "ProgressResetCommand", "81 a2 69 64 a6 30 35 30 30 30 39",
             R"({"id":"050006","drama_id":null,"episode_id":null,"save_slot":null})"},
            {"reset from an empty array", "ProgressResetRequest", "90", R"({"command":null})"},
        });
}

TEST(ApiRecordsGolden, SmallCalls) {
    Check(
        {
            {"012001 command: 11 bytes", Made<Command012001>(), "81 a2 69 64 a6 30 31 32 30 30 31"},
            {"012001 request: 12 bytes", Made<Command012001Request>(), "91 81 a2 69 64 a6 30 31 32 30 30 31"},
            {"012001 result", Made<Command012001Result>(), "80"},
            {"string list command: 11 bytes", Made<StringListCommand>(), "81 a2 69 64 a6 30 31 32 30 30 34"},
            {"string list request: 12 bytes", Made<StringListRequest>(),
             "91 81 a2 69 64 a6 30 31 32 30 30 34"},
            {"string list request without its command",
             Made<StringListRequest>([](StringListRequest& r) { r.command = nullptr; }), "91 c0"},
            {"string list result of nothing", Made<StringListResult>(), "81 a6 30 31 32 30 30 34 c0"},
            {"shop product 15: 30 bytes",
             Made<ShopProductRequest>([](ShopProductRequest& r) { r.SetShopProductId(15); }),
             "92 82 a2 69 64 a6 30 36 30 30 30 33 af 73 68 6f 70 5f 70 72 6f 64 75 63 74 5f 69 64 a2 31 35 " +
                 kStatusQuery},
            {"shop product without an identifier: 28 bytes", Made<ShopProductCommand>(),
             "82 a2 69 64 a6 30 36 30 30 30 33 af 73 68 6f 70 5f 70 72 6f 64 75 63 74 5f 69 64 c0"},
            {"asset 7, three of them: 34 bytes", Made<AssetRequest>([](AssetRequest& r) {
                 r.SetAssetId(7);
                 r.SetAssetNum(3);
             }),
             "92 83 a2 69 64 a6 30 31 32 30 30 33 a8 61 73 73 65 74 5f 69 64 a1 37 a9 61 73 73 65 74 5f 6e "
             "75 6d a1 33 " +
                 kStatusQuery},
            {"asset result", Made<AssetResult>(), "81 a6 30 35 30 30 30 31 c0"},
            {"manifest list of drama 12, serial 3: 32 bytes",
             Made<ManifestListRequest>([](ManifestListRequest& r) {
                 r.SetDramaId(12);
                 r.SetSerial(3);
             }),
             "91 83 a2 69 64 a6 30 32 30 30 30 37 a8 64 72 61 6d 61 5f 69 64 a2 31 32 a6 73 65 72 69 61 6c "
             "a1 33"},
            {"manifest list result of nothing", Made<ManifestListResult>(), "81 a6 30 32 30 30 30 37 c0"},
            {"condition report x, y and an empty trace: 38 bytes",
             Made<ConditionReportRequest>([](ConditionReportRequest& r) {
                 r.SetCondition("x");
                 r.SetType("y");
                 r.SetTrace("");
             }),
             "91 84 a2 69 64 a6 30 31 31 30 30 35 a9 63 6f 6e 64 69 74 69 6f 6e a1 78 a4 74 79 70 65 a1 79 "
             "a5 74 72 61 63 65 a0"},
            {"condition report of nothing: 36 bytes", Made<ConditionReportRequest>(),
             "91 84 a2 69 64 a6 30 31 31 30 30 35 a9 63 6f 6e 64 69 74 69 6f 6e c0 a4 74 79 70 65 c0 a5 74 "
             "72 61 63 65 c0"},
            {"condition report answer", Made<ConditionReportResponse>(), "80"},
            {"error report as constructed: 30 bytes", Made<RequestErrorReportRequest>(),
             "91 83 a2 69 64 a6 30 31 31 30 30 34 a7 72 65 71 75 65 73 74 c0 a8 72 65 73 70 6f 6e 73 65 c0"},
            {"error report of a request and its error",
             Made<RequestErrorReportRequest>([](RequestErrorReportRequest& r) {
                 r.SetRequest("[1]");
                 r.SetResponse("e");
             }),
             "91 83 a2 69 64 a6 30 31 31 30 30 34 a7 72 65 71 75 65 73 74 a3 5b 31 5d a8 72 65 73 70 6f 6e "
             "73 65 a1 65"},
            {"error report answer", Made<RequestErrorReportResult>(), "80"},
            {"app address of app.test: 34 bytes",
             Made<AppUrlRequest>([](AppUrlRequest& r) { r.SetPackageName("app.test"); }),
             "91 82 a2 69 64 a6 30 31 30 30 30 33 ac 70 61 63 6b 61 67 65 5f 6e 61 6d 65 a8 61 70 70 2e 74 "
             "65 73 74"},
            {"app address of no package: 26 bytes", Made<AppUrlRequest>(),
             "91 82 a2 69 64 a6 30 31 30 30 30 33 ac 70 61 63 6b 61 67 65 5f 6e 61 6d 65 c0"},
            {"app address of an empty package",
             Made<AppUrlRequest>([](AppUrlRequest& r) { r.SetPackageName(""); }),
             "91 82 a2 69 64 a6 30 31 30 30 30 33 ac 70 61 63 6b 61 67 65 5f 6e 61 6d 65 a0"},
            {"app address answer abc: 17 bytes", Made<AppUrlResponse>([](AppUrlResponse& r) {
                 r.appUrl = std::make_shared<AppUrlData>();
                 r.appUrl->url = "abc";
             }),
             "81 a6 30 31 30 30 30 33 81 a3 75 72 6c a3 61 62 63"},
        },
        {
            {"012001 result of a map of entries", "Command012001Result", "82 a1 61 c3 a1 62 92 01 80", "{}"},
            {"012001 command with another code", "Command012001", "82 a2 69 64 a6 30 31 32 30 30 34 a1 78 01",
             R"({"id":"012001"})"},
            {"012001 request of two elements", "Command012001Request", "92 80 80",
             R"({"command":{"id":"012001"}})"},
            {"string list of a nil and x", "StringListResult", "81 a6 30 31 32 30 30 34 92 c0 a1 78",
             R"({"strings":[null,"x"]})"},
            {"string list of an empty list", "StringListResult", "81 a6 30 31 32 30 30 34 90",
             R"({"strings":[]})"},
            {"string list request of three elements", "StringListRequest", "93 80 01 02",
             R"({"command":{"id":"012004"}})"},
            {"shop product command keys reversed, with another code", "ShopProductCommand",
             "82 af 73 68 6f 70 5f 70 72 6f 64 75 63 74 5f 69 64 a1 35 a2 69 64 a6 30 36 30 30 30 31",
             R"({"id":"060003","shop_product_id":"5"})"},
            {"shop product key in another case", "ShopProductCommand", "81 a2 49 44 a1 31",
             R"({"id":"060003","shop_product_id":null})"},
            {"shop product of one element", "ShopProductRequest", "91 80",
             R"({"command":{"id":"060003","shop_product_id":null},"user_status":null})"},
            {"asset command of a count only", "AssetCommand", "81 a9 61 73 73 65 74 5f 6e 75 6d a1 33",
             R"({"id":"012003","asset_id":null,"asset_num":"3"})"},
            {"asset result of nil", "AssetResult", "81 a6 30 35 30 30 30 31 c0", R"({"user_status":null})"},
            {"manifest command of a drama only", "ManifestListCommand", "81 a8 64 72 61 6d 61 5f 69 64 a1 35",
             R"({"id":"020007","drama_id":"5","serial":null})"},
            {"manifest list of three elements", "ManifestListRequest", "93 80 80 80",
             R"({"command":{"id":"020007","drama_id":null,"serial":null}})"},
            {"condition report answer skips what it holds", "ConditionReportResponse",
             "81 a6 30 31 31 30 30 35 93 01 a1 78 81 a1 79 c0", "{}"},
            {"condition query with another code and only a condition", "ConditionReportQuery",
             "82 a2 69 64 a6 30 30 30 30 30 30 a9 63 6f 6e 64 69 74 69 6f 6e a1 63",
             R"({"id":"011005","condition":"c","type":null,"trace":null})"},
            {"condition report from an empty array", "ConditionReportRequest", "90",
             R"({"conditionReportQuery":null})"},
            {"condition report of two elements", "ConditionReportRequest", "92 80 80",
             R"({"conditionReportQuery":{"id":"011005","condition":null,"type":null,"trace":null}})"},
            {"error report answer with entries", "RequestErrorReportResult", "81 a4 64 61 74 61 92 01 02",
             "{}"},
            {"error report from an empty array", "RequestErrorReportRequest", "90", R"({"report":null})"},
            {"app address answer from an empty map", "AppUrlResponse", "80", R"({"appUrl":null})"},
            {"app address answer skips the status", "AppUrlResponse",
             "82 a6 30 35 30 30 30 31 80 a6 30 31 30 30 30 33 81 a3 75 72 6c a1 75",
             R"({"appUrl":{"url":"u"}})"},
            {"app address query keeps its code", "AppUrlQuery", "81 a2 69 64 a6 30 31 30 30 30 34",
             R"({"id":"010003","package_name":null})"},
        });

    // The decimal texts of the numeric setters.
    ShopProductRequest shop;
    for (auto [id, text] :
         std::vector<std::pair<int32_t, const char*>>{{0, "0"}, {-5, "-5"}, {2147483647, "2147483647"}}) {
        shop.SetShopProductId(id);
        EXPECT_EQ(shop.command->shop_product_id, text);
    }
    AssetRequest asset;
    asset.SetAssetNum(-1);
    EXPECT_EQ(asset.command->asset_num, "-1");
}

}  // namespace player::api_test

namespace player::api_test {

const std::string kStoryReport57 =
    "91 85 a2 69 64 a6 30 31 31 30 30 33 a8 64 72 61 6d 61 5f 69 64 a1 33 aa 65 70 69 73 6f 64 65 5f 69 64 "
    "a2 31 32 aa 63 68 61 70 74 65 72 5f 69 64 a1 32 a4 64 65 73 63 a1 78";

std::function<std::shared_ptr<Record>()> StoryReport(int32_t drama, ApiCountMap values) {
    return Made<StoryReportRequest>([drama, values](StoryReportRequest& r) {
        r.SetDramaId(drama);
        r.SetEpisodeId(12);
        r.SetChapterId(2);
        r.SetDesc("x");
        r.AddValues(values);
    });
}

TEST(ApiRecordsGolden, PurchasesAndReports) {
    ApiCountMap eleven = OrderedMap<std::string, int32_t>{};
    for (int i = 0; i < 11; ++i) eleven->insert("v" + std::to_string(i), i);
    std::string sixteen =
        "91 de 00 10" + kStoryReport57.substr(5) +
        " a2 76 30 a1 30 a2 76 31 a1 31 a2 76 32 a1 32 a2 76 33 a1 33 a2 76 34 a1 34 a2 76 35 a1 35 "
        "a2 76 36 a1 36 a2 76 37 a1 37 a2 76 38 a1 38 a2 76 39 a1 39 a3 76 31 30 a2 31 30";
    Check(
        {
            {"purchase receipt command as constructed: 52 bytes", Made<PurchaseReceiptCommand>(),
             "84 a2 69 64 a6 30 36 30 30 30 36 a7 72 65 63 65 69 70 74 c0 ad 63 75 72 72 65 6e 63 79 5f 63 "
             "6f 64 65 c0 af 6c 6f 63 61 6c 69 7a 65 64 5f 70 72 69 63 65 c0"},
            {"purchase receipt result of nothing: 17 bytes", Made<PurchaseReceiptResult>(),
             "82 a6 30 36 30 30 30 36 c0 a6 30 35 30 30 30 31 c0"},
            {"purchase receipt request of nils", Made<PurchaseReceiptRequest>([](PurchaseReceiptRequest& r) {
                 r.purchase = nullptr;
                 r.user_status = nullptr;
             }),
             "92 c0 c0"},
            {"purchase of 4.99 EUR", Made<PurchaseReceiptRequest>([](PurchaseReceiptRequest& r) {
                 r.SetReceipt("r");
                 r.SetCurrencyCode("EUR");
                 r.SetPrice({false, 499, 2});
             }),
             "92 84 a2 69 64 a6 30 36 30 30 30 36 a7 72 65 63 65 69 70 74 a1 72 ad 63 75 72 72 65 6e 63 79 "
             "5f 63 6f 64 65 a3 45 55 52 af 6c 6f 63 61 6c 69 7a 65 64 5f 70 72 69 63 65 a4 34 2e 39 39 " +
                 kStatusQuery},
            {"store receipt of 1.50 EUR", Made<StoreReceiptRequest>([](StoreReceiptRequest& r) {
                 r.SetReceipt("r");
                 r.SetCurrencyCode("EUR");
                 r.SetPrice({false, 150, 2});
             }),
             "92 84 a2 69 64 a6 30 36 30 30 30 35 a7 72 65 63 65 69 70 74 a1 72 ad 63 75 72 72 65 6e 63 79 "
             "5f 63 6f 64 65 a3 45 55 52 af 6c 6f 63 61 6c 69 7a 65 64 5f 70 72 69 63 65 a4 31 2e 35 30 " +
                 kStatusQuery},
            {"store receipt result of nothing", Made<StoreReceiptResult>(),
             "82 a6 30 36 30 30 30 35 c0 a6 30 35 30 30 30 31 c0"},
            {"completion of two transactions", Made<PurchaseCompleteRequest>([](PurchaseCompleteRequest& r) {
                 r.SetTransactionIds(std::vector<ApiText>{"t1", "t2"});
             }),
             "91 82 a2 69 64 a6 30 36 30 30 30 38 af 74 72 61 6e 73 61 63 74 69 6f 6e 5f 69 64 73 92 a2 74 "
             "31 a2 74 32"},
            {"completion result", Made<PurchaseCompleteResult>(), "80"},
            {"story report of drama 3, episode 12, chapter 2 and x: 57 bytes", StoryReport(3, std::nullopt),
             kStoryReport57},
            {"story report with the value n of 7: 61 bytes",
             StoryReport(3, OrderedMap<std::string, int32_t>{{"n", 7}}),
             "91 86" + kStoryReport57.substr(5) + " a1 6e a1 37"},
            {"story report values never replace the fixed entries",
             StoryReport(3, OrderedMap<std::string, int32_t>{{"drama_id", 9}, {"id", 5}}), kStoryReport57},
            {"story report of drama -1", StoryReport(-1, std::nullopt),
             "91 85 a2 69 64 a6 30 31 31 30 30 33 a8 64 72 61 6d 61 5f 69 64 a2 2d 31 aa 65 70 69 73 6f 64 "
             "65 5f 69 64 a2 31 32 aa 63 68 61 70 74 65 72 5f 69 64 a1 32 a4 64 65 73 63 a1 78"},
            {"story report of sixteen entries takes a map 16 header", StoryReport(3, eleven), sixteen},
            {"story report result", Made<StoryReportResult>(), "80"},
        },
        {
            {"purchase receipt command keeps its code, keys reversed", "PurchaseReceiptCommand",
             "83 af 6c 6f 63 61 6c 69 7a 65 64 5f 70 72 69 63 65 a1 31 a7 72 65 63 65 69 70 74 a1 72 a2 69 "
             "64 c0",
             R"({"id":"060006","receipt":"r","currency_code":null,"localized_price":"1"})"},
            {"purchase receipt of one element", "PurchaseReceiptRequest", "91 80",
             R"({"purchase":{"id":"060006","receipt":null,"currency_code":null,"localized_price":null},"user_status":null})"},
            {"purchase receipt of three elements", "PurchaseReceiptRequest", "93 c0 c0 01",
             R"({"purchase":null,"user_status":null})"},
            {"purchase receipt result of an empty list", "PurchaseReceiptResult",
             "81 a6 30 36 30 30 30 36 90", R"({"transaction_ids":[],"user_status":null})"},
            {"purchase receipt result of a nil list", "PurchaseReceiptResult", "81 a6 30 36 30 30 30 36 c0",
             R"({"transaction_ids":null,"user_status":null})"},
            {"store receipt result of two texts", "StoreReceiptResult",
             "82 a6 30 35 30 30 30 31 80 a6 30 36 30 30 30 35 92 a1 61 a1 62",
             R"({"transaction_ids":["a","b"],"user_status":{"point":0,"ticket":0,"ruby":0,"lang":0,"freeTicketTimeStamp":0,"videoBonusTimeStamp":0,"email":null,"identifier":null}})"},
            {"completion command keeps its code", "PurchaseCompleteCommand",
             "81 a2 69 64 a6 30 36 30 30 30 36", R"({"id":"060008","transaction_ids":null})"},
            {"completion result skips what it holds", "PurchaseCompleteResult", "81 a6 30 36 30 30 30 38 90",
             "{}"},
            {"story report of an empty map holds no code", "StoryReportRequest", "91 80",
             R"({"command":{}})"},
            {"story report from an empty array", "StoryReportRequest", "90", R"({"command":null})"},
            {"story report of a nil command", "StoryReportRequest", "91 c0", R"({"command":null})"},
            {"story report with a nil value", "StoryReportRequest", "91 82 a2 69 64 a1 31 a1 6b c0",
             R"({"command":{"id":"1","k":null}})"},
            {"story report with a key twice fails", "StoryReportRequest", "91 82 a1 61 a0 a1 61 a0",
             "error: An item with the same key has already been added. Key: a"},
            {"story report with a nil key fails", "StoryReportRequest", "91 81 c0 a0",
             "error: A map key cannot be nil."},
            {"story report result skips what it holds", "StoryReportResult", "81 a1 61 92 01 02", "{}"},
        });

    // The price texts, by the invariant rules.
    struct PriceCase {
        Decimal price;
        const char* text;
    } prices[] = {
        {{false, 499, 2}, "4.99"},
        {{false, 150, 2}, "1.50"},
        {{false, 160, 0}, "160"},
        {{false, 0, 2}, "0.00"},
        {{false, 1, 5}, "0.00001"},
        {{true, 499, 2}, "-4.99"},
        {{true, 0, 1}, "0.0"},
        {{false, 5, 28}, "0.0000000000000000000000000005"},
        {{false, static_cast<unsigned __int128>(99999999999999999ull) * 1000000000000ull + 999999999999ull,
          0},
         "99999999999999999999999999999"},
    };
    for (auto& p : prices) EXPECT_EQ(DecimalText(p.price), p.text);
    unsigned __int128 thirty = static_cast<unsigned __int128>(100000000000000000ull) * 10000000000000ull;
    EXPECT_THROW(DecimalText({false, thirty, 0}), Error);  // 30 digits
    EXPECT_THROW(DecimalText({false, 1, 29}), Error);
    EXPECT_THROW(DecimalText({false, 1, -1}), Error);

    // A store's price text reads back as the same decimal; anything else is no price.
    for (auto& p : prices) {
        auto read = ParseDecimal(p.text);
        ASSERT_TRUE(read) << p.text;
        EXPECT_EQ(DecimalText(*read), p.text);
        EXPECT_EQ(read->scale, p.price.scale) << p.text;
    }
    EXPECT_EQ(DecimalText(*ParseDecimal("007.10")), "7.10");
    for (const char* bad : {"", "-", ".5", "5.", "4,99", "1e3", "+1", " 1", "1.2.3", "0.00000000000000000000000000001",
                            "123456789012345678901234567890"})
        EXPECT_FALSE(ParseDecimal(bad)) << bad;

    StoryReportRequest report;
    EXPECT_THROW(report.SetDesc(std::nullopt), Error);
    EXPECT_EQ(report.command->size(), 1u);
}

TEST(ApiRecordsGolden, ChatAndResources) {
    Check(
        {
            {"chat command as constructed: 88 bytes, in its request", Made<AIChatRequest>(),
             "91 88 a2 69 64 a6 30 39 30 30 30 31 a8 64 72 61 6d 61 5f 69 64 00 af 63 6f 6e 76 65 72 73 61 "
             "74 69 6f 6e 5f 69 64 c0 aa 63 6f 6d 6d 61 6e 64 5f 69 64 c0 aa 70 72 6f 66 69 6c 65 5f 69 64 "
             "c0 a4 74 79 70 65 00 a9 61 66 66 65 63 74 69 6f 6e 00 a7 6d 65 73 73 61 67 65 c0"},
            {"chat of drama -1, a yes/no chat of affection 200", Made<AIChatRequest>([](AIChatRequest& r) {
                 r.SetDramaId(-1);
                 r.SetConversationId("c");
                 r.SetCommandId("m");
                 r.SetProfileId("p");
                 r.SetType(AIChatType::YesNo);
                 r.SetAffection(200);
                 r.SetMessage("hi");
             }),
             "91 88 a2 69 64 a6 30 39 30 30 30 31 a8 64 72 61 6d 61 5f 69 64 ff af 63 6f 6e 76 65 72 73 61 "
             "74 69 6f 6e 5f 69 64 a1 63 aa 63 6f 6d 6d 61 6e 64 5f 69 64 a1 6d aa 70 72 6f 66 69 6c 65 5f "
             "69 64 a1 70 a4 74 79 70 65 02 a9 61 66 66 65 63 74 69 6f 6e cc c8 a7 6d 65 73 73 61 67 65 a2 "
             "68 69"},
            {"chat reply of nothing: 53 bytes", Made<AIChatReply>(),
             "85 af 63 6f 6e 76 65 72 73 61 74 69 6f 6e 5f 69 64 c0 a7 6d 65 73 73 61 67 65 c0 a7 65 6d 6f "
             "74 69 6f 6e c0 a5 79 65 73 4e 6f c2 a8 66 69 6e 69 73 68 65 64 c2"},
            {"chat result of nothing: 9 bytes", Made<AIChatResult>(), "81 a6 30 39 30 30 30 31 c0"},
            {"resource command of drama 7: 46 bytes", Made<ResourceListCommand>([](ResourceListCommand& c) {
                 c.drama_id = 7;
                 c.hash_list.emplace();
             }),
             "84 a2 69 64 a6 30 32 30 30 30 32 a8 64 72 61 6d 61 5f 69 64 07 ac 70 61 63 6b 61 67 65 5f 6e "
             "61 6d 65 c0 a9 68 61 73 68 5f 6c 69 73 74 90"},
            {"resources of drama 12, package p, hashes a and b",
             Made<ResourcesListRequest>([](ResourcesListRequest& r) {
                 r.SetDramaId(12);
                 r.SetPackageName("p");
                 r.SetHashList(std::vector<ApiText>{"a", "b"});
             }),
             "91 84 a2 69 64 a6 30 32 30 30 30 32 a8 64 72 61 6d 61 5f 69 64 0c ac 70 61 63 6b 61 67 65 5f "
             "6e 61 6d 65 a1 70 a9 68 61 73 68 5f 6c 69 73 74 92 a1 61 a1 62"},
            {"resource command of drama 200 and a nil hash",
             Made<ResourceListCommand>([](ResourceListCommand& c) {
                 c.drama_id = 200;
                 c.hash_list = std::vector<ApiText>{std::nullopt};
             }),
             "84 a2 69 64 a6 30 32 30 30 30 32 a8 64 72 61 6d 61 5f 69 64 cc c8 ac 70 61 63 6b 61 67 65 5f "
             "6e 61 6d 65 c0 a9 68 61 73 68 5f 6c 69 73 74 91 c0"},
            {"resource entry u, h, no key, 300 KB", Made<ResourceInfoData>([](ResourceInfoData& e) {
                 e.url = "u";
                 e.hash = "h";
                 e.key = "";
                 e.sizeKb = 300;
             }),
             "95 a1 75 c0 a1 68 a0 cd 01 2c"},
        },
        {
            {"chat command keeps its code, keys reversed", "AIChatCommand",
             "83 a9 61 66 66 65 63 74 69 6f 6e d0 d8 a4 74 79 70 65 01 a2 69 64 a6 30 30 30 30 30 30",
             R"({"id":"090001","drama_id":0,"conversation_id":null,"command_id":null,"profile_id":null,"type":1,"affection":-40,"message":null})"},
            {"chat command with text for its type fails", "AIChatCommand", "81 a4 74 79 70 65 a1 31",
             "error: code is invalid. code:161 format:fixstr"},
            {"chat reply without its flags", "AIChatReply", "81 a7 6d 65 73 73 61 67 65 a4 5b 4d 43 5d",
             R"({"conversation_id":null,"message":"[MC]","emotion":null,"yesNo":false,"finished":false})"},
            {"chat reply with an integer flag fails", "AIChatReply", "81 a8 66 69 6e 69 73 68 65 64 01",
             "error: code is invalid."},
            {"chat from an empty array", "AIChatRequest", "90", R"({"chat":null})"},
            {"chat of two elements", "AIChatRequest", "92 80 80",
             R"({"chat":{"id":"090001","drama_id":0,"conversation_id":null,"command_id":null,"profile_id":null,"type":0,"affection":0,"message":null}})"},
            {"chat result of nil skips other keys", "AIChatResult", "82 a6 30 39 30 30 30 31 c0 a1 78 01",
             R"({"chat":null})"},
            {"resource command without a drama", "ResourceListCommand", "81 a9 68 61 73 68 5f 6c 69 73 74 c0",
             R"({"id":"020002","drama_id":0,"package_name":null,"hash_list":null})"},
            {"resource command from an empty map", "ResourceListCommand", "80",
             R"({"id":"020002","drama_id":0,"package_name":null,"hash_list":null})"},
            {"text for the resource drama fails", "ResourceListCommand",
             "81 a8 64 72 61 6d 61 5f 69 64 a1 37", "error: code is invalid. code:161 format:fixstr"},
            {"resources from an empty array", "ResourcesListRequest", "90", R"({"resourcesListQuery":null})"},
            {"resources answer skips other keys", "ResourcesListResponse",
             "82 a6 30 35 30 30 30 31 80 a6 30 32 30 30 30 32 91 94 a1 75 c0 a1 68 a0",
             R"({"resources":[{"url":"u","path":null,"hash":"h","key":"","sizeKb":0}]})"},
            {"resource entry of six elements", "ResourceInfoData", "96 a1 75 c0 a1 68 a0 05 a1 78",
             R"({"url":"u","path":null,"hash":"h","key":"","sizeKb":5})"},
        });
}

TEST(ApiRecordsGolden, LanguageTextsJackpotAndProgress) {
    Check(
        {
            {"set-language query of 3: 25 bytes",
             Made<SetLanguageQuery>([](SetLanguageQuery& q) { q.language_id = "3"; }),
             "82 a2 69 64 a6 30 35 30 30 30 37 ab 6c 61 6e 67 75 61 67 65 5f 69 64 a1 33"},
            {"set-language query of none", Made<SetLanguageQuery>(),
             "82 a2 69 64 a6 30 35 30 30 30 37 ab 6c 61 6e 67 75 61 67 65 5f 69 64 c0"},
            {"set-language request for 3",
             Made<SetLanguageRequest>([](SetLanguageRequest& r) { r.SetLanguageId(3); }),
             "92 82 a2 69 64 a6 30 35 30 30 30 37 ab 6c 61 6e 67 75 61 67 65 5f 69 64 a1 33 " + kStatusQuery},
            {"texts of language 3: 26 bytes", Made<I18NRequest>([](I18NRequest& r) { r.SetLanguageId(3); }),
             "91 82 a2 69 64 a6 30 37 30 30 30 32 ab 6c 61 6e 67 75 61 67 65 5f 69 64 a1 33"},
            {"texts of language 2, version 5, BUTTON_OK", Made<I18NResponse>([](I18NResponse& r) {
                 r.textSet = std::make_shared<I18NTextSet>();
                 r.textSet->language_id = 2;
                 r.textSet->version = "5";
                 auto entry = std::make_shared<I18NEntry>();
                 entry->textKey = "BUTTON_OK";
                 entry->text = "OK";
                 r.textSet->i18n = std::vector{entry};
             }),
             "81 a6 30 37 30 30 30 32 83 ab 6c 61 6e 67 75 61 67 65 5f 69 64 02 a7 76 65 72 73 69 6f 6e a1 "
             "35 a4 69 31 38 6e 91 92 a9 42 55 54 54 4f 4e 5f 4f 4b a2 4f 4b"},
            {"jackpot start: 31 bytes", Made<JackpotStartRequest>(),
             "92 81 a2 69 64 a6 30 31 33 30 30 31 " + kStatusQuery},
            {"jackpot result: 62 bytes", Made<JackpotResult>([](JackpotResult& j) {
                 j.point = 100;
                 j.prize = 5;
                 j.ad = 1;
                 j.available_at = 1700000000;
             }),
             "86 a5 70 6f 69 6e 74 64 a5 70 72 69 7a 65 05 a2 61 64 01 a9 61 64 6e 65 74 77 6f 72 6b c0 ac "
             "69 73 5f 61 76 61 69 6c 61 62 6c 65 c2 ac 61 76 61 69 6c 61 62 6c 65 5f 61 74 ce 65 53 f1 00"},
            {"minigame bonus command: 11 bytes, in its request", Made<MinigameAdBonusRequest>(),
             "92 81 a2 69 64 a6 30 31 33 30 30 32 " + kStatusQuery},
            {"minigame bonus of 150",
             Made<MinigameAdBonusPoints>([](MinigameAdBonusPoints& p) { p.point = 150; }),
             "81 a5 70 6f 69 6e 74 cc 96"},
            {"minigame bonus of 0", Made<MinigameAdBonusPoints>(), "81 a5 70 6f 69 6e 74 00"},
            {"minigame bonus result of 150: 25 bytes",
             Made<MinigameAdBonusResult>([](MinigameAdBonusResult& r) {
                 r.bonus = std::make_shared<MinigameAdBonusPoints>();
                 r.bonus->point = 150;
             }),
             "82 a6 30 31 33 30 30 32 81 a5 70 6f 69 6e 74 cc 96 a6 30 35 30 30 30 31 c0"},
            {"nickname Ann of drama 7", Made<DramaNickname>([](DramaNickname& n) {
                 n.drama_id = 7;
                 n.nickname = "Ann";
             }),
             "83 a8 64 72 61 6d 61 5f 69 64 07 a8 6e 69 63 6b 6e 61 6d 65 a3 41 6e 6e a7 76 65 72 73 69 6f "
             "6e c0"},
            {"ruby bonus of 300 on day 2", Made<RubyBonusState>([](RubyBonusState& b) {
                 b.available = true;
                 b.ruby = 300;
                 b.day = 2;
             }),
             "84 a9 61 76 61 69 6c 61 62 6c 65 c3 a4 72 75 62 79 cd 01 2c a3 64 61 79 02 a7 6e 65 78 74 5f "
             "74 73 00"},
            {"game progress of drama 5, episode 12, chapter 1, slot 1",
             Made<GameProgressRequest>([](GameProgressRequest& r) {
                 r.SetDramaId(5);
                 r.SetEpisodeId(12);
                 r.SetChapterId(1);
                 r.SetSaveSlot(1);
             }),
             "95 85 a2 69 64 a6 30 35 30 30 30 38 a8 64 72 61 6d 61 5f 69 64 a1 35 aa 65 70 69 73 6f 64 65 "
             "5f 69 64 a2 31 32 aa 63 68 61 70 74 65 72 5f 69 64 a1 31 a9 73 61 76 65 5f 73 6c 6f 74 a1 31 " +
                 kStatusQuery +
                 " 83 a2 69 64 a6 30 38 30 30 30 31 a8 64 72 61 6d 61 5f 69 64 a1 35 aa 65 70 69 73 6f 64 65 "
                 "5f 69 64 a1 30 82 a2 69 64 a6 30 35 30 30 30 35 a8 64 72 61 6d 61 5f 69 64 a1 35 82 a2 69 "
                 "64 a6 30 35 30 30 31 34 a8 64 72 61 6d 61 5f 69 64 a1 35"},
            {"game progress answer of nothing", Made<GameProgressResponse>(),
             "85 a6 30 35 30 30 30 31 c0 a6 30 35 30 30 30 35 c0 a6 30 35 30 30 31 34 c0 a6 30 38 30 30 30 "
             "31 c0 a6 30 34 30 30 30 32 c0"},
        },
        {
            {"set-language answer skips other keys", "SetLanguageResponse",
             "82 a6 30 37 30 30 30 31 90 a6 30 35 30 30 30 31 81 a4 6c 61 6e 67 03",
             R"({"userStatus":{"point":0,"ticket":0,"ruby":0,"lang":3,"freeTicketTimeStamp":0,"videoBonusTimeStamp":0,"email":null,"identifier":null}})"},
            {"set-language request of one element", "SetLanguageRequest", "91 80",
             R"({"setLanguageQuery":{"id":"050007","language_id":null},"userStatusQuery":null})"},
            {"texts query keeps its code", "I18NQuery",
             "82 a2 69 64 a6 30 37 30 30 30 31 ab 6c 61 6e 67 75 61 67 65 5f 69 64 a1 34",
             R"({"id":"070002","language_id":"4"})"},
            {"texts answer keyed 070001 only", "I18NResponse", "81 a6 30 37 30 30 30 31 80",
             R"({"textSet":null})"},
            {"text entry of one element", "I18NEntry", "91 a1 6b", R"({"textKey":"k","text":null})"},
            {"text entry of three elements", "I18NEntry", "93 a1 6b a1 74 a1 78",
             R"({"textKey":"k","text":"t"})"},
            {"texts of an empty list", "I18NTextSet", "81 a4 69 31 38 6e 90",
             R"({"language_id":0,"version":null,"i18n":[]})"},
            {"text for the texts' language fails", "I18NTextSet",
             "81 ab 6c 61 6e 67 75 61 67 65 5f 69 64 a1 32",
             "error: code is invalid. code:161 format:fixstr"},
            {"jackpot answer in the other order, with another key", "JackpotStartResponse",
             "83 a6 30 35 30 30 30 31 80 a1 78 92 01 02 a6 30 31 33 30 30 31 81 a5 70 72 69 7a 65 03",
             R"({"jackpotResult":{"point":0,"prize":3,"ad":0,"adnetwork":null,"is_available":false,"available_at":0},"userStatus":{"point":0,"ticket":0,"ruby":0,"lang":0,"freeTicketTimeStamp":0,"videoBonusTimeStamp":0,"email":null,"identifier":null}})"},
            {"jackpot result without a network", "JackpotResult", "81 a5 70 6f 69 6e 74 fb",
             R"({"point":-5,"prize":0,"ad":0,"adnetwork":null,"is_available":false,"available_at":0})"},
            {"jackpot query keeps its code", "JackpotStartQuery", "81 a2 69 64 a6 30 30 30 30 30 30",
             R"({"id":"013001"})"},
            {"minigame bonus from an empty map", "MinigameAdBonusPoints", "80", R"({"point":0})"},
            {"minigame bonus in a wider form", "MinigameAdBonusPoints", "81 a5 70 6f 69 6e 74 d2 00 00 00 96",
             R"({"point":150})"},
            {"text for the minigame bonus fails", "MinigameAdBonusPoints", "81 a5 70 6f 69 6e 74 a1 31",
             "error: code is invalid. code:161 format:fixstr"},
            {"minigame bonus result of the status only", "MinigameAdBonusResult",
             "81 a6 30 35 30 30 30 31 80",
             R"({"bonus":null,"user_status":{"point":0,"ticket":0,"ruby":0,"lang":0,"freeTicketTimeStamp":0,"videoBonusTimeStamp":0,"email":null,"identifier":null}})"},
            {"minigame bonus request of three elements", "MinigameAdBonusRequest", "93 80 80 80",
             R"({"minigame":{"id":"013002"},"user_status":{"deliveredIds":null,"id":"050001"}})"},
            {"game progress answer skips 050008", "GameProgressResponse",
             "82 a6 30 35 30 30 30 38 81 a1 61 01 a6 30 35 30 30 31 34 91 81 a8 64 72 61 6d 61 5f 69 64 05",
             R"({"userStatus":null,"saves":null,"nicknames":[{"drama_id":5,"nickname":null,"version":null}],"ownedProducts":null,"rubyBonus":null})"},
            {"game progress of three elements", "GameProgressRequest", "93 80 80 80",
             R"({"chapterSaveQuery":{"id":"050008","dramaId":null,"episodeId":null,"chapterId":null,"saveSlot":null},"userStatusQuery":{"deliveredIds":null,"id":"050001"},"ownedProductsQuery":{"id":"080001","dramaId":null,"episodeId":null},"saveListQuery":null,"nicknameListQuery":null})"},
            {"game progress of seven elements", "GameProgressRequest", "97 c0 c0 c0 c0 c0 01 02",
             R"({"chapterSaveQuery":null,"userStatusQuery":null,"ownedProductsQuery":null,"saveListQuery":null,"nicknameListQuery":null})"},
            {"text for a nickname's drama fails", "DramaNickname", "81 a8 64 72 61 6d 61 5f 69 64 a1 37",
             "error: code is invalid. code:161 format:fixstr"},
        });

    // The owned products are asked for the whole drama, whatever the episode.
    GameProgressRequest progress;
    progress.SetEpisodeId(40);
    EXPECT_EQ(progress.chapterSaveQuery->episodeId, "40");
    EXPECT_EQ(progress.ownedProductsQuery->episodeId, "0");
}

}  // namespace player::api_test

namespace player::api_test {

// The worked requests, as the operation rows build them from their parameters.
TEST(ApiRecordsGolden, OperationRowsBuildTheWorkedRequests) {
    auto replaced = [](std::string hex, const std::string& from, const std::string& to) {
        for (size_t at = hex.find(from); at != std::string::npos; at = hex.find(from, at + to.size()))
            hex.replace(at, from.size(), to);
        return hex;
    };
    // The 204-byte frame, its account and package empty, constants version "0" and app type 2.
    std::string login = kLogin204;
    login = replaced(login, "aa 61 63 63 6f 75 6e 74 5f 69 64 c0", "aa 61 63 63 6f 75 6e 74 5f 69 64 a0");
    login = replaced(login, "ac 70 61 63 6b 61 67 65 5f 6e 61 6d 65 c0",
                     "ac 70 61 63 6b 61 67 65 5f 6e 61 6d 65 a0");
    login = replaced(login, "a7 76 65 72 73 69 6f 6e c0", "a7 76 65 72 73 69 6f 6e a1 30");
    login = replaced(login, "ab 61 70 70 5f 74 79 70 65 5f 69 64 c0",
                     "ab 61 70 70 5f 74 79 70 65 5f 69 64 a1 32");
    LoginParams loginParams;
    loginParams.app_type = 2;
    SaveProgressParams save;
    save.progress = {12, 34, 2, 5, 8, 1, "{}"};
    save.nickname = "Ann";
    save.system_volume = 0.75f;
    Check(
        {
            {"login",
             [&] { return std::static_pointer_cast<Record>(ApiOperations::Login().Build(loginParams)); },
             login},
            {"set-language for language 3",
             [] { return std::static_pointer_cast<Record>(ApiOperations::SetLanguage().Build({3})); },
             "92 82 a2 69 64 a6 30 35 30 30 30 37 ab 6c 61 6e 67 75 61 67 65 5f 69 64 a1 33 " + kStatusQuery},
            {"save of chapter 5",
             [&] { return std::static_pointer_cast<Record>(ApiOperations::SaveProgress().Build(save)); },
             "93 89 a2 69 64 a6 30 35 30 30 30 34 a8 64 72 61 6d 61 5f 69 64 a2 31 32 aa 65 70 69 73 6f 64 "
             "65 5f 69 64 a2 33 34 a8 73 74 6f 72 79 5f 69 64 a1 32 aa 63 68 61 70 74 65 72 5f 69 64 a1 35 "
             "aa 63 6f 6d 6d 61 6e 64 5f 69 64 a1 38 a5 70 6f 69 6e 74 a1 34 a9 73 61 76 65 5f 73 6c 6f 74 "
             "a1 31 a4 64 61 74 61 a2 7b 7d 83 a2 69 64 a6 30 35 30 30 31 35 a8 64 72 61 6d 61 5f 69 64 a2 "
             "31 32 a8 6e 69 63 6b 6e 61 6d 65 a3 41 6e 6e 86 a2 69 64 a6 30 31 31 30 30 36 a8 64 72 61 6d "
             "61 5f 69 64 a2 31 32 aa 65 70 69 73 6f 64 65 5f 69 64 a2 33 34 aa 63 68 61 70 74 65 72 5f 69 "
             "64 a1 35 a9 73 79 73 74 65 6d 76 6f 6c a4 30 2e 37 35 a6 61 70 70 76 6f 6c a1 31"},
        },
        {});
    EXPECT_EQ(FromHex(login).size(), 206u);
}

}  // namespace player::api_test
