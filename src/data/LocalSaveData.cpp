/*
 * Stores a save together with the account it belongs to.
 */
#include "data/LocalSaveData.h"

namespace player {

PLAYER_DEFINE_RECORD(LocalSaveData, "Data.LocalSaveData", Record) {
    r.field("userId", &LocalSaveData::userId).field("data", &LocalSaveData::data);
}

}  // namespace player
