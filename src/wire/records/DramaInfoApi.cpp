/*
 * Describes a drama with its episodes and manifests, and the call that fetches it by id.
 * DramaInfoRequest wraps one query in an array, and the answer holds the DramaInfo under the same
 * "020001" code.
 */
#include "wire/records/DramaInfoApi.h"

namespace player {

// The unnamed parameter merely selects the overload. The table is a function-local static, built
// once on the first call, so the returned reference stays valid. DramaInfo::sex starts as 0, which
// is none of the three values listed.
const EnumInfo& DescribeEnum(DramaSex) {
    static const EnumInfo info{"DramaSex", "Api.DramaSex", {{"Sex1", 1}, {"Male", 2}, {"Sex3", 3}}};
    return info;
}

// Each episode carries its own dramaId in addition to being nested in a DramaInfo.
PLAYER_DEFINE_RECORD(EpisodeInfo, "Api.EpisodeInfo", Record) {
    r.wireMap({{"episode_id", "episodeId", &EpisodeInfo::episodeId},
               {"key", "key", &EpisodeInfo::key},
               {"title", "title", &EpisodeInfo::title},
               {"desc", "desc", &EpisodeInfo::desc},
               {"story_id", "storyId", &EpisodeInfo::storyId},
               {"episode_type", "episodeType", &EpisodeInfo::episodeType},
               {"chapter_num", "chapterNum", &EpisodeInfo::chapterNum},
               {"drama_id", "dramaId", &EpisodeInfo::dramaId}});
}

PLAYER_DEFINE_RECORD(DramaInfo, "Api.DramaInfo", Record) {
    r.wireMap({{"drama_id", "dramaId", &DramaInfo::dramaId},
               {"version", "version", &DramaInfo::version},
               {"serial", "serial", &DramaInfo::serial},
               {"title", "title", &DramaInfo::title},
               {"package_name", "packageName", &DramaInfo::packageName},
               {"comment", "comment", &DramaInfo::comment},
               {"desc", "desc", &DramaInfo::desc},
               {"drama_type_id", "dramaTypeId", &DramaInfo::dramaTypeId},
               {"sex", "sex", &DramaInfo::sex},
               {"episode_list", "episodeList", &DramaInfo::episodeList},
               {"manifest_list", "manifestList", &DramaInfo::manifestList}});
}

PLAYER_DEFINE_RECORD(DramaInfoQuery, "Api.DramaInfoQuery", Record) {
    r.wireMap({{"id", "id", &DramaInfoQuery::id, WireFlag::WriteOnly},
               {"drama_id", "dramaId", &DramaInfoQuery::dramaId}});
}

PLAYER_DEFINE_RECORD(DramaInfoRequest, "Api.DramaInfoRequest", Record) {
    r.wireArray({{0, "dramaInfoQuery", &DramaInfoRequest::dramaInfoQuery}});
}

PLAYER_DEFINE_RECORD(DramaInfoResponse, "Api.DramaInfoResponse", Record) {
    r.wireMap({{"020001", "dramaInfo", &DramaInfoResponse::dramaInfo}});
}

// The query holds the id as text while DramaInfo::dramaId is a number: 42 goes out as "42".
void DramaInfoRequest::SetDramaId(int32_t dramaId) {
    RequiredCommand(dramaInfoQuery, "DramaInfoRequest", "dramaInfoQuery").dramaId = DecimalText(dramaId);
}

}  // namespace player
