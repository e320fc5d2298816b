#include "wire/records/ExchangeApi.h"

namespace player {

PLAYER_DEFINE_RECORD(ExchangeOrder, "Api.ExchangeOrder", Record) {
    r.wireMap({{"id", "id", &ExchangeOrder::id, WireFlag::WriteOnly},
               {"asset_id", "assetId", &ExchangeOrder::assetId},
               {"asset_num", "assetNum", &ExchangeOrder::assetNum},
               {"exchange_asset_group_id", "exchangeAssetGroupId", &ExchangeOrder::exchangeAssetGroupId},
               {"exchange_asset_num", "exchangeAssetNum", &ExchangeOrder::exchangeAssetNum}});
}

PLAYER_DEFINE_RECORD(ExchangeRequest, "Api.ExchangeRequest", Record) {
    r.wireArray({{0, "order", &ExchangeRequest::order}, {1, "userStatus", &ExchangeRequest::userStatus}});
}

PLAYER_DEFINE_RECORD(ExchangeResponse, "Api.ExchangeResponse", Record) {
    r.wireMap({{"050001", "userStatus", &ExchangeResponse::userStatus}});
}

void ExchangeRequest::SetOffer(int32_t assetId, int32_t assetNum, int32_t exchangeAssetGroupId,
                               int32_t exchangeAssetNum) {
    auto& o = RequiredCommand(order, "ExchangeRequest", "order");
    o.assetId = DecimalText(assetId);
    o.assetNum = DecimalText(assetNum);
    o.exchangeAssetGroupId = DecimalText(exchangeAssetGroupId);
    o.exchangeAssetNum = DecimalText(exchangeAssetNum);
}

}  // namespace player
