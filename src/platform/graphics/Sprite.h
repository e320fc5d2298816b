#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/math/GraphicsMath.h"
#include "platform/graphics/Texture.h"

namespace platform {

// Tight meshes are drawn as full rectangles here; the outline only saved fill rate on a GPU.
enum class SpriteMeshType : int32_t { FullRect = 0, Tight = 1 };

// A rectangle of a texture placed in local units: rect in texture pixels, pivot as a fraction of the rect
// (0, 0 its lower-left corner), pixelsPerUnit texture pixels per local unit.
class Sprite {
public:
    // None when the texture is missing or the rect does not lie inside it, or pixelsPerUnit is not positive.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                          float pixelsPerUnit = 100.0f, uint32_t extrude = 0,
                                          SpriteMeshType meshType = SpriteMeshType::Tight, Vector4 border = {});

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    const Rect& textureRect() const { return rect_; }
    Vector2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }  // in pixels
    Vector2 normalizedPivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    uint32_t extrude() const { return extrude_; }
    SpriteMeshType meshType() const { return meshType_; }
    Vector4 border() const { return border_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Local bounds, depth 0.
    Bounds bounds() const;
    // The quad: corners lower-left, lower-right, upper-left, upper-right in local units, their texture
    // coordinates, and the triangles (0, 2, 1), (2, 3, 1).
    std::array<Vector3, 4> vertices() const;
    std::array<Vector2, 4> uv() const;
    static constexpr std::array<uint16_t, 6> triangles() { return {0, 2, 1, 2, 3, 1}; }

private:
    Sprite() = default;
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_ = 100.0f;
    uint32_t extrude_ = 0;
    SpriteMeshType meshType_ = SpriteMeshType::Tight;
    Vector4 border_;
    std::string name_;
};

}  // namespace platform
