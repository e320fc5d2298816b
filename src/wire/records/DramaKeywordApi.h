#pragma once

// The drama-keyword family ("020005"): a search of dramas by keyword. Its answer is read as an empty
// array: whatever the server lists is stepped over, so `dramas` is never filled from the wire.

#include "wire/records/ApiRecord.h"

namespace player {

struct DramaKeywordQuery : Record {
    ApiText id = "020005";
    ApiText keyword;
    PLAYER_RECORD(DramaKeywordQuery)
};

struct DramaKeywordRequest : Record {
    std::shared_ptr<DramaKeywordQuery> query = std::make_shared<DramaKeywordQuery>();
    PLAYER_RECORD(DramaKeywordRequest)
};

struct DramaListEntry : Record {
    int32_t dramaId = 0;
    ApiText title;
    ApiText comment;
    int32_t newFlag = 0;
    ApiText packageName;
    PLAYER_RECORD(DramaListEntry)
};

struct DramaKeywordResponse : Record {
    ApiList<DramaListEntry> dramas;  // not on the wire
    PLAYER_RECORD(DramaKeywordResponse)
};

}  // namespace player
