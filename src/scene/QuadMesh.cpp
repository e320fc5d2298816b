/*
 * Builds a flat textured rectangle at z 0 around its pivot, from four corners and two triangles
 * that share the edge between corners 1 and 2.
 */
#include "scene/QuadMesh.h"

#include <cstdint>

namespace player {

std::shared_ptr<platform::Mesh> QuadMesh::Create(float width, float height, platform::Vector2 pivot,
                                                 platform::Vector2 uvMin, platform::Vector2 uvMax) {
    // A width of 200 with pivot.x 0.25 gives left -50 and right 150.
    const float left = -pivot.x * width, right = (1 - pivot.x) * width;
    const float bottom = -pivot.y * height, top = (1 - pivot.y) * height;
    const platform::Vector3 corners[4] = {{left, bottom, 0}, {right, bottom, 0}, {left, top, 0}, {right, top, 0}};
    // Same order as the corners, because the arrays are matched by index.
    const platform::Vector2 uv[4] = {{uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}};
    const uint16_t triangles[6] = {0, 2, 1, 2, 3, 1};
    auto mesh = platform::Mesh::Create();
    mesh->SetVertices(corners);
    mesh->SetUVs(uv);
    mesh->SetTriangles(triangles);
    return mesh;
}

}  // namespace player
