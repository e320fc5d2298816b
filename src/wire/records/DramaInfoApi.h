#pragma once

// The drama-information family ("020001"): one drama as the server describes it, with its episodes and
// resource manifests. The login carries the same description under "020001".

#include "wire/records/ManifestListApi.h"

namespace player {

// Selects the male or the female variants of a drama; every value but Male selects the female ones.
enum class DramaSex : int32_t { Sex1 = 1, Male = 2, Sex3 = 3 };
const EnumInfo& DescribeEnum(DramaSex);

struct EpisodeInfo : Record {
    int32_t episodeId = 0;
    ApiText key;
    ApiText title;
    ApiText desc;
    int32_t storyId = 0;
    int32_t episodeType = 0;
    int32_t chapterNum = 0;
    int32_t dramaId = 0;
    PLAYER_RECORD(EpisodeInfo)
};

struct DramaInfo : Record {
    int32_t dramaId = 0;
    ApiText version;
    int32_t serial = 0;
    ApiText title;
    ApiText packageName;
    ApiText comment;
    ApiText desc;
    int32_t dramaTypeId = 0;
    DramaSex sex{};
    ApiList<EpisodeInfo> episodeList;  // in the order of the drama's episodes in the content
    ApiList<ManifestEntry> manifestList;
    PLAYER_RECORD(DramaInfo)
};

struct DramaInfoQuery : Record {
    ApiText id = "020001";
    ApiText dramaId;
    PLAYER_RECORD(DramaInfoQuery)
};

struct DramaInfoRequest : Record {
    std::shared_ptr<DramaInfoQuery> dramaInfoQuery = std::make_shared<DramaInfoQuery>();

    void SetDramaId(int32_t dramaId);
    PLAYER_RECORD(DramaInfoRequest)
};

struct DramaInfoResponse : Record {
    std::shared_ptr<DramaInfo> dramaInfo;
    PLAYER_RECORD(DramaInfoResponse)
};

}  // namespace player
