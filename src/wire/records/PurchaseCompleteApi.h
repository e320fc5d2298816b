#pragma once

// The purchase-completion family ("060008"): hands the store transaction ids that a purchase receipt
// returned back to the server. Its answer carries nothing.

#include "wire/records/ApiRecord.h"

namespace player {

struct PurchaseCompleteCommand : Record {
    ApiText id = "060008";
    ApiTextList transaction_ids;
    PLAYER_RECORD(PurchaseCompleteCommand)
};

struct PurchaseCompleteRequest : Record {
    std::shared_ptr<PurchaseCompleteCommand> command = std::make_shared<PurchaseCompleteCommand>();

    void SetTransactionIds(ApiTextList transactionIds);
    PLAYER_RECORD(PurchaseCompleteRequest)
};

struct PurchaseCompleteResult : Record {
    PLAYER_RECORD(PurchaseCompleteResult)
};

}  // namespace player
