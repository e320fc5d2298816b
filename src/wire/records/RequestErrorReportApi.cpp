#include "wire/records/RequestErrorReportApi.h"

namespace player {

PLAYER_DEFINE_RECORD(RequestErrorReportCommand, "Api.RequestErrorReportCommand", Record) {
    r.wireMap({{"id", "id", &RequestErrorReportCommand::id, WireFlag::WriteOnly},
               {"request", "request", &RequestErrorReportCommand::request},
               {"response", "response", &RequestErrorReportCommand::response}});
}

PLAYER_DEFINE_RECORD(RequestErrorReportRequest, "Api.RequestErrorReportRequest", Record) {
    r.wireArray({{0, "report", &RequestErrorReportRequest::report}});
}

PLAYER_DEFINE_RECORD(RequestErrorReportResult, "Api.RequestErrorReportResult", Record) {
    r.wireMap({});
}

void RequestErrorReportRequest::SetRequest(const ApiText& request) {
    RequiredCommand(report, "RequestErrorReportRequest", "report").request = request;
}

void RequestErrorReportRequest::SetResponse(const ApiText& response) {
    RequiredCommand(report, "RequestErrorReportRequest", "report").response = response;
}

}  // namespace player
