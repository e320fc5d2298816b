#pragma once

// The progress-load family ("050008"): the chapter the player enters, with the status query and the
// drama's save and nickname lists, and the answer that brings the status and the saves.

#include "wire/records/SaveProgressApi.h"
#include "wire/records/UserStatusApi.h"

namespace player {

struct DramaSavesQuery;
struct NicknameListQuery;

struct OpenChapterQuery : Record {
    ApiText id = "050008";
    ApiText dramaId;
    ApiText episodeId;
    ApiText chapterId;  // within its episode, from 1
    ApiText saveSlot;
    PLAYER_RECORD(OpenChapterQuery)
};

// Its two drama queries belong to the game-progress family (wire/records/GameProgressApi.h), whose own
// request holds the chapter query: the constructor is made where both are known.
struct OpenChapterRequest : Record {
    OpenChapterRequest();
    std::shared_ptr<OpenChapterQuery> openChapterQuery;
    std::shared_ptr<UserStatusQuery> userStatusQuery;
    std::shared_ptr<DramaSavesQuery> dramaSavesQuery;
    std::shared_ptr<NicknameListQuery> nicknameListQuery;

    // The drama goes into the chapter query and both drama queries; the others into the chapter query.
    void SetDramaId(int32_t dramaId);
    void SetEpisodeId(int32_t episodeId);
    void SetChapterId(int32_t chapterId);
    void SetSaveSlot(int32_t saveSlot);
    PLAYER_RECORD(OpenChapterRequest)
};

struct LoadProgressResult : Record {
    std::shared_ptr<UserStatus> user_status;
    ApiList<SavedProgress> save_slots;
    PLAYER_RECORD(LoadProgressResult)
};

}  // namespace player
