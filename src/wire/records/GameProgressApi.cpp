#include "wire/records/GameProgressApi.h"

namespace player {

PLAYER_DEFINE_RECORD(DramaSavesQuery, "Api.DramaSavesQuery", Record) {
    r.wireMap({{"id", "id", &DramaSavesQuery::id, WireFlag::WriteOnly},
               {"drama_id", "dramaId", &DramaSavesQuery::dramaId}});
}

PLAYER_DEFINE_RECORD(NicknameListQuery, "Api.NicknameListQuery", Record) {
    r.wireMap({{"id", "id", &NicknameListQuery::id, WireFlag::WriteOnly},
               {"drama_id", "dramaId", &NicknameListQuery::dramaId}});
}

PLAYER_DEFINE_RECORD(GameProgressRequest, "Api.GameProgressRequest", Record) {
    r.wireArray({{0, "chapterSaveQuery", &GameProgressRequest::chapterSaveQuery},
                 {1, "userStatusQuery", &GameProgressRequest::userStatusQuery},
                 {2, "ownedProductsQuery", &GameProgressRequest::ownedProductsQuery},
                 {3, "saveListQuery", &GameProgressRequest::saveListQuery},
                 {4, "nicknameListQuery", &GameProgressRequest::nicknameListQuery}});
}

PLAYER_DEFINE_RECORD(DramaNickname, "Api.DramaNickname", Record) {
    r.wireMap({{"drama_id", "drama_id", &DramaNickname::drama_id},
               {"nickname", "nickname", &DramaNickname::nickname},
               {"version", "version", &DramaNickname::version}});
}

PLAYER_DEFINE_RECORD(RubyBonusState, "Api.RubyBonusState", Record) {
    r.wireMap({{"available", "available", &RubyBonusState::available},
               {"ruby", "ruby", &RubyBonusState::ruby},
               {"day", "day", &RubyBonusState::day},
               {"next_ts", "next_ts", &RubyBonusState::next_ts}});
}

PLAYER_DEFINE_RECORD(GameProgressResponse, "Api.GameProgressResponse", Record) {
    r.wireMap({{"050001", "userStatus", &GameProgressResponse::userStatus},
               {"050005", "saves", &GameProgressResponse::saves},
               {"050014", "nicknames", &GameProgressResponse::nicknames},
               {"080001", "ownedProducts", &GameProgressResponse::ownedProducts},
               {"040002", "rubyBonus", &GameProgressResponse::rubyBonus}});
}

namespace {
constexpr const char* kRequest = "GameProgressRequest";
}

void GameProgressRequest::SetDramaId(int32_t dramaId) {
    std::string text = DecimalText(dramaId);
    RequiredCommand(chapterSaveQuery, kRequest, "chapterSaveQuery").dramaId = text;
    RequiredCommand(ownedProductsQuery, kRequest, "ownedProductsQuery").dramaId = text;
    RequiredCommand(saveListQuery, kRequest, "saveListQuery").dramaId = text;
    RequiredCommand(nicknameListQuery, kRequest, "nicknameListQuery").dramaId = text;
}

void GameProgressRequest::SetEpisodeId(int32_t episodeId) {
    RequiredCommand(chapterSaveQuery, kRequest, "chapterSaveQuery").episodeId = DecimalText(episodeId);
    RequiredCommand(ownedProductsQuery, kRequest, "ownedProductsQuery").episodeId = "0";
}

void GameProgressRequest::SetChapterId(int32_t chapterId) {
    RequiredCommand(chapterSaveQuery, kRequest, "chapterSaveQuery").chapterId = DecimalText(chapterId);
}

void GameProgressRequest::SetSaveSlot(int32_t saveSlot) {
    RequiredCommand(chapterSaveQuery, kRequest, "chapterSaveQuery").saveSlot = DecimalText(saveSlot);
}

}  // namespace player
