#pragma once

// The set-language family ("050007"): tells the server the player's language by its number.

#include "wire/records/UserStatusApi.h"

namespace player {

struct SetLanguageQuery : Record {
    ApiText id = "050007";
    ApiText language_id;
    PLAYER_RECORD(SetLanguageQuery)
};

struct SetLanguageRequest : Record {
    std::shared_ptr<SetLanguageQuery> setLanguageQuery = std::make_shared<SetLanguageQuery>();
    std::shared_ptr<UserStatusQuery> userStatusQuery = std::make_shared<UserStatusQuery>();

    void SetLanguageId(int32_t languageId);
    PLAYER_RECORD(SetLanguageRequest)
};

struct SetLanguageResponse : Record {
    std::shared_ptr<UserStatus> userStatus;
    PLAYER_RECORD(SetLanguageResponse)
};

}  // namespace player
