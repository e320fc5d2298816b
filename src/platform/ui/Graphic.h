#pragma once

#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Texture.h"
#include "platform/math/GraphicsMath.h"
#include "platform/ui/RectTransform.h"

namespace platform {
class Camera;
}  // namespace platform

namespace platform::ui {

class Canvas;

// One textured quad of a UI element: corners lower-left, lower-right, upper-left, upper-right in the
// element's space, their texture coordinates and one colour.
struct UIQuad {
    std::shared_ptr<Texture> texture;  // none: white
    Vector3 v[4];
    Vector2 uv[4];
    Color color;
};

// What an element gives the canvas to draw.
struct UIGeometry {
    std::vector<UIQuad> quads;
    void AddRect(std::shared_ptr<Texture> texture, Rect local, Rect uv, Color color);
};

// Where an element is drawn: its space to screen pixels, and how many pixels one of its units covers.
struct GraphicContext {
    Matrix4x4 localToPixel;
    float pixelsPerUnit = 1.0f;
};

// A UI element that draws: images, raw images, text. It draws inside its rectangle, in hierarchy order
// under its canvas (later siblings over earlier ones), tinted by its colour and by the state tint that a
// control (button, toggle) gives it. A raycast target is found by the event system under a pointer.
class Graphic : public Behaviour {
public:
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    // Colour of the control's state (normal, pressed, disabled), multiplied with the colour when drawn.
    Color stateTint() const { return stateTint_; }
    void SetStateTint(Color tint) { stateTint_ = tint; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }

    // None: the default UI material (textured, tinted, straight alpha).
    const std::shared_ptr<Material>& material() const { return material_ ? material_ : DefaultMaterial(); }
    void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }
    static const std::shared_ptr<Material>& DefaultMaterial();

    RectTransform* rectTransform() const;
    // The root canvas this element is drawn by; null outside one.
    Canvas* canvas() const;

    // Its quads, in its own space.
    virtual void Populate(UIGeometry& geometry, const GraphicContext& context) const = 0;
    // Whether a screen point that lies in its rectangle hits it (more exact shapes may say no).
    virtual bool Raycast(Vector2 screenPoint, const Camera* eventCamera) const;
    // Drawn or hit at all: enabled, on an active object.
    bool IsDrawn() const { return isActiveAndEnabled(); }

protected:
    Graphic();
    Graphic(const Graphic& other);
    Color DrawColor() const { return color_ * stateTint_; }

private:
    Color color_{1, 1, 1, 1};
    Color stateTint_{1, 1, 1, 1};
    bool raycastTarget_ = true;
    std::shared_ptr<Material> material_;
};

}  // namespace platform::ui
