/*
 * Lists the wire fields of both analytics records: delivered ids under "011002", and an upload of
 * id and JSON text.
 */
#include "wire/records/AnalyticsApi.h"

namespace player {

PLAYER_DEFINE_RECORD(AnalyticsAck, "Api.AnalyticsAck", Record) {
    r.wireMap({{"011002", "deliveredIds", &AnalyticsAck::deliveredIds}});
}

PLAYER_DEFINE_RECORD(AnalyticsUpload, "Api.AnalyticsUpload", Record) {
    r.wireMap(
        {{"id", "id", &AnalyticsUpload::id, WireFlag::WriteOnly}, {"json", "json", &AnalyticsUpload::json}});
}

}  // namespace player
