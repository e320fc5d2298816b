#pragma once

// The player's place in the story and the story variables: the content of the local save and of the
// progress sent to the server.

#include <memory>
#include <optional>
#include <string>

#include "util/OrderedMap.h"
#include "util/Record.h"

namespace player {

using Variables = OrderedMap<std::string, std::string>;

struct SaveData : Record {
    std::string nickName;
    std::string episodeId;
    std::string chapterId;
    std::optional<std::string> commandId;    // none: the chapter's start
    std::optional<Variables> variables;      // the story variables at the last save
    std::optional<Variables> variablesInit;  // the story variables at the start of the chapter

    // True when `other` is present and the place and nickname are equal, ignoring letter case.
    bool Compare(const SaveData* other) const;

    PLAYER_RECORD(SaveData)
};

}  // namespace player
