#include "wire/records/ProgressResetApi.h"

namespace player {

PLAYER_DEFINE_RECORD(ProgressResetCommand, "Api.ProgressResetCommand", Record) {
    r.wireMap({{"id", "id", &ProgressResetCommand::id, WireFlag::WriteOnly},
               {"drama_id", "drama_id", &ProgressResetCommand::drama_id},
               {"episode_id", "episode_id", &ProgressResetCommand::episode_id},
               {"save_slot", "save_slot", &ProgressResetCommand::save_slot}});
}

PLAYER_DEFINE_RECORD(ProgressResetRequest, "Api.ProgressResetRequest", Record) {
    r.wireArray({{0, "command", &ProgressResetRequest::command}});
}

PLAYER_DEFINE_RECORD(ProgressResetResult, "Api.ProgressResetResult", Record) {
    r.wireMap({});
}

void ProgressResetRequest::SetDramaId(int32_t dramaId) {
    RequiredCommand(command, "ProgressResetRequest", "command").drama_id = DecimalText(dramaId);
}

void ProgressResetRequest::SetEpisodeId(int32_t episodeId) {
    RequiredCommand(command, "ProgressResetRequest", "command").episode_id = DecimalText(episodeId);
}

void ProgressResetRequest::SetSaveSlot(int32_t saveSlot) {
    RequiredCommand(command, "ProgressResetRequest", "command").save_slot = DecimalText(saveSlot);
}

}  // namespace player
