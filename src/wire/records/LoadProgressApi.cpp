#include "wire/records/LoadProgressApi.h"

#include "wire/records/GameProgressApi.h"

namespace player {

PLAYER_DEFINE_RECORD(OpenChapterQuery, "Api.OpenChapterQuery", Record) {
    r.wireMap({{"id", "id", &OpenChapterQuery::id, WireFlag::WriteOnly},
               {"drama_id", "dramaId", &OpenChapterQuery::dramaId},
               {"episode_id", "episodeId", &OpenChapterQuery::episodeId},
               {"chapter_id", "chapterId", &OpenChapterQuery::chapterId},
               {"save_slot", "saveSlot", &OpenChapterQuery::saveSlot}});
}

PLAYER_DEFINE_RECORD(OpenChapterRequest, "Api.OpenChapterRequest", Record) {
    r.wireArray({{0, "openChapterQuery", &OpenChapterRequest::openChapterQuery},
                 {1, "userStatusQuery", &OpenChapterRequest::userStatusQuery},
                 {2, "dramaSavesQuery", &OpenChapterRequest::dramaSavesQuery},
                 {3, "nicknameListQuery", &OpenChapterRequest::nicknameListQuery}});
}

PLAYER_DEFINE_RECORD(LoadProgressResult, "Api.LoadProgressResult", Record) {
    r.wireMap({{"050001", "user_status", &LoadProgressResult::user_status},
               {"050005", "save_slots", &LoadProgressResult::save_slots}});
}

OpenChapterRequest::OpenChapterRequest()
    : openChapterQuery(std::make_shared<OpenChapterQuery>()),
      userStatusQuery(std::make_shared<UserStatusQuery>()),
      dramaSavesQuery(std::make_shared<DramaSavesQuery>()),
      nicknameListQuery(std::make_shared<NicknameListQuery>()) {}

namespace {
constexpr const char* kRequest = "OpenChapterRequest";
}

void OpenChapterRequest::SetDramaId(int32_t dramaId) {
    std::string text = DecimalText(dramaId);
    RequiredCommand(openChapterQuery, kRequest, "openChapterQuery").dramaId = text;
    RequiredCommand(dramaSavesQuery, kRequest, "dramaSavesQuery").dramaId = text;
    RequiredCommand(nicknameListQuery, kRequest, "nicknameListQuery").dramaId = text;
}

void OpenChapterRequest::SetEpisodeId(int32_t episodeId) {
    RequiredCommand(openChapterQuery, kRequest, "openChapterQuery").episodeId = DecimalText(episodeId);
}

void OpenChapterRequest::SetChapterId(int32_t chapterId) {
    RequiredCommand(openChapterQuery, kRequest, "openChapterQuery").chapterId = DecimalText(chapterId);
}

void OpenChapterRequest::SetSaveSlot(int32_t saveSlot) {
    RequiredCommand(openChapterQuery, kRequest, "openChapterQuery").saveSlot = DecimalText(saveSlot);
}

}  // namespace player
