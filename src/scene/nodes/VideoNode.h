#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "scene/NodeDescription.h"

namespace player {

// A video shown as a flat rectangle on one layer. The description is what the `Video` command builds and
// what content stores; the node kind that plays it registers itself for this description type.
class VideoNode {
public:
    // Where a frame keeps its alpha mask, if it has one. Stored as an integer.
    enum class SeparateAlpha : int32_t { Interleaved = 0, AlphaOnRight = 1, AlphaOnBottom = 2 };

    class Description : public NodeDescription {
    public:
        std::string path;
        std::optional<std::string> layer;
        bool loop = false;
        float x = 0.0f;  // left edge, or the centre when w is automatic (below 0.01)
        float y = 0.0f;  // bottom edge, or the centre when h is automatic
        float w = 0.0f;
        float h = 0.0f;
        float r = 1.0f;
        float g = 1.0f;
        float b = 1.0f;
        float a = 1.0f;
        SeparateAlpha separateAlpha = SeparateAlpha::Interleaved;
        PLAYER_RECORD(Description)
    };
};

const EnumInfo& DescribeEnum(VideoNode::SeparateAlpha);

}  // namespace player
