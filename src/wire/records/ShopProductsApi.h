#pragma once

// The shop family ("060001", "060002"): the shop's currency products and its exchange offers. Both queries
// also travel in the login request, whose answer carries the two lists under the same codes.

#include "wire/records/ApiRecord.h"

namespace player {

// The currency of a product or offer, as the server numbers it; any other value passes unchanged.
enum class AssetGroup : int32_t { NoCurrency = 1, Ruby = 2, Ticket = 3, Point = 4 };
const EnumInfo& DescribeEnum(AssetGroup);

struct ShopProductsQuery : Record {
    ApiText id = "060001";
    PLAYER_RECORD(ShopProductsQuery)
};

struct ExchangeListRequest : Record {
    ApiText apiCode = "060002";
    PLAYER_RECORD(ExchangeListRequest)
};

struct ShopCatalogRequest : Record {
    std::shared_ptr<ShopProductsQuery> shopProducts = std::make_shared<ShopProductsQuery>();
    std::shared_ptr<ExchangeListRequest> exchanges = std::make_shared<ExchangeListRequest>();
    PLAYER_RECORD(ShopCatalogRequest)
};

// One currency product of the shop.
struct ShopProductData : Record {
    int32_t shopProductId = 0;
    AssetGroup assetGroupId{};
    ApiText title;
    ApiText desc;
    ApiText storeProductId;
    ApiText price;
    int32_t amount = 0;
    int32_t bonus = 0;
    bool hotDeal = false;
    PLAYER_RECORD(ShopProductData)
};

// An offer that exchanges one currency for another.
struct ExchangeOffer : Record {
    int32_t assetId = 0;
    AssetGroup assetGroupId{};
    int32_t assetNum = 0;
    AssetGroup exAssetGroupId{};
    int32_t exAssetNum = 0;
    ApiText title;
    ApiText desc;
    PLAYER_RECORD(ExchangeOffer)
};

struct ShopCatalogResponse : Record {
    ApiList<ShopProductData> products;
    ApiList<ExchangeOffer> exchangeOffers;
    PLAYER_RECORD(ShopCatalogResponse)
};

}  // namespace player
