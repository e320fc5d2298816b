/*
 * Sends a single command that consists of its code alone.
 */
#include "wire/records/Command012001Api.h"

namespace player {

PLAYER_DEFINE_RECORD(Command012001, "Api.Command012001", Record) {
    r.wireMap({{"id", "id", &Command012001::id, WireFlag::WriteOnly}});
}

PLAYER_DEFINE_RECORD(Command012001Request, "Api.Command012001Request", Record) {
    r.wireArray({{0, "command", &Command012001Request::command}});
}

// The empty map lists no keys, so the result has no member to fill.
PLAYER_DEFINE_RECORD(Command012001Result, "Api.Command012001Result", Record) {
    r.wireMap({});
}

}  // namespace player
