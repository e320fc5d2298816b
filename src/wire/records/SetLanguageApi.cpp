#include "wire/records/SetLanguageApi.h"

namespace player {

PLAYER_DEFINE_RECORD(SetLanguageQuery, "Api.SetLanguageQuery", Record) {
    r.wireMap({{"id", "id", &SetLanguageQuery::id, WireFlag::WriteOnly},
               {"language_id", "language_id", &SetLanguageQuery::language_id}});
}

PLAYER_DEFINE_RECORD(SetLanguageRequest, "Api.SetLanguageRequest", Record) {
    r.wireArray({{0, "setLanguageQuery", &SetLanguageRequest::setLanguageQuery},
                 {1, "userStatusQuery", &SetLanguageRequest::userStatusQuery}});
}

PLAYER_DEFINE_RECORD(SetLanguageResponse, "Api.SetLanguageResponse", Record) {
    r.wireMap({{"050001", "userStatus", &SetLanguageResponse::userStatus}});
}

void SetLanguageRequest::SetLanguageId(int32_t languageId) {
    RequiredCommand(setLanguageQuery, "SetLanguageRequest", "setLanguageQuery").language_id =
        DecimalText(languageId);
}

}  // namespace player
