#pragma once

// The save family ("050009"): restarting the current chapter of the player's save.

#include "wire/records/GameProgressApi.h"
#include "wire/records/SaveProgressApi.h"
#include "wire/records/UserStatusApi.h"

namespace player {

struct RestartChapterCall : Record {
    ApiText apiCode = "050009";
    ApiText dramaId;
    ApiText episodeId;
    ApiText chapterId;  // within its episode, from 1
    ApiText saveSlot;
    PLAYER_RECORD(RestartChapterCall)
};

struct RestartChapterRequest : Record {
    std::shared_ptr<RestartChapterCall> restartCall = std::make_shared<RestartChapterCall>();
    std::shared_ptr<UserStatusQuery> userStatusCall = std::make_shared<UserStatusQuery>();
    std::shared_ptr<DramaSavesQuery> saveListCall = std::make_shared<DramaSavesQuery>();
    std::shared_ptr<NicknameListQuery> nicknameListCall = std::make_shared<NicknameListQuery>();

    // The drama goes into the restart and both list calls; the others into the restart alone.
    void SetDramaId(int32_t dramaId);
    void SetEpisodeId(int32_t episodeId);
    void SetChapterId(int32_t chapterId);
    void SetSaveSlot(int32_t saveSlot);
    PLAYER_RECORD(RestartChapterRequest)
};

struct RestartChapterResponse : Record {
    std::shared_ptr<UserStatus> userStatus;
    ApiList<SavedProgress> saveSlots;
    PLAYER_RECORD(RestartChapterResponse)
};

}  // namespace player
