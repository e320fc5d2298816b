#pragma once

// The game-progress family ("050005", "050014"): the drama's saved games and the player's nicknames, and
// the query that asks for them with the chapter to open, the status and the owned story products.

#include "wire/records/LoadProgressApi.h"
#include "wire/records/LocalPurchaseApi.h"
#include "wire/records/SaveProgressApi.h"
#include "wire/records/UserStatusApi.h"

namespace player {

struct DramaSavesQuery : Record {
    ApiText id = "050005";
    ApiText dramaId;
    PLAYER_RECORD(DramaSavesQuery)
};

struct NicknameListQuery : Record {
    ApiText id = "050014";
    ApiText dramaId;
    PLAYER_RECORD(NicknameListQuery)
};

struct GameProgressRequest : Record {
    std::shared_ptr<OpenChapterQuery> chapterSaveQuery = std::make_shared<OpenChapterQuery>();
    std::shared_ptr<UserStatusQuery> userStatusQuery = std::make_shared<UserStatusQuery>();
    std::shared_ptr<LocalProductListQuery> ownedProductsQuery = std::make_shared<LocalProductListQuery>();
    std::shared_ptr<DramaSavesQuery> saveListQuery = std::make_shared<DramaSavesQuery>();
    std::shared_ptr<NicknameListQuery> nicknameListQuery = std::make_shared<NicknameListQuery>();

    // Into every query that names the drama.
    void SetDramaId(int32_t dramaId);
    // Into the chapter query; the owned products are asked for the whole drama, episode "0".
    void SetEpisodeId(int32_t episodeId);
    void SetChapterId(int32_t chapterId);
    void SetSaveSlot(int32_t saveSlot);
    PLAYER_RECORD(GameProgressRequest)
};

// The player's nickname in one drama.
struct DramaNickname : Record {
    int32_t drama_id = 0;
    ApiText nickname;
    ApiText version;
    PLAYER_RECORD(DramaNickname)
};

struct RubyBonusState : Record {
    bool available = false;
    int32_t ruby = 0;
    int32_t day = 0;
    int32_t next_ts = 0;
    PLAYER_RECORD(RubyBonusState)
};

struct GameProgressResponse : Record {
    std::shared_ptr<UserStatus> userStatus;
    ApiList<SavedProgress> saves;
    ApiList<DramaNickname> nicknames;
    ApiList<LocalProduct> ownedProducts;
    std::shared_ptr<RubyBonusState> rubyBonus;
    PLAYER_RECORD(GameProgressResponse)
};

}  // namespace player
