#pragma once

// The minigame-advert-bonus family ("013002"): claims the multiplied prize of a spin after an advert.

#include "wire/records/UserStatusApi.h"

namespace player {

struct MinigameAdBonusCommand : Record {
    ApiText id = "013002";
    PLAYER_RECORD(MinigameAdBonusCommand)
};

struct MinigameAdBonusRequest : Record {
    std::shared_ptr<MinigameAdBonusCommand> minigame = std::make_shared<MinigameAdBonusCommand>();
    std::shared_ptr<UserStatusQuery> user_status = std::make_shared<UserStatusQuery>();
    PLAYER_RECORD(MinigameAdBonusRequest)
};

struct MinigameAdBonusPoints : Record {
    int32_t point = 0;
    PLAYER_RECORD(MinigameAdBonusPoints)
};

struct MinigameAdBonusResult : Record {
    std::shared_ptr<MinigameAdBonusPoints> bonus;
    std::shared_ptr<UserStatus> user_status;
    PLAYER_RECORD(MinigameAdBonusResult)
};

}  // namespace player
