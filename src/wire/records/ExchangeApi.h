#pragma once

// The currency-exchange family ("060004"): carries out one of the shop's exchange offers.

#include "wire/records/UserStatusApi.h"

namespace player {

struct ExchangeOrder : Record {
    ApiText id = "060004";
    ApiText assetId;
    ApiText assetNum;
    ApiText exchangeAssetGroupId;  // the number of the currency the exchange costs
    ApiText exchangeAssetNum;
    PLAYER_RECORD(ExchangeOrder)
};

struct ExchangeRequest : Record {
    std::shared_ptr<ExchangeOrder> order = std::make_shared<ExchangeOrder>();
    std::shared_ptr<UserStatusQuery> userStatus = std::make_shared<UserStatusQuery>();

    // The offer's four numbers, as decimal texts.
    void SetOffer(int32_t assetId, int32_t assetNum, int32_t exchangeAssetGroupId, int32_t exchangeAssetNum);
    PLAYER_RECORD(ExchangeRequest)
};

struct ExchangeResponse : Record {
    std::shared_ptr<UserStatus> userStatus;
    PLAYER_RECORD(ExchangeResponse)
};

}  // namespace player
