#pragma once

// The store-receipt family ("060005"): a store receipt with its currency and price, like the purchase
// receipt, answered with a list of texts and the status. Nothing in the app sends it. The receipt is a
// secret: it is never written to a log.

#include "wire/records/UserStatusApi.h"

namespace player {

struct StoreReceiptCommand : Record {
    ApiText id = "060005";
    ApiText receipt;
    ApiText currency_code;
    ApiText localized_price;
    PLAYER_RECORD(StoreReceiptCommand)
};

struct StoreReceiptRequest : Record {
    std::shared_ptr<StoreReceiptCommand> purchase = std::make_shared<StoreReceiptCommand>();
    std::shared_ptr<UserStatusQuery> user_status = std::make_shared<UserStatusQuery>();

    void SetReceipt(const ApiText& receipt);
    void SetCurrencyCode(const ApiText& currencyCode);
    void SetPrice(const Decimal& price);
    PLAYER_RECORD(StoreReceiptRequest)
};

struct StoreReceiptResult : Record {
    ApiTextList transaction_ids;
    std::shared_ptr<UserStatus> user_status;
    PLAYER_RECORD(StoreReceiptResult)
};

}  // namespace player
