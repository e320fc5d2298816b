#pragma once

// The "012002" family: a parameterless call with the status query, answered with the status alone.

#include "wire/records/UserStatusApi.h"

namespace player {

struct Call012002Query : Record {
    ApiText id = "012002";
    PLAYER_RECORD(Call012002Query)
};

struct Call012002Request : Record {
    std::shared_ptr<Call012002Query> call012002Query = std::make_shared<Call012002Query>();
    std::shared_ptr<UserStatusQuery> userStatusQuery = std::make_shared<UserStatusQuery>();
    PLAYER_RECORD(Call012002Request)
};

struct Call012002Response : Record {
    std::shared_ptr<UserStatus> userStatus;
    PLAYER_RECORD(Call012002Response)
};

}  // namespace player
