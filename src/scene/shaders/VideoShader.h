#pragma once

#include <memory>

#include "platform/graphics/Shader.h"

namespace player {

// The video node's shader, "Scene/Video", registered by name with the renderer on first use. It draws the
// texel of "_MainTex" times "_Color" (alpha also times the vertex alpha), its colour first moved toward its
// luma by "_Saturation" (1 leaves it), blended by "_SrcBlend", "_DstBlend" and "_BlendOp".
//
// With the keyword "SEPARATE_ALPHA" a frame carries its own mask beside or below the picture: "_AlphaOffset"
// (sx, sy, ox, oy) is measured from the frame's top-left corner, as videos are laid out. A pixel at (x, y)
// of the quad (0 to 1, y down) takes its colour from (x·sx, y·sy) of the frame and its alpha from the red
// of (x·sx + ox, y·sy + oy): (0.5, 1, 0.5, 0) takes the mask from the right half, (1, 0.5, 0, 0.5) from the
// bottom half.
class VideoShader {
public:
    static constexpr const char* kName = "Scene/Video";

    static std::shared_ptr<platform::Shader> Get();
};

}  // namespace player
