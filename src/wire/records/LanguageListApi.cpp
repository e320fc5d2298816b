#include "wire/records/LanguageListApi.h"

namespace player {

PLAYER_DEFINE_RECORD(LanguageListCommand, "Api.LanguageListCommand", Record) {
    r.wireMap({{"id", "id", &LanguageListCommand::id, WireFlag::WriteOnly},
               {"app_type_id", "app_type_id", &LanguageListCommand::app_type_id}});
}

PLAYER_DEFINE_RECORD(LanguageListRequest, "Api.LanguageListRequest", Record) {
    r.wireArray({{0, "command", &LanguageListRequest::command}});
}

PLAYER_DEFINE_RECORD(LanguageEntry, "Api.LanguageEntry", Record) {
    r.wireMap({{"id", "id", &LanguageEntry::id},
               {"title", "title", &LanguageEntry::title},
               {"version", "version", &LanguageEntry::version},
               {"iso", "iso", &LanguageEntry::iso}});
}

PLAYER_DEFINE_RECORD(LanguageListResult, "Api.LanguageListResult", Record) {
    r.wireMap({{"070001", "languages", &LanguageListResult::languages}});
}

void LanguageListRequest::SetAppTypeId(int32_t appTypeId) {
    RequiredCommand(command, "LanguageListRequest", "command").app_type_id = DecimalText(appTypeId);
}

}  // namespace player
