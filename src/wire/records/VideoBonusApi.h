#pragma once

// The video-bonus family ("050018"): claims the bonus for a watched video advert.

#include "wire/records/UserStatusApi.h"

namespace player {

struct VideoBonusQuery : Record {
    ApiText id = "050018";
    PLAYER_RECORD(VideoBonusQuery)
};

struct VideoBonusRequest : Record {
    std::shared_ptr<VideoBonusQuery> videoBonusQuery = std::make_shared<VideoBonusQuery>();
    std::shared_ptr<UserStatusQuery> userStatusQuery = std::make_shared<UserStatusQuery>();
    PLAYER_RECORD(VideoBonusRequest)
};

struct VideoBonusResponse : Record {
    bool hasBonus = false;
    std::shared_ptr<UserStatus> userStatus;
    PLAYER_RECORD(VideoBonusResponse)
};

}  // namespace player
