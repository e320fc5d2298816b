#pragma once

// The user-status family ("050001"): the status query that most requests carry, the player's status that
// their answers return, and the status call of its own.

#include "wire/records/AnalyticsApi.h"

namespace player {

struct UserStatusQuery : AnalyticsAck {
    ApiText id = "050001";
    PLAYER_RECORD(UserStatusQuery)
};

// The player's status as the server sends it; the app's own balances are another record.
struct UserStatus : Record {
    int32_t point = 0;
    int32_t ticket = 0;
    int32_t ruby = 0;
    int32_t lang = 0;
    int32_t freeTicketTimeStamp = 0;  // seconds since 1970 UTC
    int32_t videoBonusTimeStamp = 0;
    ApiText email;
    ApiText identifier;
    PLAYER_RECORD(UserStatus)
};

struct UserStatusRequest : Record, AnalyticsCarrier {
    std::shared_ptr<UserStatusQuery> userStatusQuery = std::make_shared<UserStatusQuery>();
    std::shared_ptr<AnalyticsUpload> analyticsUpload;

    void AttachAnalytics(const std::string& json) override;
    PLAYER_RECORD(UserStatusRequest)
};

struct UserStatusResponse : Record {
    std::shared_ptr<UserStatus> userStatus;
    PLAYER_RECORD(UserStatusResponse)
};

}  // namespace player
