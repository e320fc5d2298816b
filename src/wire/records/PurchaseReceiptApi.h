#pragma once

// The purchase-receipt family ("060006"): a completed store purchase, its receipt with the currency and
// price the store lists, answered with the store transaction ids to acknowledge. The receipt is a secret:
// it is never written to a log.

#include "wire/records/UserStatusApi.h"

namespace player {

struct PurchaseReceiptCommand : Record {
    ApiText id = "060006";
    ApiText receipt;
    ApiText currency_code;    // ISO 4217
    ApiText localized_price;  // invariant decimal text
    PLAYER_RECORD(PurchaseReceiptCommand)
};

struct PurchaseReceiptRequest : Record {
    std::shared_ptr<PurchaseReceiptCommand> purchase = std::make_shared<PurchaseReceiptCommand>();
    std::shared_ptr<UserStatusQuery> user_status = std::make_shared<UserStatusQuery>();

    void SetReceipt(const ApiText& receipt);
    void SetCurrencyCode(const ApiText& currencyCode);
    void SetPrice(const Decimal& price);
    PLAYER_RECORD(PurchaseReceiptRequest)
};

struct PurchaseReceiptResult : Record {
    ApiTextList transaction_ids;
    std::shared_ptr<UserStatus> user_status;
    PLAYER_RECORD(PurchaseReceiptResult)
};

}  // namespace player
