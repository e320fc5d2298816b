#include "wire/records/SaveProgressApi.h"

#include "util/Numbers.h"

namespace player {

PLAYER_DEFINE_RECORD(SaveProgressCommand, "Api.SaveProgressCommand", Record) {
    r.wireMap({{"id", "id", &SaveProgressCommand::id},
               {"drama_id", "dramaId", &SaveProgressCommand::dramaId},
               {"episode_id", "episodeId", &SaveProgressCommand::episodeId},
               {"story_id", "storyId", &SaveProgressCommand::storyId},
               {"chapter_id", "chapterId", &SaveProgressCommand::chapterId},
               {"command_id", "commandId", &SaveProgressCommand::commandId},
               {"point", "point", &SaveProgressCommand::point},
               {"save_slot", "saveSlot", &SaveProgressCommand::saveSlot},
               {"data", "data", &SaveProgressCommand::data}});
}

PLAYER_DEFINE_RECORD(NicknameCommand, "Api.NicknameCommand", Record) {
    r.wireMap({{"id", "id", &NicknameCommand::id},
               {"drama_id", "drama_id", &NicknameCommand::drama_id},
               {"nickname", "nickname", &NicknameCommand::nickname}});
}

PLAYER_DEFINE_RECORD(VolumeReportCommand, "Api.VolumeReportCommand", Record) {
    r.wireMap({{"id", "id", &VolumeReportCommand::id},
               {"drama_id", "drama_id", &VolumeReportCommand::drama_id},
               {"episode_id", "episode_id", &VolumeReportCommand::episode_id},
               {"chapter_id", "chapter_id", &VolumeReportCommand::chapter_id},
               {"systemvol", "systemvol", &VolumeReportCommand::systemvol},
               {"appvol", "appvol", &VolumeReportCommand::appvol}});
}

PLAYER_DEFINE_RECORD(SaveProgressRequest, "Api.SaveProgressRequest", Record) {
    r.wireArray({{0, "save_progress", &SaveProgressRequest::save_progress},
                 {1, "nickname_update", &SaveProgressRequest::nickname_update},
                 {2, "volume_report", &SaveProgressRequest::volume_report}});
}

PLAYER_DEFINE_RECORD(SaveProgressResult, "Api.SaveProgressResult", Record) {
    r.wireMap({});
}

PLAYER_DEFINE_RECORD(SavedProgress, "Api.SavedProgress", Record) {
    r.wireMap({{"drama_id", "drama_id", &SavedProgress::drama_id},
               {"episode_id", "episode_id", &SavedProgress::episode_id},
               {"story_id", "story_id", &SavedProgress::story_id},
               {"language_id", "language_id", &SavedProgress::language_id},
               {"chapter_id", "chapter_id", &SavedProgress::chapter_id},
               {"command_id", "command_id", &SavedProgress::command_id},
               {"save_slot", "save_slot", &SavedProgress::save_slot},
               {"point", "point", &SavedProgress::point},
               {"last_played_at", "last_played_at", &SavedProgress::last_played_at},
               {"serial", "serial", &SavedProgress::serial},
               {"version", "version", &SavedProgress::version},
               {"data", "data", &SavedProgress::data}});
}

namespace {
constexpr const char* kRequest = "SaveProgressRequest";
}

void SaveProgressRequest::SetDramaId(int32_t dramaId) {
    std::string text = DecimalText(dramaId);
    RequiredCommand(save_progress, kRequest, "save_progress").dramaId = text;
    RequiredCommand(nickname_update, kRequest, "nickname_update").drama_id = text;
    RequiredCommand(volume_report, kRequest, "volume_report").drama_id = text;
}

void SaveProgressRequest::SetEpisodeId(int32_t episodeId) {
    std::string text = DecimalText(episodeId);
    RequiredCommand(save_progress, kRequest, "save_progress").episodeId = text;
    RequiredCommand(volume_report, kRequest, "volume_report").episode_id = text;
}

void SaveProgressRequest::SetChapterId(int32_t chapterId) {
    auto& save = RequiredCommand(save_progress, kRequest, "save_progress");
    auto& volume = RequiredCommand(volume_report, kRequest, "volume_report");
    save.chapterId = DecimalText(chapterId);
    volume.chapter_id = save.chapterId;
    // Widened: the chapter of the lowest int32 still has its predecessor.
    save.point = FormatInt(static_cast<int64_t>(chapterId) - 1);
}

void SaveProgressRequest::SetStoryId(int32_t storyId) {
    RequiredCommand(save_progress, kRequest, "save_progress").storyId = DecimalText(storyId);
}

void SaveProgressRequest::SetCommandId(int32_t commandId) {
    RequiredCommand(save_progress, kRequest, "save_progress").commandId = DecimalText(commandId);
}

void SaveProgressRequest::SetSaveSlot(int32_t saveSlot) {
    RequiredCommand(save_progress, kRequest, "save_progress").saveSlot = DecimalText(saveSlot);
}

void SaveProgressRequest::SetData(const std::string& data) {
    RequiredCommand(save_progress, kRequest, "save_progress").data = data;
}

void SaveProgressRequest::SetNickname(const std::string& nickname) {
    RequiredCommand(nickname_update, kRequest, "nickname_update").nickname = nickname;
}

void SaveProgressRequest::SetSystemVolume(float volume) {
    RequiredCommand(volume_report, kRequest, "volume_report").systemvol = FormatFloat(volume);
}

void SaveProgressRequest::SetAppVolume(float volume) {
    RequiredCommand(volume_report, kRequest, "volume_report").appvol = FormatFloat(volume);
}

}  // namespace player
