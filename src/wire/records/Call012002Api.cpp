/*
 * Pairs a command that has nothing but its code with a status query, so that the user status comes
 * back in the answer.
 */
#include "wire/records/Call012002Api.h"

namespace player {

PLAYER_DEFINE_RECORD(Call012002Query, "Api.Call012002Query", Record) {
    r.wireMap({{"id", "id", &Call012002Query::id, WireFlag::WriteOnly}});
}

PLAYER_DEFINE_RECORD(Call012002Request, "Api.Call012002Request", Record) {
    r.wireArray({{0, "call012002Query", &Call012002Request::call012002Query},
                 {1, "userStatusQuery", &Call012002Request::userStatusQuery}});
}

// Maps no entry for "012002" itself.
PLAYER_DEFINE_RECORD(Call012002Response, "Api.Call012002Response", Record) {
    r.wireMap({{"050001", "userStatus", &Call012002Response::userStatus}});
}

}  // namespace player
