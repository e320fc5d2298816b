#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Texture.h"

namespace player {

// One season handed to the season selection by its caller: the episode it stands for, its tile's title
// and picture, and what picking it does.
struct SeasonEntry {
    std::string id;
    std::optional<std::string> title;
    std::shared_ptr<platform::Texture> thumbnail;
    std::function<void()> onSelect;
};

}  // namespace player
