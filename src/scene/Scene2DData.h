#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "scene/NodeDescription.h"

namespace player {

// The description of one scene: the canvas size in canvas units, the layers back to front and the flat
// list of node descriptions that objects are built from. Stored as kStoredName; files of older builds name
// it "Quillmark.Player.VovuvAre.Scene2DData", which the chapter loader still reads.
// Absent lists stay absent: a scene without layer or node descriptions declines every command.
class Scene2DData : public Record {
public:
    static constexpr std::string_view kStoredName = "Quillmark.Player.Drama.Scene2DData";

    int32_t width = 0;
    int32_t height = 0;
    std::optional<std::vector<std::shared_ptr<LayerDescription>>> layers;
    std::optional<std::vector<std::shared_ptr<NodeDescription>>> descriptions;
    PLAYER_RECORD(Scene2DData)
};

}  // namespace player
