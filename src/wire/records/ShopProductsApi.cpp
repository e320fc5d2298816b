#include "wire/records/ShopProductsApi.h"

namespace player {

const EnumInfo& DescribeEnum(AssetGroup) {
    static const EnumInfo info{
        "AssetGroup", "Api.AssetGroup", {{"NoCurrency", 1}, {"Ruby", 2}, {"Ticket", 3}, {"Point", 4}}};
    return info;
}

PLAYER_DEFINE_RECORD(ShopProductsQuery, "Api.ShopProductsQuery", Record) {
    r.wireMap({{"id", "id", &ShopProductsQuery::id, WireFlag::WriteOnly}});
}

PLAYER_DEFINE_RECORD(ExchangeListRequest, "Api.ExchangeListRequest", Record) {
    r.wireMap({{"id", "apiCode", &ExchangeListRequest::apiCode, WireFlag::WriteOnly}});
}

PLAYER_DEFINE_RECORD(ShopCatalogRequest, "Api.ShopCatalogRequest", Record) {
    r.wireArray({{0, "shopProducts", &ShopCatalogRequest::shopProducts},
                 {1, "exchanges", &ShopCatalogRequest::exchanges}});
}

PLAYER_DEFINE_RECORD(ShopProductData, "Api.ShopProductData", Record) {
    r.wireArray({{0, "shopProductId", &ShopProductData::shopProductId},
                 {1, "assetGroupId", &ShopProductData::assetGroupId},
                 {2, "title", &ShopProductData::title},
                 {3, "desc", &ShopProductData::desc},
                 {4, "storeProductId", &ShopProductData::storeProductId},
                 {5, "price", &ShopProductData::price},
                 {6, "amount", &ShopProductData::amount},
                 {7, "bonus", &ShopProductData::bonus},
                 {8, "hotDeal", &ShopProductData::hotDeal}});
}

PLAYER_DEFINE_RECORD(ExchangeOffer, "Api.ExchangeOffer", Record) {
    r.wireMap({{"asset_id", "assetId", &ExchangeOffer::assetId},
               {"asset_group_id", "assetGroupId", &ExchangeOffer::assetGroupId},
               {"asset_num", "assetNum", &ExchangeOffer::assetNum},
               {"ex_asset_group_id", "exAssetGroupId", &ExchangeOffer::exAssetGroupId},
               {"ex_asset_num", "exAssetNum", &ExchangeOffer::exAssetNum},
               {"title", "title", &ExchangeOffer::title},
               {"desc", "desc", &ExchangeOffer::desc}});
}

PLAYER_DEFINE_RECORD(ShopCatalogResponse, "Api.ShopCatalogResponse", Record) {
    r.wireMap({{"060001", "products", &ShopCatalogResponse::products},
               {"060002", "exchangeOffers", &ShopCatalogResponse::exchangeOffers}});
}

}  // namespace player
