#pragma once

// The analytics family ("011002"): queued analytics events ride to the server on a request that can carry
// them, and answers list the ids of the events the server took.

#include "wire/records/ApiRecord.h"

namespace player {

// An answer that lists the analytics events the server took; absent stays absent.
class AnalyticsReceipt {
public:
    virtual ~AnalyticsReceipt() = default;
    virtual const ApiTextList& DeliveredIds() const = 0;
};

// A request that can carry the pending analytics events, as one JSON text.
class AnalyticsCarrier {
public:
    virtual ~AnalyticsCarrier() = default;
    // Puts a new upload holding the text into the request, replacing one attached before.
    virtual void AttachAnalytics(const std::string& json) = 0;
};

// The acknowledgement list under "011002"; the base of the records that carry it.
struct AnalyticsAck : Record, AnalyticsReceipt {
    ApiTextList deliveredIds;

    const ApiTextList& DeliveredIds() const override { return deliveredIds; }
    PLAYER_RECORD(AnalyticsAck)
};

// The upload of the queued events.
struct AnalyticsUpload : Record {
    ApiText id = "011002";
    ApiText json;
    PLAYER_RECORD(AnalyticsUpload)
};

}  // namespace player
