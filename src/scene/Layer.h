#pragma once

#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Camera.h"
#include "platform/math/GraphicsMath.h"

namespace player {

// One named slot of the canvas, back to front in the scene's list, with its own tint. Its root object,
// "layer<name>" under the scene's root, maps canvas units to the world of the camera it is fitted to; the
// camera node's container for the layer hangs below it, and every object's container for the layer below
// that.
class Layer {
public:
    Layer(std::string name, platform::Camera* camera, platform::Transform* parent);
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    const std::string Name;
    platform::Ref<platform::Object> root;
    platform::Ref<platform::Camera> camera;
    platform::Color color = platform::Color::White();
    platform::Color baseColor = platform::Color::White();
    float saturation = 1.0f;
    float baseSaturation = 1.0f;

    // With s = 2 × the camera's orthographic size ÷ the canvas height: scale (s, s, 1) and the canvas
    // centre at the origin of the parent, so the canvas height fills the camera's view. Nothing without a
    // camera or canvas height.
    void Fit();
    void SetDepth(float z);
    void Destroy();
};

}  // namespace player
