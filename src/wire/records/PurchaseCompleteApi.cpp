#include "wire/records/PurchaseCompleteApi.h"

namespace player {

PLAYER_DEFINE_RECORD(PurchaseCompleteCommand, "Api.PurchaseCompleteCommand", Record) {
    r.wireMap({{"id", "id", &PurchaseCompleteCommand::id, WireFlag::WriteOnly},
               {"transaction_ids", "transaction_ids", &PurchaseCompleteCommand::transaction_ids}});
}

PLAYER_DEFINE_RECORD(PurchaseCompleteRequest, "Api.PurchaseCompleteRequest", Record) {
    r.wireArray({{0, "command", &PurchaseCompleteRequest::command}});
}

PLAYER_DEFINE_RECORD(PurchaseCompleteResult, "Api.PurchaseCompleteResult", Record) {
    r.wireMap({});
}

void PurchaseCompleteRequest::SetTransactionIds(ApiTextList transactionIds) {
    RequiredCommand(command, "PurchaseCompleteRequest", "command").transaction_ids =
        std::move(transactionIds);
}

}  // namespace player
