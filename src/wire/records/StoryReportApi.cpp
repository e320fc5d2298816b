/*
 * Builds a story report as one map of text to text, sent as the sole element of an array, and
 * declares an answer without fields. Every change goes through Command, which throws when the map
 * is absent.
 */
#include "wire/records/StoryReportApi.h"

namespace player {

PLAYER_DEFINE_RECORD(StoryReportRequest, "Api.StoryReportRequest", Record) {
    r.wireArray({{0, "command", &StoryReportRequest::command}});
}

PLAYER_DEFINE_RECORD(StoryReportResult, "Api.StoryReportResult", Record) {
    r.wireMap({});
}

namespace {
OrderedMap<std::string, ApiText>& Command(ApiTextMap& command) {
    if (!command) throw Error("StoryReportRequest has no command");
    return *command;
}
}  // namespace

void StoryReportRequest::SetDramaId(int32_t dramaId) {
    Command(command).insert_or_assign("drama_id", DecimalText(dramaId));
}

void StoryReportRequest::SetEpisodeId(int32_t episodeId) {
    Command(command).insert_or_assign("episode_id", DecimalText(episodeId));
}

void StoryReportRequest::SetChapterId(int32_t chapterId) {
    Command(command).insert_or_assign("chapter_id", DecimalText(chapterId));
}

void StoryReportRequest::SetDesc(const ApiText& desc) {
    // Checked before the map is touched, so a refused call leaves the command as it was.
    if (!desc) throw Error("A story report needs a description");
    Command(command).insert_or_assign("desc", desc);
}

void StoryReportRequest::AddValues(const ApiCountMap& values) {
    // Returning before Command is reached means absent values are accepted even by a request
    // without a command.
    if (!values) return;
    auto& map = Command(command);
    // A count named "id" cannot displace the command's code here.
    for (auto& [key, value] : *values) map.insert(key, DecimalText(value));
}

}  // namespace player
