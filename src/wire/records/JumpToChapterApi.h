#pragma once

// The jump-to-chapter family ("050019"): the player moves to another chapter; the request also asks for
// the status, the episode's saves and the nicknames.

#include "wire/records/EndChapterApi.h"
#include "wire/records/GameProgressApi.h"

namespace player {

struct JumpToChapterCommand : Record {
    ApiText id = "050019";
    ApiText drama_id;
    ApiText episode_id;
    ApiText chapter_id;  // within its episode, from 1
    ApiText save_slot;
    PLAYER_RECORD(JumpToChapterCommand)
};

struct JumpToChapterRequest : Record {
    std::shared_ptr<JumpToChapterCommand> jump_to_chapter = std::make_shared<JumpToChapterCommand>();
    std::shared_ptr<UserStatusQuery> status_query = std::make_shared<UserStatusQuery>();
    std::shared_ptr<EpisodeSavesQuery> save_slots_query = std::make_shared<EpisodeSavesQuery>();
    std::shared_ptr<NicknameListQuery> nicknames_query = std::make_shared<NicknameListQuery>();

    // The drama goes into the jump and both lists, the episode into the jump and the save list.
    void SetDramaId(int32_t dramaId);
    void SetEpisodeId(int32_t episodeId);
    void SetChapterId(int32_t chapterId);
    void SetSaveSlot(int32_t saveSlot);
    PLAYER_RECORD(JumpToChapterRequest)
};

struct JumpToChapterResult : Record {
    std::shared_ptr<UserStatus> user_status;
    ApiList<SavedProgress> save_slots;
    PLAYER_RECORD(JumpToChapterResult)
};

}  // namespace player
