#pragma once

// The progress-save family ("050004", "050015", "011006"): one call saves the slot, sets the player's
// nickname for the drama and reports the sound volumes. The family also holds the server's description of
// a saved slot, which the load calls return in lists.

#include "wire/records/ApiRecord.h"

namespace player {

// The upload of one saved game. Its "id" is read back like any member.
struct SaveProgressCommand : Record {
    ApiText id = "050004";
    ApiText dramaId;
    ApiText episodeId;
    ApiText storyId;    // the episode's position in the drama, from 1
    ApiText chapterId;  // the chapter's position in its episode, from 1
    ApiText commandId;  // the save counter
    ApiText point;      // the chapter's position minus one
    ApiText saveSlot;
    ApiText data;  // the save as JSON text
    PLAYER_RECORD(SaveProgressCommand)
};

struct NicknameCommand : Record {
    ApiText id = "050015";
    ApiText drama_id;
    ApiText nickname;
    PLAYER_RECORD(NicknameCommand)
};

struct VolumeReportCommand : Record {
    ApiText id = "011006";
    ApiText drama_id;
    ApiText episode_id;
    ApiText chapter_id;
    ApiText systemvol;
    ApiText appvol;
    PLAYER_RECORD(VolumeReportCommand)
};

struct SaveProgressRequest : Record {
    std::shared_ptr<SaveProgressCommand> save_progress = std::make_shared<SaveProgressCommand>();
    std::shared_ptr<NicknameCommand> nickname_update = std::make_shared<NicknameCommand>();
    std::shared_ptr<VolumeReportCommand> volume_report = std::make_shared<VolumeReportCommand>();

    void SetDramaId(int32_t dramaId);
    void SetEpisodeId(int32_t episodeId);
    // Also sets "point" to the chapter minus one.
    void SetChapterId(int32_t chapterId);
    void SetStoryId(int32_t storyId);
    void SetCommandId(int32_t commandId);
    void SetSaveSlot(int32_t saveSlot);
    void SetData(const std::string& data);
    void SetNickname(const std::string& nickname);
    // Volumes go out as the shortest text that reads back to the same value: 1 gives "1", 0.75 "0.75".
    void SetSystemVolume(float volume);
    void SetAppVolume(float volume);
    PLAYER_RECORD(SaveProgressRequest)
};

struct SaveProgressResult : Record {
    PLAYER_RECORD(SaveProgressResult)
};

// One saved slot as the server describes it.
struct SavedProgress : Record {
    int32_t drama_id = 0;
    int32_t episode_id = 0;
    int32_t story_id = 0;
    int32_t language_id = 0;
    int32_t chapter_id = 0;
    int32_t command_id = 0;
    int32_t save_slot = 0;
    int32_t point = 0;
    ApiText last_played_at;
    int32_t serial = 0;
    ApiText version;
    ApiText data;  // the JSON text the save call sent, or older slots' story variables
    PLAYER_RECORD(SavedProgress)
};

}  // namespace player
