#pragma once

// The local cache of the story downloaded at login, stored in "drama.dat".

#include <memory>
#include <optional>
#include <string>

#include "data/Drama.h"
#include "util/OrderedMap.h"
#include "util/Record.h"

namespace player {

struct DramaData : Record {
    using TextMap = OrderedMap<std::string, std::string>;

    std::string hash;              // hash of the manifest the cache was built from
    std::shared_ptr<Drama> drama;  // the decoded content tree
    std::optional<TextMap> assets;  // asset name to content hash; absent in a cache that predates it
    // Chapter id to (choice command id to the label analytics reports); absent when choice metrics are off.
    std::optional<OrderedMap<std::string, TextMap>> choiceMetrics;

    PLAYER_RECORD(DramaData)
};

}  // namespace player
