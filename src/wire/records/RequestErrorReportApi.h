#pragma once

// The request-error-report family ("011004"): a request the server refused, as JSON text, with the error
// text of the failure.

#include "wire/records/ApiRecord.h"

namespace player {

struct RequestErrorReportCommand : Record {
    ApiText id = "011004";
    ApiText request;
    ApiText response;
    PLAYER_RECORD(RequestErrorReportCommand)
};

struct RequestErrorReportRequest : Record {
    std::shared_ptr<RequestErrorReportCommand> report = std::make_shared<RequestErrorReportCommand>();

    void SetRequest(const ApiText& request);
    void SetResponse(const ApiText& response);
    PLAYER_RECORD(RequestErrorReportRequest)
};

struct RequestErrorReportResult : Record {
    PLAYER_RECORD(RequestErrorReportResult)
};

}  // namespace player
