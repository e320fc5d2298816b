#pragma once

// The end-chapter family ("050017", "050005"): the chapter just finished, uploaded with the current save,
// and the bonus granted for it. The family also holds the episode save-list query of the jump call.

#include "wire/records/SaveProgressApi.h"
#include "wire/records/UserStatusApi.h"

namespace player {

struct EndChapterQuery : Record {
    ApiText id = "050017";
    ApiText dramaId;
    ApiText episodeId;
    ApiText chapterId;
    PLAYER_RECORD(EndChapterQuery)
};

struct EpisodeSavesQuery : Record {
    ApiText id = "050005";
    ApiText dramaId;
    ApiText episodeId;
    PLAYER_RECORD(EpisodeSavesQuery)
};

struct EndChapterRequest : Record {
    std::shared_ptr<EndChapterQuery> endChapterQuery = std::make_shared<EndChapterQuery>();
    std::shared_ptr<SaveProgressCommand> saveSlotRecord = std::make_shared<SaveProgressCommand>();
    std::shared_ptr<UserStatusQuery> userStatusQuery = std::make_shared<UserStatusQuery>();

    // Drama, episode and chapter go into the query and the save alike; the chapter minus one also into
    // the save's "point".
    void SetDramaId(int32_t dramaId);
    void SetEpisodeId(int32_t episodeId);
    void SetChapterId(int32_t chapterId);
    void SetStoryId(int32_t storyId);
    void SetCommandId(int32_t commandId);
    void SetSaveSlot(int32_t saveSlot);
    void SetData(const std::string& data);
    PLAYER_RECORD(EndChapterRequest)
};

struct ChapterBonus : Record {
    int32_t ticket = 0;
    int32_t ruby = 0;
    PLAYER_RECORD(ChapterBonus)
};

struct EndChapterResult : Record {
    std::shared_ptr<ChapterBonus> bonus;
    PLAYER_RECORD(EndChapterResult)
};

struct EndChapterResponse : Record {
    std::shared_ptr<UserStatus> userStatus;
    std::shared_ptr<EndChapterResult> endChapterResult;
    PLAYER_RECORD(EndChapterResponse)
};

}  // namespace player
