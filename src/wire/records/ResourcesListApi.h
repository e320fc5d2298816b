#pragma once

// The resources-list family ("020002"): where to download the drama's files, asked for by their content
// hashes. Its drama id travels as an integer.

#include "wire/records/ApiRecord.h"

namespace player {

struct ResourceListCommand : Record {
    ApiText id = "020002";
    int32_t drama_id = 0;
    ApiText package_name;
    ApiTextList hash_list;
    PLAYER_RECORD(ResourceListCommand)
};

struct ResourcesListRequest : Record {
    std::shared_ptr<ResourceListCommand> resourcesListQuery = std::make_shared<ResourceListCommand>();

    void SetDramaId(int32_t dramaId);
    void SetPackageName(const ApiText& packageName);
    void SetHashList(ApiTextList hashes);
    PLAYER_RECORD(ResourcesListRequest)
};

// One downloadable file of the drama.
struct ResourceInfoData : Record {
    ApiText url;
    ApiText path;  // carried, not read
    ApiText hash;
    ApiText key;  // the file's key text, empty or absent when it is stored plain
    int32_t sizeKb = 0;
    PLAYER_RECORD(ResourceInfoData)
};

struct ResourcesListResponse : Record {
    ApiList<ResourceInfoData> resources;
    PLAYER_RECORD(ResourcesListResponse)
};

}  // namespace player
