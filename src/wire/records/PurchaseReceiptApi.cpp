#include "wire/records/PurchaseReceiptApi.h"

namespace player {

PLAYER_DEFINE_RECORD(PurchaseReceiptCommand, "Api.PurchaseReceiptCommand", Record) {
    r.wireMap({{"id", "id", &PurchaseReceiptCommand::id, WireFlag::WriteOnly},
               {"receipt", "receipt", &PurchaseReceiptCommand::receipt},
               {"currency_code", "currency_code", &PurchaseReceiptCommand::currency_code},
               {"localized_price", "localized_price", &PurchaseReceiptCommand::localized_price}});
}

PLAYER_DEFINE_RECORD(PurchaseReceiptRequest, "Api.PurchaseReceiptRequest", Record) {
    r.wireArray({{0, "purchase", &PurchaseReceiptRequest::purchase},
                 {1, "user_status", &PurchaseReceiptRequest::user_status}});
}

PLAYER_DEFINE_RECORD(PurchaseReceiptResult, "Api.PurchaseReceiptResult", Record) {
    r.wireMap({{"060006", "transaction_ids", &PurchaseReceiptResult::transaction_ids},
               {"050001", "user_status", &PurchaseReceiptResult::user_status}});
}

namespace {
constexpr const char* kRequest = "PurchaseReceiptRequest";
}

void PurchaseReceiptRequest::SetReceipt(const ApiText& receipt) {
    RequiredCommand(purchase, kRequest, "purchase").receipt = receipt;
}

void PurchaseReceiptRequest::SetCurrencyCode(const ApiText& currencyCode) {
    RequiredCommand(purchase, kRequest, "purchase").currency_code = currencyCode;
}

void PurchaseReceiptRequest::SetPrice(const Decimal& price) {
    auto& command = RequiredCommand(purchase, kRequest, "purchase");
    command.localized_price = DecimalText(price);
}

}  // namespace player
