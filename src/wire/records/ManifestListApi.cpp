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

PLAYER_DEFINE_RECORD(ManifestListCommand, "Api.ManifestListCommand", Record) {
    r.wireMap({{"id", "id", &ManifestListCommand::id, WireFlag::WriteOnly},
               {"drama_id", "drama_id", &ManifestListCommand::drama_id},
               {"serial", "serial", &ManifestListCommand::serial}});
}

PLAYER_DEFINE_RECORD(ManifestListRequest, "Api.ManifestListRequest", Record) {
    r.wireArray({{0, "command", &ManifestListRequest::command}});
}

PLAYER_DEFINE_RECORD(ManifestListResult, "Api.ManifestListResult", Record) {
    r.wireMap({{"020007", "manifest_list", &ManifestListResult::manifest_list}});
}

void ManifestListRequest::SetDramaId(int32_t dramaId) {
    RequiredCommand(command, "ManifestListRequest", "command").drama_id = DecimalText(dramaId);
}

void ManifestListRequest::SetSerial(int32_t serial) {
    RequiredCommand(command, "ManifestListRequest", "command").serial = DecimalText(serial);
}

}  // namespace player
