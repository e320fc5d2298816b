#include "wire/records/JackpotStartApi.h"

namespace player {

PLAYER_DEFINE_RECORD(JackpotStartQuery, "Api.JackpotStartQuery", Record) {
    r.wireMap({{"id", "id", &JackpotStartQuery::id, WireFlag::WriteOnly}});
}

PLAYER_DEFINE_RECORD(JackpotStartRequest, "Api.JackpotStartRequest", Record) {
    r.wireArray({{0, "jackpotStartQuery", &JackpotStartRequest::jackpotStartQuery},
                 {1, "userStatusQuery", &JackpotStartRequest::userStatusQuery}});
}

PLAYER_DEFINE_RECORD(JackpotResult, "Api.JackpotResult", Record) {
    r.wireMap({{"point", "point", &JackpotResult::point},
               {"prize", "prize", &JackpotResult::prize},
               {"ad", "ad", &JackpotResult::ad},
               {"adnetwork", "adnetwork", &JackpotResult::adnetwork},
               {"is_available", "is_available", &JackpotResult::is_available},
               {"available_at", "available_at", &JackpotResult::available_at}});
}

PLAYER_DEFINE_RECORD(JackpotStartResponse, "Api.JackpotStartResponse", Record) {
    r.wireMap({{"013001", "jackpotResult", &JackpotStartResponse::jackpotResult},
               {"050001", "userStatus", &JackpotStartResponse::userStatus}});
}

}  // namespace player
