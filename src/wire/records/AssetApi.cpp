/*
 * Sends an asset command followed by a status query in one array, and reads back the user status
 * under "050001".
 */
#include "wire/records/AssetApi.h"

namespace player {

PLAYER_DEFINE_RECORD(AssetCommand, "Api.AssetCommand", Record) {
    r.wireMap({{"id", "id", &AssetCommand::id, WireFlag::WriteOnly},
               {"asset_id", "asset_id", &AssetCommand::asset_id},
               {"asset_num", "asset_num", &AssetCommand::asset_num}});
}

PLAYER_DEFINE_RECORD(AssetRequest, "Api.AssetRequest", Record) {
    r.wireArray({{0, "command", &AssetRequest::command}, {1, "user_status", &AssetRequest::user_status}});
}

PLAYER_DEFINE_RECORD(AssetResult, "Api.AssetResult", Record) {
    r.wireMap({{"050001", "user_status", &AssetResult::user_status}});
}

// The wire wants text, so 42 is stored as "42"; a null command throws.
void AssetRequest::SetAssetId(int32_t assetId) {
    RequiredCommand(command, "AssetRequest", "command").asset_id = DecimalText(assetId);
}

// The count is turned into text unchecked by this setter, so -2 would be stored as "-2".
void AssetRequest::SetAssetNum(int32_t count) {
    RequiredCommand(command, "AssetRequest", "command").asset_num = DecimalText(count);
}

}  // namespace player
