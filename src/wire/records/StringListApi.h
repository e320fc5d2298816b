#pragma once

// The string-list family ("012004"): a command without parameters answered with a list of texts.

#include "wire/records/ApiRecord.h"

namespace player {

struct StringListCommand : Record {
    ApiText id = "012004";
    PLAYER_RECORD(StringListCommand)
};

struct StringListRequest : Record {
    std::shared_ptr<StringListCommand> command = std::make_shared<StringListCommand>();
    PLAYER_RECORD(StringListRequest)
};

struct StringListResult : Record {
    ApiTextList strings;
    PLAYER_RECORD(StringListResult)
};

}  // namespace player
