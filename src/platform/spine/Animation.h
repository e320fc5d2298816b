#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/spine/Timeline.h"

namespace platform::spine {

// A named list of timelines; its duration is the time of its last key.
class Animation {
public:
    Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration);

    const std::string& name() const { return name_; }
    float duration() const { return duration_; }
    const std::vector<std::unique_ptr<Timeline>>& timelines() const { return timelines_; }
    // Whether some timeline animates one of these properties.
    bool HasTimeline(const std::vector<uint64_t>& propertyIds) const;
    bool HasTimeline(uint64_t propertyId) const { return ids_.count(propertyId) != 0; }

private:
    std::string name_;
    std::vector<std::unique_ptr<Timeline>> timelines_;
    float duration_;
    std::unordered_set<uint64_t> ids_;
};

}  // namespace platform::spine
