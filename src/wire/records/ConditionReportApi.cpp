/*
 * Carries one report as a single query in an array, with an answer that maps no keys. The setters
 * fill the query one text at a time, in whatever order they are called, and each throws if the
 * query is null.
 */
#include "wire/records/ConditionReportApi.h"

namespace player {

PLAYER_DEFINE_RECORD(ConditionReportQuery, "Api.ConditionReportQuery", Record) {
    r.wireMap({{"id", "id", &ConditionReportQuery::id, WireFlag::WriteOnly},
               {"condition", "condition", &ConditionReportQuery::condition},
               {"type", "type", &ConditionReportQuery::type},
               {"trace", "trace", &ConditionReportQuery::trace}});
}

PLAYER_DEFINE_RECORD(ConditionReportRequest, "Api.ConditionReportRequest", Record) {
    r.wireArray({{0, "conditionReportQuery", &ConditionReportRequest::conditionReportQuery}});
}

PLAYER_DEFINE_RECORD(ConditionReportResponse, "Api.ConditionReportResponse", Record) {
    r.wireMap({});
}

namespace {
// Shared by the setters so that their errors name the same request.
constexpr const char* kRequest = "ConditionReportRequest";
}

// A text given without a value makes the member absent, whereas an empty string is kept as
// present.
void ConditionReportRequest::SetCondition(const ApiText& condition) {
    RequiredCommand(conditionReportQuery, kRequest, "conditionReportQuery").condition = condition;
}

void ConditionReportRequest::SetType(const ApiText& type) {
    RequiredCommand(conditionReportQuery, kRequest, "conditionReportQuery").type = type;
}

void ConditionReportRequest::SetTrace(const ApiText& trace) {
    RequiredCommand(conditionReportQuery, kRequest, "conditionReportQuery").trace = trace;
}

}  // namespace player
