#pragma once

// The game-progress family ("050005", "050014"): the drama's saved games and the player's nicknames.

#include "wire/records/ApiRecord.h"

namespace player {

struct DramaSavesQuery : Record {
    ApiText id = "050005";
    ApiText dramaId;
    PLAYER_RECORD(DramaSavesQuery)
};

struct NicknameListQuery : Record {
    ApiText id = "050014";
    ApiText dramaId;
    PLAYER_RECORD(NicknameListQuery)
};

}  // namespace player
