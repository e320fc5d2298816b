#pragma once

// The asset family ("012003"): one asset by its identifier and a count, with the status query.

#include "wire/records/UserStatusApi.h"

namespace player {

struct AssetCommand : Record {
    ApiText id = "012003";
    ApiText asset_id;
    ApiText asset_num;
    PLAYER_RECORD(AssetCommand)
};

struct AssetRequest : Record {
    std::shared_ptr<AssetCommand> command = std::make_shared<AssetCommand>();
    std::shared_ptr<UserStatusQuery> user_status = std::make_shared<UserStatusQuery>();

    void SetAssetId(int32_t assetId);
    void SetAssetNum(int32_t count);
    PLAYER_RECORD(AssetRequest)
};

struct AssetResult : Record {
    std::shared_ptr<UserStatus> user_status;
    PLAYER_RECORD(AssetResult)
};

}  // namespace player
