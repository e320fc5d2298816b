#pragma once

// The story-report family ("011003"): a place in the story, a description and further named numbers. The
// request's one element is the command itself, a map of text to text whose set of keys is open.

#include "wire/records/ApiRecord.h"

namespace player {

struct StoryReportRequest : Record {
    ApiTextMap command = OrderedMap<std::string, ApiText>{{"id", "011003"}};

    // Each replaces the value of its key in its place, or adds the key at the end.
    void SetDramaId(int32_t dramaId);
    void SetEpisodeId(int32_t episodeId);
    void SetChapterId(int32_t chapterId);
    // An absent description is refused.
    void SetDesc(const ApiText& desc);
    // Adds, in the argument's order, the keys the command does not hold yet; the others stay as they are.
    void AddValues(const ApiCountMap& values);
    PLAYER_RECORD(StoryReportRequest)
};

struct StoryReportResult : Record {
    PLAYER_RECORD(StoryReportResult)
};

}  // namespace player
