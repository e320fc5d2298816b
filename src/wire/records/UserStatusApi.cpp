/*
 * Gives the status query, the player's status and the status call their wire form. The call is an
 * array with the query first and an analytics upload second; the upload stays null until
 * AttachAnalytics puts one there.
 */
#include "wire/records/UserStatusApi.h"

namespace player {

PLAYER_DEFINE_RECORD(UserStatusQuery, "Api.UserStatusQuery", AnalyticsAck) {
    // deliveredIds is inherited from AnalyticsAck, yet it is mapped here beside the query's own
    // id.
    r.wireMap({{"id", "id", &UserStatusQuery::id, WireFlag::WriteOnly},
               {"011002", "deliveredIds", &UserStatusQuery::deliveredIds}});
}

PLAYER_DEFINE_RECORD(UserStatus, "Api.UserStatus", Record) {
    r.wireMap({{"point", "point", &UserStatus::point},
               {"ticket", "ticket", &UserStatus::ticket},
               {"ruby", "ruby", &UserStatus::ruby},
               {"lang", "lang", &UserStatus::lang},
               {"free_ticket_time_stamp", "freeTicketTimeStamp", &UserStatus::freeTicketTimeStamp},
               {"video_bonus_time_stamp", "videoBonusTimeStamp", &UserStatus::videoBonusTimeStamp},
               {"email", "email", &UserStatus::email},
               {"identifier", "identifier", &UserStatus::identifier}});
}

PLAYER_DEFINE_RECORD(UserStatusRequest, "Api.UserStatusRequest", Record) {
    r.wireArray({{0, "userStatusQuery", &UserStatusRequest::userStatusQuery},
                 {1, "analyticsUpload", &UserStatusRequest::analyticsUpload}});
}

PLAYER_DEFINE_RECORD(UserStatusResponse, "Api.UserStatusResponse", Record) {
    r.wireMap({{"050001", "userStatus", &UserStatusResponse::userStatus}});
}

void UserStatusRequest::AttachAnalytics(const std::string& json) {
    // A new upload is built each time, so a second call replaces the first upload and leaves
    // anyone still holding the old object unaffected.
    auto upload = std::make_shared<AnalyticsUpload>();
    upload->json = json;
    analyticsUpload = std::move(upload);
}

}  // namespace player
