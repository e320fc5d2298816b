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

}  // namespace player
