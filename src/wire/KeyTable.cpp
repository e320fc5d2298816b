/*
 * Keeps keys in a flat list scanned from the front; Add updates a match in place, so the same
 * bytes never fill two entries.
 */
#include "wire/KeyTable.h"

#include <cstring>

namespace player {

void KeyTable::Add(std::string_view key, int32_t index) {
    if (key.empty()) return;
    for (auto& e : entries_)
        if (e.key == key) {
            e.index = index;
            return;
        }
    entries_.push_back({std::string(key), index});
}

bool KeyTable::TryGetValue(std::span<const uint8_t> key, int32_t& index) const {
    for (auto& e : entries_)
        if (e.key.size() == key.size() && std::memcmp(e.key.data(), key.data(), key.size()) == 0) {
            index = e.index;
            return true;
        }
    // A miss also overwrites whatever index the caller passed in.
    index = -1;
    return false;
}

}  // namespace player
