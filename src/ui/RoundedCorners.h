#pragma once

#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Material.h"
#include "platform/ui/RectTransform.h"

namespace player {

// Gives the UI image on its object rounded corners: the image is drawn with a material of the rounded-corner
// shader, which is told the corner radius and the element's size, kept in step every frame with the
// radius, the shader and the element's rectangle.
//
// The shader "UI/RoundedCorners/Texture" (registered by RegisterShader): the texture × the element's colour,
// its alpha × the coverage of a rounded rectangle of "_Width" × "_Height" with corners of radius r =
// clamp("_Radius", 0, min(width, height) / 2), in the element's units over its texture coordinates: at p =
// (u · width, v · height), with q = |p − centre| − (width / 2 − r, height / 2 − r), the signed distance to
// the outline is d = |max(q, 0)| + min(max(q.x, q.y), 0) − r, and the coverage clamp(½ − d / s) with s the
// element units per screen pixel, so the edge is smoothed over one pixel.
class RoundedCorners : public platform::Behaviour {
public:
    static constexpr const char* kShaderName = "UI/RoundedCorners/Texture";
    static std::shared_ptr<platform::Shader> RegisterShader();

    float _radius = 0.0f;
    std::shared_ptr<platform::Shader> _shader;  // none: the shader of that name

    const std::shared_ptr<platform::Material>& material() const { return material_; }
    void Refresh();

protected:
    void Awake() override;
    void Update() override;

private:
    std::shared_ptr<platform::Material> material_;
    platform::Ref<platform::ui::RectTransform> rect_;
    float lastRadius_ = 0.0f;
    std::shared_ptr<platform::Shader> lastShader_;
    int lastWidth_ = 0, lastHeight_ = 0;
    int widthId_ = 0, heightId_ = 0, radiusId_ = 0;
};

}  // namespace player
