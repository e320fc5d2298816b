#include "wire/records/GameProgressApi.h"

namespace player {

PLAYER_DEFINE_RECORD(DramaSavesQuery, "Api.DramaSavesQuery", Record) {
    r.wireMap({{"id", "id", &DramaSavesQuery::id, WireFlag::WriteOnly},
               {"drama_id", "dramaId", &DramaSavesQuery::dramaId}});
}

PLAYER_DEFINE_RECORD(NicknameListQuery, "Api.NicknameListQuery", Record) {
    r.wireMap({{"id", "id", &NicknameListQuery::id, WireFlag::WriteOnly},
               {"drama_id", "dramaId", &NicknameListQuery::dramaId}});
}

}  // namespace player
