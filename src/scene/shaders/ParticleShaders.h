#pragma once

#include <memory>

#include "platform/graphics/Shader.h"

namespace player {

// The shaders the particle renderers draw with, registered by name on first use. Both take the atlas as
// "_MainTex" (frames in atlas pixels from the image's top-left corner, as sprite sheets give them) and tint
// by the particle's colour and alpha and by "_Color"; with "SATURATION" on, the colour then moves toward
// its luma by "_Saturation". They write premultiplied colour with alpha times the particle's blend flag and
// blend One, OneMinusSrcAlpha: a flag of 1 draws over what is there, 0 adds to it.
// - "Player/Particles ShaderUniform": quads of a batch mesh, each finding its particle by the vertex z
//   (the quad's index) in the vector arrays "_BufferA" (half width, half height, centre x, y), "_BufferB"
//   (the frame's width, height, x, y in the atlas) and "_BufferC" (rotation in radians, blend flag, colour
//   packed R + 256 G + 65536 B in 0..255 steps, alpha); the corner (±1, ±1) is scaled by the half size,
//   turned and moved to the centre, and the texture coordinate (0..1) mapped into the frame.
// - "Player/Particles Mesh": plain vertices with the texture coordinate in atlas pixels and the blend flag
//   in the vertex z.
class ParticleShaders {
public:
    static constexpr const char* kUniform = "Player/Particles ShaderUniform";
    static constexpr const char* kMesh = "Player/Particles Mesh";

    static std::shared_ptr<platform::Shader> Uniform();
    static std::shared_ptr<platform::Shader> Mesh();
};

}  // namespace player
