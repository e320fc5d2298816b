#pragma once

// The local save of one language, kept in the language folder's "save.data".

#include <memory>
#include <string>

#include "data/SaveData.h"
#include "util/Record.h"

namespace player {

struct LocalSaveData : Record {
    std::string userId;              // the account the save belongs to
    std::shared_ptr<SaveData> data;  // null in a new record until the game gives it a save

    PLAYER_RECORD(LocalSaveData)
};

}  // namespace player
