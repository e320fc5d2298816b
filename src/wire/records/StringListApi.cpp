/*
 * Gives a command without parameters its wire form, as the sole element of an array, and reads the
 * answer's texts from under that command's own code.
 */
#include "wire/records/StringListApi.h"

namespace player {

PLAYER_DEFINE_RECORD(StringListCommand, "Api.StringListCommand", Record) {
    r.wireMap({{"id", "id", &StringListCommand::id, WireFlag::WriteOnly}});
}

PLAYER_DEFINE_RECORD(StringListRequest, "Api.StringListRequest", Record) {
    r.wireArray({{0, "command", &StringListRequest::command}});
}

PLAYER_DEFINE_RECORD(StringListResult, "Api.StringListResult", Record) {
    r.wireMap({{"012004", "strings", &StringListResult::strings}});
}

}  // namespace player
