#pragma once

// The language-list family ("070001"): which languages the app offers. The login carries the command as
// its element 6 and the answer's list under the same code.

#include "wire/records/ApiRecord.h"

namespace player {

struct LanguageListCommand : Record {
    ApiText id = "070001";
    ApiText app_type_id;
    PLAYER_RECORD(LanguageListCommand)
};

struct LanguageListRequest : Record {
    std::shared_ptr<LanguageListCommand> command = std::make_shared<LanguageListCommand>();

    void SetAppTypeId(int32_t appTypeId);
    PLAYER_RECORD(LanguageListRequest)
};

// One language: its number is what saves, the user status and the set-language call name it by.
struct LanguageEntry : Record {
    int32_t id = 0;
    ApiText title;
    ApiText version;  // of its text set
    ApiText iso;
    PLAYER_RECORD(LanguageEntry)
};

struct LanguageListResult : Record {
    ApiList<LanguageEntry> languages;
    PLAYER_RECORD(LanguageListResult)
};

}  // namespace player
