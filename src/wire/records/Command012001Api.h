#pragma once

// The "012001" family: a command without parameters whose answer carries nothing.

#include "wire/records/ApiRecord.h"

namespace player {

struct Command012001 : Record {
    ApiText id = "012001";
    PLAYER_RECORD(Command012001)
};

struct Command012001Request : Record {
    std::shared_ptr<Command012001> command = std::make_shared<Command012001>();
    PLAYER_RECORD(Command012001Request)
};

struct Command012001Result : Record {
    PLAYER_RECORD(Command012001Result)
};

}  // namespace player
