/*
 * Collects the timelines' property ids once, at construction, so lookups need not walk the
 * timelines.
 */
#include "platform/spine/Animation.h"

namespace platform::spine {

Animation::Animation(std::string name, std::vector<std::unique_ptr<Timeline>> timelines, float duration)
    : name_(std::move(name)), timelines_(std::move(timelines)), duration_(duration) {
    // Reads the member, as the parameter is already moved from.
    for (const auto& t : timelines_)
        for (uint64_t id : t->propertyIds()) ids_.insert(id);
}

bool Animation::HasTimeline(const std::vector<uint64_t>& propertyIds) const {
    for (uint64_t id : propertyIds)
        if (ids_.count(id)) return true;
    // An empty list ends here too.
    return false;
}

}  // namespace platform::spine
