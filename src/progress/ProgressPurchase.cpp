// The store purchase: a completed purchase's receipt to the server, then its transactions acknowledged.

#include "platform/services/Log.h"
#include "progress/ProgressStore.h"

namespace player {

void ProgressStore::RequestPurchase(const std::string& /*productId*/, const std::string& receipt,
                                    const std::string& currencyCode, const Decimal& price,
                                    Done<std::vector<std::string>, StatusPtr> onFinished, Failure onFailure) {
    ReceiptParams params{receipt, currencyCode, price};
    auto self = shared_from_this();
    api_->SendPurchaseReceipt(
        params,
        [self, onFinished](std::shared_ptr<PurchaseReceiptResult> r) {
            std::vector<std::string> ids;
            if (r->transaction_ids)
                for (const auto& id : *r->transaction_ids)
                    if (id) ids.push_back(*id);
            onFinished(ids, self->ConvertUserStatus(r->user_status));
            // The very list the server answered, so it can close those transactions; a failure here changes
            // nothing the player has.
            PurchaseCompleteParams complete{r->transaction_ids};
            self->api_->SendPurchaseComplete(complete, [] {}, [](const std::string& message) {
                platform::Log::Error("RequestPurchaseComplete Error " + message);
            });
        },
        std::move(onFailure));
}

}  // namespace player
