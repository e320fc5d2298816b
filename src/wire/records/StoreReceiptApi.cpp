/*
 * Gives the store-receipt records their wire form and fills in the purchase command of a request.
 * A request travels as an array, the purchase first and the status query second, whereas the
 * answer is a map that finds each result by its command code. The setters write into the command
 * that purchase points to, so that pointer must be set before they are called.
 */
#include "wire/records/StoreReceiptApi.h"

namespace player {

PLAYER_DEFINE_RECORD(StoreReceiptCommand, "Api.StoreReceiptCommand", Record) {
    r.wireMap({{"id", "id", &StoreReceiptCommand::id, WireFlag::WriteOnly},
               {"receipt", "receipt", &StoreReceiptCommand::receipt},
               {"currency_code", "currency_code", &StoreReceiptCommand::currency_code},
               {"localized_price", "localized_price", &StoreReceiptCommand::localized_price}});
}

PLAYER_DEFINE_RECORD(StoreReceiptRequest, "Api.StoreReceiptRequest", Record) {
    r.wireArray({{0, "purchase", &StoreReceiptRequest::purchase},
                 {1, "user_status", &StoreReceiptRequest::user_status}});
}

PLAYER_DEFINE_RECORD(StoreReceiptResult, "Api.StoreReceiptResult", Record) {
    r.wireMap({{"060005", "transaction_ids", &StoreReceiptResult::transaction_ids},
               {"050001", "user_status", &StoreReceiptResult::user_status}});
}

namespace {
constexpr const char* kRequest = "StoreReceiptRequest";
}

void StoreReceiptRequest::SetReceipt(const ApiText& receipt) {
    RequiredCommand(purchase, kRequest, "purchase").receipt = receipt;
}

void StoreReceiptRequest::SetCurrencyCode(const ApiText& currencyCode) {
    RequiredCommand(purchase, kRequest, "purchase").currency_code = currencyCode;
}

// The price is sent as text, so DecimalText converts it before it is stored.
void StoreReceiptRequest::SetPrice(const Decimal& price) {
    auto& command = RequiredCommand(purchase, kRequest, "purchase");
    command.localized_price = DecimalText(price);
}

}  // namespace player
