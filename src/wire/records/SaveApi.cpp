#include "wire/records/SaveApi.h"

namespace player {

PLAYER_DEFINE_RECORD(RestartChapterCall, "Api.RestartChapterCall", Record) {
    r.wireMap({{"id", "apiCode", &RestartChapterCall::apiCode, WireFlag::WriteOnly},
               {"drama_id", "dramaId", &RestartChapterCall::dramaId},
               {"episode_id", "episodeId", &RestartChapterCall::episodeId},
               {"chapter_id", "chapterId", &RestartChapterCall::chapterId},
               {"save_slot", "saveSlot", &RestartChapterCall::saveSlot}});
}

PLAYER_DEFINE_RECORD(RestartChapterRequest, "Api.RestartChapterRequest", Record) {
    r.wireArray({{0, "restartCall", &RestartChapterRequest::restartCall},
                 {1, "userStatusCall", &RestartChapterRequest::userStatusCall},
                 {2, "saveListCall", &RestartChapterRequest::saveListCall},
                 {3, "nicknameListCall", &RestartChapterRequest::nicknameListCall}});
}

PLAYER_DEFINE_RECORD(RestartChapterResponse, "Api.RestartChapterResponse", Record) {
    r.wireMap({{"050001", "userStatus", &RestartChapterResponse::userStatus},
               {"050005", "saveSlots", &RestartChapterResponse::saveSlots}});
}

namespace {
constexpr const char* kRequest = "RestartChapterRequest";
}

void RestartChapterRequest::SetDramaId(int32_t dramaId) {
    std::string text = DecimalText(dramaId);
    RequiredCommand(restartCall, kRequest, "restartCall").dramaId = text;
    RequiredCommand(saveListCall, kRequest, "saveListCall").dramaId = text;
    RequiredCommand(nicknameListCall, kRequest, "nicknameListCall").dramaId = text;
}

void RestartChapterRequest::SetEpisodeId(int32_t episodeId) {
    RequiredCommand(restartCall, kRequest, "restartCall").episodeId = DecimalText(episodeId);
}

void RestartChapterRequest::SetChapterId(int32_t chapterId) {
    RequiredCommand(restartCall, kRequest, "restartCall").chapterId = DecimalText(chapterId);
}

void RestartChapterRequest::SetSaveSlot(int32_t saveSlot) {
    RequiredCommand(restartCall, kRequest, "restartCall").saveSlot = DecimalText(saveSlot);
}

}  // namespace player
