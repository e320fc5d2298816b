#pragma once

// The manifest-list family ("020007"): where one version of a drama's resource manifest is fetched from.
// Its entries also travel in the "manifest_list" of every drama description.

#include "wire/records/ApiRecord.h"

namespace player {

struct ManifestEntry : Record {
    int32_t dramaId = 0;
    ApiText url;
    ApiText hash;  // names this manifest version; the stored drama data carries it
    ApiText key;   // the storage service's customer-provided encryption key, empty when none
    ApiText version;
    int32_t serial = 0;
    PLAYER_RECORD(ManifestEntry)
};

struct ManifestListCommand : Record {
    ApiText id = "020007";
    ApiText drama_id;
    ApiText serial;
    PLAYER_RECORD(ManifestListCommand)
};

struct ManifestListRequest : Record {
    std::shared_ptr<ManifestListCommand> command = std::make_shared<ManifestListCommand>();

    void SetDramaId(int32_t dramaId);
    void SetSerial(int32_t serial);
    PLAYER_RECORD(ManifestListRequest)
};

struct ManifestListResult : Record {
    ApiList<ManifestEntry> manifest_list;
    PLAYER_RECORD(ManifestListResult)
};

}  // namespace player
