#include "wire/records/EndChapterApi.h"

#include "util/Numbers.h"

namespace player {

PLAYER_DEFINE_RECORD(EndChapterQuery, "Api.EndChapterQuery", Record) {
    r.wireMap({{"id", "id", &EndChapterQuery::id, WireFlag::WriteOnly},
               {"drama_id", "dramaId", &EndChapterQuery::dramaId},
               {"episode_id", "episodeId", &EndChapterQuery::episodeId},
               {"chapter_id", "chapterId", &EndChapterQuery::chapterId}});
}

PLAYER_DEFINE_RECORD(EpisodeSavesQuery, "Api.EpisodeSavesQuery", Record) {
    r.wireMap({{"id", "id", &EpisodeSavesQuery::id, WireFlag::WriteOnly},
               {"drama_id", "dramaId", &EpisodeSavesQuery::dramaId},
               {"episode_id", "episodeId", &EpisodeSavesQuery::episodeId}});
}

PLAYER_DEFINE_RECORD(EndChapterRequest, "Api.EndChapterRequest", Record) {
    r.wireArray({{0, "endChapterQuery", &EndChapterRequest::endChapterQuery},
                 {1, "saveSlotRecord", &EndChapterRequest::saveSlotRecord},
                 {2, "userStatusQuery", &EndChapterRequest::userStatusQuery}});
}

PLAYER_DEFINE_RECORD(ChapterBonus, "Api.ChapterBonus", Record) {
    r.wireMap({{"ticket", "ticket", &ChapterBonus::ticket}, {"ruby", "ruby", &ChapterBonus::ruby}});
}

PLAYER_DEFINE_RECORD(EndChapterResult, "Api.EndChapterResult", Record) {
    r.wireMap({{"bonus", "bonus", &EndChapterResult::bonus}});
}

PLAYER_DEFINE_RECORD(EndChapterResponse, "Api.EndChapterResponse", Record) {
    r.wireMap({{"050001", "userStatus", &EndChapterResponse::userStatus},
               {"050017", "endChapterResult", &EndChapterResponse::endChapterResult}});
}

namespace {
constexpr const char* kRequest = "EndChapterRequest";
}

void EndChapterRequest::SetDramaId(int32_t dramaId) {
    std::string text = DecimalText(dramaId);
    RequiredCommand(endChapterQuery, kRequest, "endChapterQuery").dramaId = text;
    RequiredCommand(saveSlotRecord, kRequest, "saveSlotRecord").dramaId = text;
}

void EndChapterRequest::SetEpisodeId(int32_t episodeId) {
    std::string text = DecimalText(episodeId);
    RequiredCommand(endChapterQuery, kRequest, "endChapterQuery").episodeId = text;
    RequiredCommand(saveSlotRecord, kRequest, "saveSlotRecord").episodeId = text;
}

void EndChapterRequest::SetChapterId(int32_t chapterId) {
    auto& query = RequiredCommand(endChapterQuery, kRequest, "endChapterQuery");
    auto& save = RequiredCommand(saveSlotRecord, kRequest, "saveSlotRecord");
    query.chapterId = DecimalText(chapterId);
    save.chapterId = query.chapterId;
    save.point = FormatInt(static_cast<int64_t>(chapterId) - 1);
}

void EndChapterRequest::SetStoryId(int32_t storyId) {
    RequiredCommand(saveSlotRecord, kRequest, "saveSlotRecord").storyId = DecimalText(storyId);
}

void EndChapterRequest::SetCommandId(int32_t commandId) {
    RequiredCommand(saveSlotRecord, kRequest, "saveSlotRecord").commandId = DecimalText(commandId);
}

void EndChapterRequest::SetSaveSlot(int32_t saveSlot) {
    RequiredCommand(saveSlotRecord, kRequest, "saveSlotRecord").saveSlot = DecimalText(saveSlot);
}

void EndChapterRequest::SetData(const std::string& data) {
    RequiredCommand(saveSlotRecord, kRequest, "saveSlotRecord").data = data;
}

}  // namespace player
