/*
 * Sends a keyword search as a one-element array and declares the answer's list without a wire
 * form. There is no setter, so callers write to query->keyword themselves and must be sure that
 * query is not null.
 */
#include "wire/records/DramaKeywordApi.h"

namespace player {

PLAYER_DEFINE_RECORD(DramaKeywordQuery, "Api.DramaKeywordQuery", Record) {
    r.wireMap({{"id", "id", &DramaKeywordQuery::id, WireFlag::WriteOnly},
               {"keyword", "keyword", &DramaKeywordQuery::keyword}});
}

PLAYER_DEFINE_RECORD(DramaKeywordRequest, "Api.DramaKeywordRequest", Record) {
    r.wireArray({{0, "query", &DramaKeywordRequest::query}});
}

PLAYER_DEFINE_RECORD(DramaListEntry, "Api.DramaListEntry", Record) {
    r.wireMap({{"drama_id", "dramaId", &DramaListEntry::dramaId},
               {"title", "title", &DramaListEntry::title},
               {"comment", "comment", &DramaListEntry::comment},
               {"new_flg", "newFlag", &DramaListEntry::newFlag},
               {"package_name", "packageName", &DramaListEntry::packageName}});
}

// Here field() gives dramas a stored name, while the empty wireArray leaves it without a place on
// the wire.
PLAYER_DEFINE_RECORD(DramaKeywordResponse, "Api.DramaKeywordResponse", Record) {
    r.field("dramas", &DramaKeywordResponse::dramas);
    r.wireArray({});
}

}  // namespace player
