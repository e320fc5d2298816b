/*
 * Declares a request that owns one query and forwards its three setters to it, along with an empty
 * answer.
 */
#pragma once

// The condition-report family ("011005"): one report of three texts.

#include "wire/records/ApiRecord.h"

namespace player {

struct ConditionReportQuery : Record {
    ApiText id = "011005";
    ApiText condition;
    ApiText type;
    ApiText trace;
    PLAYER_RECORD(ConditionReportQuery)
};

struct ConditionReportRequest : Record {
    // Created with the request so that the setters work at once; whoever resets it to null makes
    // them throw.
    std::shared_ptr<ConditionReportQuery> conditionReportQuery = std::make_shared<ConditionReportQuery>();

    void SetCondition(const ApiText& condition);
    void SetType(const ApiText& type);
    void SetTrace(const ApiText& trace);
    PLAYER_RECORD(ConditionReportRequest)
};

struct ConditionReportResponse : Record {
    PLAYER_RECORD(ConditionReportResponse)
};

}  // namespace player
