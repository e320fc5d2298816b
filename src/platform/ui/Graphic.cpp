/*
 * Gives UI elements what they share: a rectangle ensured at construction, a fallback material, the
 * search for their canvas, and the quad builder for their geometry.
 */
#include "platform/ui/Graphic.h"

#include "platform/graphics/Shader.h"
#include "platform/ui/Canvas.h"

namespace platform::ui {

void UIGeometry::AddRect(std::shared_ptr<Texture> texture, Rect r, Rect uv, Color color) {
    UIQuad q;
    q.texture = std::move(texture);
    q.v[0] = {r.x, r.y, 0};
    q.v[1] = {r.xMax(), r.y, 0};
    q.v[2] = {r.x, r.yMax(), 0};
    q.v[3] = {r.xMax(), r.yMax(), 0};
    q.uv[0] = {uv.x, uv.y};
    q.uv[1] = {uv.xMax(), uv.y};
    q.uv[2] = {uv.x, uv.yMax()};
    q.uv[3] = {uv.xMax(), uv.yMax()};
    q.color = color;
    quads.push_back(std::move(q));
}

Graphic::Graphic() { EnsureRectTransform(object()); }

Graphic::Graphic(const Graphic& o)
    : Behaviour(o), color_(o.color_), stateTint_(o.stateTint_), raycastTarget_(o.raycastTarget_), material_(o.material_) {
    EnsureRectTransform(object());
}

const std::shared_ptr<Material>& Graphic::DefaultMaterial() {
    // Built on first use, then shared by every graphic without a material of its own, so a change
    // to it shows on all of them.
    static const std::shared_ptr<Material> material = [] {
        auto m = Material::Create(Shader::Find(Shader::kSpritesDefault));
        m->SetName("UI-Default");
        return m;
    }();
    return material;
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const {
    // The walk goes on to the top and overwrites as it climbs, so the outermost canvas wins over a
    // nested one.
    Canvas* found = nullptr;
    for (Object* o = object(); o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

bool Graphic::Raycast(Vector2, const Camera*) const { return true; }

}  // namespace platform::ui
