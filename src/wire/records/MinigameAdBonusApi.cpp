#include "wire/records/MinigameAdBonusApi.h"

namespace player {

PLAYER_DEFINE_RECORD(MinigameAdBonusCommand, "Api.MinigameAdBonusCommand", Record) {
    r.wireMap({{"id", "id", &MinigameAdBonusCommand::id, WireFlag::WriteOnly}});
}

PLAYER_DEFINE_RECORD(MinigameAdBonusRequest, "Api.MinigameAdBonusRequest", Record) {
    r.wireArray({{0, "minigame", &MinigameAdBonusRequest::minigame},
                 {1, "user_status", &MinigameAdBonusRequest::user_status}});
}

PLAYER_DEFINE_RECORD(MinigameAdBonusPoints, "Api.MinigameAdBonusPoints", Record) {
    r.wireMap({{"point", "point", &MinigameAdBonusPoints::point}});
}

PLAYER_DEFINE_RECORD(MinigameAdBonusResult, "Api.MinigameAdBonusResult", Record) {
    r.wireMap({{"013002", "bonus", &MinigameAdBonusResult::bonus},
               {"050001", "user_status", &MinigameAdBonusResult::user_status}});
}

}  // namespace player
