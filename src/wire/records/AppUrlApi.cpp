/*
 * Asks for the address of one app: the request is an array with a single query, and the answer
 * arrives in a map under the query's own code, "010003".
 */
#include "wire/records/AppUrlApi.h"

namespace player {

PLAYER_DEFINE_RECORD(AppUrlQuery, "Api.AppUrlQuery", Record) {
    r.wireMap({{"id", "id", &AppUrlQuery::id, WireFlag::WriteOnly},
               {"package_name", "package_name", &AppUrlQuery::package_name}});
}

PLAYER_DEFINE_RECORD(AppUrlRequest, "Api.AppUrlRequest", Record) {
    r.wireArray({{0, "appUrlQuery", &AppUrlRequest::appUrlQuery}});
}

PLAYER_DEFINE_RECORD(AppUrlData, "Api.AppUrlData", Record) {
    r.wireMap({{"url", "url", &AppUrlData::url}});
}

PLAYER_DEFINE_RECORD(AppUrlResponse, "Api.AppUrlResponse", Record) {
    r.wireMap({{"010003", "appUrl", &AppUrlResponse::appUrl}});
}

// Takes an ApiText, so passing no value makes the name absent again; a null query throws.
void AppUrlRequest::SetPackageName(const ApiText& packageName) {
    RequiredCommand(appUrlQuery, "AppUrlRequest", "appUrlQuery").package_name = packageName;
}

}  // namespace player
