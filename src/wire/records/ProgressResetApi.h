#pragma once

// The progress-reset family ("050006"): resets the player's progress in one episode and save slot.

#include "wire/records/ApiRecord.h"

namespace player {

struct ProgressResetCommand : Record {
    ApiText id = "050006";
    ApiText drama_id;
    ApiText episode_id;
    ApiText save_slot;
    PLAYER_RECORD(ProgressResetCommand)
};

struct ProgressResetRequest : Record {
    std::shared_ptr<ProgressResetCommand> command = std::make_shared<ProgressResetCommand>();

    void SetDramaId(int32_t dramaId);
    void SetEpisodeId(int32_t episodeId);
    void SetSaveSlot(int32_t saveSlot);
    PLAYER_RECORD(ProgressResetRequest)
};

struct ProgressResetResult : Record {
    PLAYER_RECORD(ProgressResetResult)
};

}  // namespace player
