#pragma once

// The ticket-refill family ("050011"): asks for the free ticket that has come due.

#include "wire/records/UserStatusApi.h"

namespace player {

struct TicketRefillQuery : Record {
    ApiText id = "050011";
    PLAYER_RECORD(TicketRefillQuery)
};

struct TicketRefillRequest : Record {
    std::shared_ptr<TicketRefillQuery> ticketRefillQuery = std::make_shared<TicketRefillQuery>();
    std::shared_ptr<UserStatusQuery> userStatusQuery = std::make_shared<UserStatusQuery>();
    PLAYER_RECORD(TicketRefillRequest)
};

struct TicketRefillResponse : Record {
    bool refill = false;
    std::shared_ptr<UserStatus> userStatus;
    PLAYER_RECORD(TicketRefillResponse)
};

}  // namespace player
