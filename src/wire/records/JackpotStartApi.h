#pragma once

// The jackpot-start family ("013001"): one spin of the slot-machine minigame, decided by the server.

#include "wire/records/UserStatusApi.h"

namespace player {

struct JackpotStartQuery : Record {
    ApiText id = "013001";
    PLAYER_RECORD(JackpotStartQuery)
};

struct JackpotStartRequest : Record {
    std::shared_ptr<JackpotStartQuery> jackpotStartQuery = std::make_shared<JackpotStartQuery>();
    std::shared_ptr<UserStatusQuery> userStatusQuery = std::make_shared<UserStatusQuery>();
    PLAYER_RECORD(JackpotStartRequest)
};

struct JackpotResult : Record {
    int32_t point = 0;
    int32_t prize = 0;  // the winning combination, 1 to 5
    int32_t ad = 0;     // ad + 1 is the multiplier offered for an advert
    ApiText adnetwork;
    bool is_available = false;
    int32_t available_at = 0;  // seconds since 1970 UTC, 0 for no reopening
    PLAYER_RECORD(JackpotResult)
};

struct JackpotStartResponse : Record {
    std::shared_ptr<JackpotResult> jackpotResult;
    std::shared_ptr<UserStatus> userStatus;
    PLAYER_RECORD(JackpotStartResponse)
};

}  // namespace player
