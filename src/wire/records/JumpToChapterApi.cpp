#include "wire/records/JumpToChapterApi.h"

namespace player {

PLAYER_DEFINE_RECORD(JumpToChapterCommand, "Api.JumpToChapterCommand", Record) {
    r.wireMap({{"id", "id", &JumpToChapterCommand::id, WireFlag::WriteOnly},
               {"drama_id", "drama_id", &JumpToChapterCommand::drama_id},
               {"episode_id", "episode_id", &JumpToChapterCommand::episode_id},
               {"chapter_id", "chapter_id", &JumpToChapterCommand::chapter_id},
               {"save_slot", "save_slot", &JumpToChapterCommand::save_slot}});
}

PLAYER_DEFINE_RECORD(JumpToChapterRequest, "Api.JumpToChapterRequest", Record) {
    r.wireArray({{0, "jump_to_chapter", &JumpToChapterRequest::jump_to_chapter},
                 {1, "status_query", &JumpToChapterRequest::status_query},
                 {2, "save_slots_query", &JumpToChapterRequest::save_slots_query},
                 {3, "nicknames_query", &JumpToChapterRequest::nicknames_query}});
}

PLAYER_DEFINE_RECORD(JumpToChapterResult, "Api.JumpToChapterResult", Record) {
    r.wireMap({{"050001", "user_status", &JumpToChapterResult::user_status},
               {"050005", "save_slots", &JumpToChapterResult::save_slots}});
}

namespace {
constexpr const char* kRequest = "JumpToChapterRequest";
}

void JumpToChapterRequest::SetDramaId(int32_t dramaId) {
    std::string text = DecimalText(dramaId);
    RequiredCommand(jump_to_chapter, kRequest, "jump_to_chapter").drama_id = text;
    RequiredCommand(save_slots_query, kRequest, "save_slots_query").dramaId = text;
    RequiredCommand(nicknames_query, kRequest, "nicknames_query").dramaId = text;
}

void JumpToChapterRequest::SetEpisodeId(int32_t episodeId) {
    std::string text = DecimalText(episodeId);
    RequiredCommand(jump_to_chapter, kRequest, "jump_to_chapter").episode_id = text;
    RequiredCommand(save_slots_query, kRequest, "save_slots_query").episodeId = text;
}

void JumpToChapterRequest::SetChapterId(int32_t chapterId) {
    RequiredCommand(jump_to_chapter, kRequest, "jump_to_chapter").chapter_id = DecimalText(chapterId);
}

void JumpToChapterRequest::SetSaveSlot(int32_t saveSlot) {
    RequiredCommand(jump_to_chapter, kRequest, "jump_to_chapter").save_slot = DecimalText(saveSlot);
}

}  // namespace player
