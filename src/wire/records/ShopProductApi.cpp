#include "wire/records/ShopProductApi.h"

namespace player {

PLAYER_DEFINE_RECORD(ShopProductCommand, "Api.ShopProductCommand", Record) {
    r.wireMap({{"id", "id", &ShopProductCommand::id, WireFlag::WriteOnly},
               {"shop_product_id", "shop_product_id", &ShopProductCommand::shop_product_id}});
}

PLAYER_DEFINE_RECORD(ShopProductRequest, "Api.ShopProductRequest", Record) {
    r.wireArray(
        {{0, "command", &ShopProductRequest::command}, {1, "user_status", &ShopProductRequest::user_status}});
}

PLAYER_DEFINE_RECORD(ShopProductResult, "Api.ShopProductResult", Record) {
    r.wireMap({{"050001", "user_status", &ShopProductResult::user_status}});
}

void ShopProductRequest::SetShopProductId(int32_t shopProductId) {
    RequiredCommand(command, "ShopProductRequest", "command").shop_product_id = DecimalText(shopProductId);
}

}  // namespace player
