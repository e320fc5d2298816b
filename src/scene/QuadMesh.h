#pragma once

#include <memory>

#include "platform/graphics/Mesh.h"
#include "platform/math/Vector.h"

namespace player {

// Rectangles of two triangles for drawing one texture: corners lower-left, lower-right, upper-left,
// upper-right, each with one texture coordinate, and the triangles (0, 2, 1) and (2, 3, 1).
class QuadMesh {
public:
    // A new width × height rectangle whose `pivot` (in fractions of its size) lies at the origin, textured
    // from uvMin (lower-left) to uvMax (upper-right). The caller owns it.
    static std::shared_ptr<platform::Mesh> Create(float width, float height, platform::Vector2 pivot,
                                                  platform::Vector2 uvMin, platform::Vector2 uvMax);
};

}  // namespace player
