#pragma once

#include <optional>
#include <string>
#include <vector>

namespace player {

// Where the analytics batch that rides on server requests comes from (the analytics writer).
class AnalyticsSource {
public:
    virtual ~AnalyticsSource() = default;
    virtual bool HasPending() = 0;          // sending is on and events are queued
    virtual std::string TakePending() = 0;  // the batch as JSON text
    // The ids the server stored; none acknowledges nothing.
    virtual void Acknowledge(const std::optional<std::vector<std::string>>& ids) = 0;
    virtual void Disable() = 0;             // the server wants no more analytics this run
};

}  // namespace player
