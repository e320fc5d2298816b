/*
 * Gives the video-bonus call its wire form: the claim goes first and the status query second in
 * the request array, and the answer carries the bonus flag and the status under those two
 * commands' codes.
 */
#include "wire/records/VideoBonusApi.h"

namespace player {

PLAYER_DEFINE_RECORD(VideoBonusQuery, "Api.VideoBonusQuery", Record) {
    r.wireMap({{"id", "id", &VideoBonusQuery::id, WireFlag::WriteOnly}});
}

PLAYER_DEFINE_RECORD(VideoBonusRequest, "Api.VideoBonusRequest", Record) {
    r.wireArray({{0, "videoBonusQuery", &VideoBonusRequest::videoBonusQuery},
                 {1, "userStatusQuery", &VideoBonusRequest::userStatusQuery}});
}

PLAYER_DEFINE_RECORD(VideoBonusResponse, "Api.VideoBonusResponse", Record) {
    r.wireMap({{"050018", "hasBonus", &VideoBonusResponse::hasBonus},
               {"050001", "userStatus", &VideoBonusResponse::userStatus}});
}

}  // namespace player
