#include "wire/records/LocalPurchaseApi.h"

namespace player {

PLAYER_DEFINE_RECORD(LocalPurchaseOrder, "Api.LocalPurchaseOrder", Record) {
    r.wireMap({{"id", "id", &LocalPurchaseOrder::id, WireFlag::WriteOnly},
               {"product_key", "productKey", &LocalPurchaseOrder::productKey},
               {"drama_id", "dramaId", &LocalPurchaseOrder::dramaId},
               {"episode_id", "episodeId", &LocalPurchaseOrder::episodeId},
               {"chapter_id", "chapterId", &LocalPurchaseOrder::chapterId},
               {"product_num", "productNum", &LocalPurchaseOrder::productNum}});
}

PLAYER_DEFINE_RECORD(LocalProductListQuery, "Api.LocalProductListQuery", Record) {
    r.wireMap({{"id", "id", &LocalProductListQuery::id, WireFlag::WriteOnly},
               {"drama_id", "dramaId", &LocalProductListQuery::dramaId},
               {"episode_id", "episodeId", &LocalProductListQuery::episodeId}});
}

PLAYER_DEFINE_RECORD(LocalPurchaseRequest, "Api.LocalPurchaseRequest", Record) {
    r.wireArray({{0, "localPurchaseOrder", &LocalPurchaseRequest::localPurchaseOrder},
                 {1, "localProductListQuery", &LocalPurchaseRequest::localProductListQuery},
                 {2, "userStatusQuery", &LocalPurchaseRequest::userStatusQuery}});
}

PLAYER_DEFINE_RECORD(LocalProduct, "Api.LocalProduct", Record) {
    r.wireArray({{0, "id", &LocalProduct::id},
                 {1, "productKey", &LocalProduct::productKey},
                 {2, "auxValue", &LocalProduct::auxValue},
                 {3, "dramaId", &LocalProduct::dramaId},
                 {4, "episodeId", &LocalProduct::episodeId},
                 {5, "chapterId", &LocalProduct::chapterId},
                 {6, "rubyPrice", &LocalProduct::rubyPrice},
                 {7, "ticketPrice", &LocalProduct::ticketPrice},
                 {8, "ownedCount", &LocalProduct::ownedCount}});
}

PLAYER_DEFINE_RECORD(LocalPurchaseResponse, "Api.LocalPurchaseResponse", Record) {
    r.wireMap({{"050001", "userStatus", &LocalPurchaseResponse::userStatus},
               {"080001", "localProducts", &LocalPurchaseResponse::localProducts}});
}

namespace {
constexpr const char* kRequest = "LocalPurchaseRequest";
}

void LocalPurchaseRequest::SetProductKey(const std::string& productKey) {
    RequiredCommand(localPurchaseOrder, kRequest, "localPurchaseOrder").productKey = productKey;
}

void LocalPurchaseRequest::SetProductNum(int32_t count) {
    RequiredCommand(localPurchaseOrder, kRequest, "localPurchaseOrder").productNum = DecimalText(count);
}

void LocalPurchaseRequest::SetDramaId(int32_t dramaId) {
    std::string text = DecimalText(dramaId);
    RequiredCommand(localPurchaseOrder, kRequest, "localPurchaseOrder").dramaId = text;
    RequiredCommand(localProductListQuery, kRequest, "localProductListQuery").dramaId = text;
}

void LocalPurchaseRequest::SetEpisodeId(int32_t episodeId) {
    std::string text = DecimalText(episodeId);
    RequiredCommand(localPurchaseOrder, kRequest, "localPurchaseOrder").episodeId = text;
    RequiredCommand(localProductListQuery, kRequest, "localProductListQuery").episodeId = text;
}

void LocalPurchaseRequest::SetChapterId(int32_t chapterId) {
    RequiredCommand(localPurchaseOrder, kRequest, "localPurchaseOrder").chapterId = DecimalText(chapterId);
}

}  // namespace player
