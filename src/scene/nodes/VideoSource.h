#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/services/Files.h"

namespace player {

// A loaded video resource: its bytes, or a place the player can open directly (a local file path, or a web
// address when the file provider gives one). The loaders set at most one.
struct VideoSource {
    std::shared_ptr<const platform::Bytes> data;
    std::optional<std::string> path;
};

}  // namespace player
