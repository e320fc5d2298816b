#pragma once

// The localisation table of one language, stored in "lang.dat".

#include <cstdint>
#include <string>

#include "util/OrderedMap.h"
#include "util/Record.h"

namespace player {

struct I18NData : Record {
    int32_t languageId = 0;
    std::string version;                          // as the server gave it
    OrderedMap<std::string, std::string> data;  // text key to localised text

    PLAYER_RECORD(I18NData)
};

}  // namespace player
