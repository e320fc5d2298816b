#include "scene/nodes/VideoNode.h"

namespace player {

const EnumInfo& DescribeEnum(VideoNode::SeparateAlpha) {
    static const EnumInfo info{"SeparateAlpha",
                               PLAYER_SCENE_RECORD("VideoNode+SeparateAlpha"),
                               {{"Interleaved", 0}, {"AlphaOnRight", 1}, {"AlphaOnBottom", 2}}};
    return info;
}

PLAYER_DEFINE_RECORD(VideoNode::Description, PLAYER_SCENE_RECORD("VideoNode+Description"), NodeDescription) {
    using D = VideoNode::Description;
    r.field("path", &D::path)
        .field("layer", &D::layer)
        .field("loop", &D::loop)
        .field("x", &D::x)
        .field("y", &D::y)
        .field("w", &D::w)
        .field("h", &D::h)
        .field("r", &D::r)
        .field("g", &D::g)
        .field("b", &D::b)
        .field("a", &D::a)
        .field("separateAlpha", &D::separateAlpha);
}

}  // namespace player
