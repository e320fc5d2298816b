#include "wire/records/ManifestListApi.h"

namespace player {

PLAYER_DEFINE_RECORD(ManifestEntry, "Api.ManifestEntry", Record) {
    r.wireMap({{"drama_id", "dramaId", &ManifestEntry::dramaId},
               {"url", "url", &ManifestEntry::url},
               {"hash", "hash", &ManifestEntry::hash},
               {"key", "key", &ManifestEntry::key},
               {"version", "version", &ManifestEntry::version},
               {"serial", "serial", &ManifestEntry::serial}});
}

}  // namespace player
