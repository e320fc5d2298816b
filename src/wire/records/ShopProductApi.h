#pragma once

// The shop-product family ("060003"): one shop product by its identifier, with the status query.

#include "wire/records/UserStatusApi.h"

namespace player {

struct ShopProductCommand : Record {
    ApiText id = "060003";
    ApiText shop_product_id;
    PLAYER_RECORD(ShopProductCommand)
};

struct ShopProductRequest : Record {
    std::shared_ptr<ShopProductCommand> command = std::make_shared<ShopProductCommand>();
    std::shared_ptr<UserStatusQuery> user_status = std::make_shared<UserStatusQuery>();

    void SetShopProductId(int32_t shopProductId);
    PLAYER_RECORD(ShopProductRequest)
};

struct ShopProductResult : Record {
    std::shared_ptr<UserStatus> user_status;
    PLAYER_RECORD(ShopProductResult)
};

}  // namespace player
