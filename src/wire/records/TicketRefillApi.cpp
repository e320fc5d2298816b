/*
 * Gives the refill call its wire form: position decides which query is which in the request, while
 * the answer finds the refill flag under 050011 and the status under 050001, whatever their order.
 */
#include "wire/records/TicketRefillApi.h"

namespace player {

PLAYER_DEFINE_RECORD(TicketRefillQuery, "Api.TicketRefillQuery", Record) {
    r.wireMap({{"id", "id", &TicketRefillQuery::id, WireFlag::WriteOnly}});
}

PLAYER_DEFINE_RECORD(TicketRefillRequest, "Api.TicketRefillRequest", Record) {
    r.wireArray({{0, "ticketRefillQuery", &TicketRefillRequest::ticketRefillQuery},
                 {1, "userStatusQuery", &TicketRefillRequest::userStatusQuery}});
}

PLAYER_DEFINE_RECORD(TicketRefillResponse, "Api.TicketRefillResponse", Record) {
    r.wireMap({{"050011", "refill", &TicketRefillResponse::refill},
               {"050001", "userStatus", &TicketRefillResponse::userStatus}});
}

}  // namespace player
