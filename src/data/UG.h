#pragma once

// The backup of the two device identifiers kept in the preferences "uuid" and "guid", stored in "ug".

#include <string>

#include "util/Record.h"

namespace player {

struct UG : Record {
    std::string u;  // the preference "uuid"
    std::string g;  // the preference "guid"

    PLAYER_RECORD(UG)
};

}  // namespace player
