/*
 * Lays out trees of UI elements and draws them as textured quads merged into meshes. Each canvas
 * enters a shared registry when made and leaves it when destroyed; the first one installs a render
 * hook that calls RenderOverlays(), and the last one removes it. Canvases with a camera or in
 * world space are drawn from Submit() instead. Both paths run in the same order: PlaceRoot() fits
 * the root rectangle to the view, the layout is rebuilt, BuildBatches() collects and clips the
 * quads, and DrawBatches() submits them. Nested canvases do not draw by themselves; the root walks
 * the whole subtree.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "platform/core/FrameLoop.h"
#include "platform/core/Screen.h"
#include "platform/graphics/Graphics.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Layout.h"

namespace platform::ui {

namespace {

// Between the cameras and the copy to the frame buffer.
constexpr int kOverlayHookOrder = 500;

struct Registry {
    std::vector<Canvas*> canvases;  // in the order made
    int hook = 0;
};

Registry& Canvases() {
    static Registry r;
    return r;
}

// Points of a space to pixels, read off an affine mapping.
Matrix4x4 AffineFrom(const std::function<Vector3(Vector3)>& map) {
    // Probes the mapping at the origin and one unit along each axis; the differences become the
    // columns and the origin's image the translation. A map x → 2x + 10 gives o.x = 10 and x.x =
    // 2. This reproduces the mapping only if it is affine.
    Vector3 o = map({0, 0, 0}), x = map({1, 0, 0}) - o, y = map({0, 1, 0}) - o, z = map({0, 0, 1}) - o;
    Matrix4x4 m;
    m.m[0][0] = x.x, m.m[1][0] = x.y, m.m[2][0] = x.z;
    m.m[0][1] = y.x, m.m[1][1] = y.y, m.m[2][1] = y.z;
    m.m[0][2] = z.x, m.m[1][2] = z.y, m.m[2][2] = z.z;
    m.m[0][3] = o.x, m.m[1][3] = o.y, m.m[2][3] = o.z;
    return m;
}

// The tolerance is 0.001 for values up to 1 and grows with them beyond: at 1000 a difference of 1
// still counts as near.
bool Near(float a, float b) { return std::fabs(a - b) <= 1e-3f * std::max(1.0f, std::max(std::fabs(a), std::fabs(b))); }

// The clipping rectangle of a mask in the root's space, when the mask is not rotated against the root.
std::optional<Rect> MaskRect(const RectTransform& mask, const Matrix4x4& worldToRoot) {
    auto c = mask.GetWorldCorners();
    Vector3 lo{1e30f, 1e30f, 0}, hi{-1e30f, -1e30f, 0};
    for (auto& v : c) {
        Vector3 p = worldToRoot.MultiplyPoint(v);
        lo.x = std::min(lo.x, p.x), lo.y = std::min(lo.y, p.y), hi.x = std::max(hi.x, p.x), hi.y = std::max(hi.y, p.y);
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect Intersect(Rect a, Rect b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Vector2 Bilerp(const Vector2 uv[4], float fx, float fy) {
    // Corners run lower left, lower right, upper left, upper right, the order used for each quad
    // here.
    Vector2 bottom = uv[0] + (uv[1] - uv[0]) * fx, top = uv[2] + (uv[3] - uv[2]) * fx;
    return bottom + (top - bottom) * fy;
}

// Cuts a quad (root space) to a clipping rectangle; false when nothing of it is left.
bool ClipQuad(UIQuad& q, const Rect& clip) {
    // Only a quad with level and upright sides can be cut by moving its corners. Any other is kept
    // whole when its bounding box overlaps the clip and dropped otherwise.
    bool aligned = Near(q.v[0].y, q.v[1].y) && Near(q.v[2].y, q.v[3].y) && Near(q.v[0].x, q.v[2].x) && Near(q.v[1].x, q.v[3].x);
    float x0 = q.v[0].x, x1 = q.v[1].x, y0 = q.v[0].y, y1 = q.v[2].y;
    if (!aligned) {
        float lx = std::min({q.v[0].x, q.v[1].x, q.v[2].x, q.v[3].x}), hx = std::max({q.v[0].x, q.v[1].x, q.v[2].x, q.v[3].x});
        float ly = std::min({q.v[0].y, q.v[1].y, q.v[2].y, q.v[3].y}), hy = std::max({q.v[0].y, q.v[1].y, q.v[2].y, q.v[3].y});
        return hx > clip.x && lx < clip.xMax() && hy > clip.y && ly < clip.yMax();
    }
    float w = x1 - x0, h = y1 - y0;
    if (w == 0 || h == 0) return false;
    float cx0 = std::clamp(std::min(x0, x1), clip.x, clip.xMax()), cx1 = std::clamp(std::max(x0, x1), clip.x, clip.xMax());
    float cy0 = std::clamp(std::min(y0, y1), clip.y, clip.yMax()), cy1 = std::clamp(std::max(y0, y1), clip.y, clip.yMax());
    if (cx1 <= cx0 || cy1 <= cy0) return false;
    // Back in the quad's own orientation (a mirrored quad runs right to left).
    float nx0 = w > 0 ? cx0 : cx1, nx1 = w > 0 ? cx1 : cx0, ny0 = h > 0 ? cy0 : cy1, ny1 = h > 0 ? cy1 : cy0;
    // Where the cut edges lie as fractions of the old quad: x from 0 to 100 clipped at 25 gives
    // fx0 = 0.25 and fx1 = 1, so the texture starts a quarter of the way in instead of being
    // squeezed.
    float fx0 = (nx0 - x0) / w, fx1 = (nx1 - x0) / w, fy0 = (ny0 - y0) / h, fy1 = (ny1 - y0) / h;
    // Computed into a separate array because each result reads all four old coordinates.
    Vector2 uv[4] = {Bilerp(q.uv, fx0, fy0), Bilerp(q.uv, fx1, fy0), Bilerp(q.uv, fx0, fy1), Bilerp(q.uv, fx1, fy1)};
    float z = q.v[0].z;
    q.v[0] = {nx0, ny0, z}, q.v[1] = {nx1, ny0, z}, q.v[2] = {nx0, ny1, z}, q.v[3] = {nx1, ny1, z};
    for (int i = 0; i < 4; ++i) q.uv[i] = uv[i];
    return true;
}

// Walks a subtree in drawing order, active objects only.
void Walk(Object* o, const std::function<bool(Object*)>& enter, const std::function<void(Object*)>& leave) {
    // An inactive object hides its whole subtree. The leave step runs only for objects whose enter
    // step returned true, so a push in one can be matched by a pop in the other.
    if (!o->activeInHierarchy()) return;
    if (!enter(o)) return;
    for (Transform* child : o->transform().children()) Walk(child->object(), enter, leave);
    leave(o);
}

}  // namespace

Canvas::Canvas() {
    // PlaceRoot() and bounds() use the rectangle without a null check, so it has to exist from the
    // start.
    EnsureRectTransform(object());
    auto& r = Canvases();
    r.canvases.push_back(this);
    Graphics::RetainFrameHooks();
    if (r.canvases.size() == 1)
        r.hook = FrameLoop::AddRenderHook([](FrameBuffer&) { RenderOverlays(nullptr); }, kOverlayHookOrder);
}

Canvas::Canvas(const Canvas& o)
    : Renderer(o),
      renderMode_(o.renderMode_),
      worldCamera_(o.worldCamera_),
      planeDistance_(o.planeDistance_),
      scaleFactor_(o.scaleFactor_),
      referencePixelsPerUnit_(o.referencePixelsPerUnit_) {
    auto& r = Canvases();
    r.canvases.push_back(this);
    Graphics::RetainFrameHooks();
    if (r.canvases.size() == 1)
        r.hook = FrameLoop::AddRenderHook([](FrameBuffer&) { RenderOverlays(nullptr); }, kOverlayHookOrder);
}

Canvas::~Canvas() {
    auto& r = Canvases();
    std::erase(r.canvases, this);
    if (r.canvases.empty()) FrameLoop::RemoveRenderHook(r.hook);
    Graphics::ReleaseFrameHooks();
}

Component* Canvas::Clone(Object& target) const { return target.AddComponent<Canvas>(*this); }
void Canvas::RemapReferences(const CloneMap& map) { map(worldCamera_); }

void Canvas::SetRenderMode(RenderMode mode) {
    renderMode_ = mode;
    // A world canvas keeps the position and size it was given; in the other modes PlaceRoot()
    // takes the rectangle over again.
    if (mode == RenderMode::WorldSpace) rectTransform()->SetDrivenByCanvas(false);
}

RectTransform* Canvas::rectTransform() const { return GetComponent<RectTransform>(); }

bool Canvas::isRootCanvas() const {
    for (Object* o = object()->parent(); o; o = o->parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* found = const_cast<Canvas*>(this);
    // No early exit: a later hit overwrites an earlier one, which leaves the outermost canvas, or
    // this one when there is none above.
    for (Object* o = object()->parent(); o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

const Camera* Canvas::eventCamera() const {
    switch (renderMode_) {
        case RenderMode::ScreenSpaceOverlay: return nullptr;
        // Null without a camera, the same answer as for an overlay, which fits RenderOverlays()
        // drawing such a canvas over the screen.
        case RenderMode::ScreenSpaceCamera: return worldCamera_.get();
        case RenderMode::WorldSpace: return worldCamera_ ? worldCamera_.get() : Camera::main();
    }
    return nullptr;
}

void Canvas::PlaceRoot(int width, int height) const {
    auto* self = const_cast<Canvas*>(this);
    RectTransform* rt = rectTransform();
    if (renderMode_ == RenderMode::WorldSpace || !isRootCanvas()) return;
    const Camera* cam = renderMode_ == RenderMode::ScreenSpaceCamera ? worldCamera_.get() : nullptr;
    // The camera's own size replaces the one passed in, so UpdateLayout() may pass the screen size
    // in either mode.
    if (cam) width = cam->pixelWidth(), height = cam->pixelHeight();
    width = std::max(1, width), height = std::max(1, height);
    // Must precede the read of scaleFactor_, or the canvas would be sized with the factor of the
    // previous pass.
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled())
        self->SetScaleFactor(scaler->ComputeScaleFactor(static_cast<float>(width), static_cast<float>(height)));
    float s = scaleFactor_;
    rt->SetDrivenByCanvas(true);
    // At 1920 × 1080 with a factor of 2 the rectangle is 960 × 540 units, and the scale set below
    // stretches it back over the full view.
    Vector2 size{static_cast<float>(width) / s, static_cast<float>(height) / s};
    if (!(rt->anchorMin() == Vector2{0, 0}) || !(rt->anchorMax() == Vector2{0, 0})) rt->SetAnchors({0, 0}, {0, 0});
    if (!(rt->pivot() == Vector2{0.5f, 0.5f})) rt->SetPivot({0.5f, 0.5f});
    if (!(rt->sizeDelta() == size)) rt->SetSizeDelta(size);
    Transform& t = self->transform();
    if (cam) {
        Vector3 forward = cam->transform().TransformDirection({0, 0, 1});
        t.SetPosition(cam->transform().position() + forward * planeDistance_);
        t.SetRotation(cam->transform().rotation());
        // World units per canvas unit. With orthographic size 5, height 1000 and s = 2 it is 10 /
        // 1000 × 2 = 0.02, and the 500 units of canvas height span 10, the full height of the
        // view.
        float unit = 2.0f * cam->orthographicSize() / static_cast<float>(height) * s;
        t.SetLocalScale({unit, unit, unit});
    } else {
        // The pivot is the centre, so this puts the lower left corner at (0, 0) and makes world
        // units equal pixels, as the view in RenderOverlays() expects.
        t.SetPosition({static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f, 0});
        t.SetRotation(Quaternion());
        t.SetLocalScale({s, s, 1});
    }
}

void Canvas::UpdateLayout() {
    if (!isRootCanvas()) {
        rootCanvas()->UpdateLayout();
        return;
    }
    PlaceRoot(Screen::width(), Screen::height());
    LayoutRebuilder::ForceRebuildLayoutImmediate(rectTransform());
}

void Canvas::ForceUpdateCanvases() {
    for (Canvas* c : RootCanvases()) c->UpdateLayout();
}

std::vector<Canvas*> Canvas::RootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : Canvases().canvases)
        if (c->isDrawn() && c->isRootCanvas()) out.push_back(c);
    // Canvases of equal order stay in the order they were made.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    return out;
}

std::vector<Graphic*> Canvas::GraphicsInOrder() const {
    std::vector<Graphic*> out;
    Walk(
        object(),
        [&](Object* o) {
            for (Graphic* g : o->GetComponents<Graphic>())
                if (g->IsDrawn()) out.push_back(g);
            return true;
        },
        [](Object*) {});
    return out;
}

std::vector<Canvas::Batch> Canvas::BuildBatches(const Matrix4x4& rootToPixel, float rootPixelsPerUnit) const {
    struct Building {
        std::shared_ptr<const Material> material;
        std::shared_ptr<Texture> texture;
        std::vector<Vector3> v;
        std::vector<Vector2> uv;
        std::vector<Color> colors;
        std::vector<uint16_t> tris;
    };
    std::vector<Building> building;
    Matrix4x4 worldToRoot = transform().worldToLocalMatrix();
    // One entry per open object on the walk, with an unclipped one at the bottom so that back() is
    // valid for the root.
    std::vector<std::optional<Rect>> clips{std::nullopt};
    UIGeometry geometry;
    Walk(
        object(),
        [&](Object* o) {
            std::optional<Rect> clip = clips.back();
            // A mask clips its object's own graphics as well as the children, and narrows any clip
            // inherited from above.
            if (auto* mask = o->GetComponent<RectMask2D>(); mask && mask->isActiveAndEnabled())
                if (auto* rt = o->GetComponent<RectTransform>())
                    if (auto r = MaskRect(*rt, worldToRoot)) clip = clip ? Intersect(*clip, *r) : *r;
            // Pushed even when there is no mask here, because the leave step pops once per object.
            clips.push_back(clip);
            for (Graphic* g : o->GetComponents<Graphic>()) {
                if (!g->IsDrawn()) continue;
                Matrix4x4 toRoot = worldToRoot * g->transform().localToWorldMatrix();
                GraphicContext context;
                context.localToPixel = rootToPixel * toRoot;
                // Local up, measured in root units and then in pixels: a graphic scaled by 1.5 on
                // a root at 2 pixels per unit gets 3.
                context.pixelsPerUnit = rootPixelsPerUnit * toRoot.MultiplyVector({0, 1, 0}).Length();
                geometry.quads.clear();
                g->Populate(geometry, context);
                std::shared_ptr<const Material> material = g->material();
                for (UIQuad& q : geometry.quads) {
                    for (auto& v : q.v) v = toRoot.MultiplyPoint(v);
                    if (clip && !ClipQuad(q, *clip)) continue;
                    if (!(q.color.a > 0.0f)) continue;
                    std::shared_ptr<Texture> tex = q.texture ? q.texture : std::shared_ptr<Texture>(Texture2D::whiteTexture());
                    // Only the newest batch is tried: joining an older one would draw the quad
                    // beneath what came in between. Textures A, B, A therefore make three batches.
                    // The size limit keeps each vertex index within 16 bits.
                    if (building.empty() || building.back().material != material || building.back().texture != tex ||
                        building.back().v.size() + 4 > 65532) {
                        building.push_back({material, tex, {}, {}, {}, {}});
                    }
                    Building& b = building.back();
                    auto base = static_cast<uint16_t>(b.v.size());
                    b.v.insert(b.v.end(), {q.v[0], q.v[1], q.v[2], q.v[3]});
                    b.uv.insert(b.uv.end(), {q.uv[0], q.uv[1], q.uv[2], q.uv[3]});
                    b.colors.insert(b.colors.end(), {q.color, q.color, q.color, q.color});
                    b.tris.insert(b.tris.end(), {base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1),
                                                 static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3),
                                                 static_cast<uint16_t>(base + 1)});
                }
            }
            return true;
        },
        [&](Object*) { clips.pop_back(); });
    GlyphAtlas::Shared().Upload();
    std::vector<Batch> out;
    for (Building& b : building) {
        auto mesh = Mesh::Create();
        mesh->SetVertices(b.v);
        mesh->SetUVs(b.uv);
        mesh->SetColors(b.colors);
        mesh->SetTriangles(b.tris);
        auto props = std::make_shared<MaterialPropertyBlock>();
        props->SetTexture(Material::MainTexId(), b.texture);
        out.push_back({mesh, b.material, props});
    }
    return out;
}

void Canvas::DrawBatches(RenderView& view, const std::vector<Batch>& batches, const Matrix4x4& rootToWorld,
                         const Bounds& worldBounds, int sortingOrder, int layer) {
    for (const Batch& b : batches) {
        DrawItem item;
        item.mesh = b.mesh;
        item.objectToWorld = rootToWorld;
        item.material = b.material;
        item.properties = b.properties;
        item.sortingOrder = sortingOrder;
        item.renderLayer = layer;
        item.hasWorldBounds = true;  // one depth for the whole canvas: hierarchy order decides
        item.worldBounds = worldBounds;
        view.Submit(std::move(item));
    }
}

Bounds Canvas::bounds() const {
    auto c = rectTransform()->GetWorldCorners();
    Bounds b{c[0], {}};
    for (auto& v : c) b.Encapsulate(v);
    return b;
}

void Canvas::Submit(RenderView& view) const {
    // A nested canvas is drawn by its root, and an overlay by RenderOverlays().
    if (!isRootCanvas() || renderMode_ == RenderMode::ScreenSpaceOverlay) return;
    if (renderMode_ == RenderMode::ScreenSpaceCamera) {
        // Drawn by its own camera only; without one it is drawn over the screen.
        if (!worldCamera_ || view.camera() != worldCamera_.get()) return;
    }
    // Repeated for each view, since its pixel size may differ from that of the last one; for a
    // world canvas it returns at once.
    PlaceRoot(view.pixelRect().width, view.pixelRect().height);
    LayoutRebuilder::ForceRebuildLayoutImmediate(rectTransform());
    Matrix4x4 rootToWorld = transform().localToWorldMatrix();
    Matrix4x4 rootToPixel = AffineFrom([&](Vector3 p) { return view.WorldToScreenPoint(rootToWorld.MultiplyPoint(p)); });
    // The second column is the canvas's up axis in pixels, so its length on screen is the pixels
    // per canvas unit.
    float k = Vector3{rootToPixel.m[0][1], rootToPixel.m[1][1], 0}.Length();
    DrawBatches(view, BuildBatches(rootToPixel, k), rootToWorld, bounds(), sortingOrder(), object()->layer());
}

void Canvas::RenderOverlays(const std::shared_ptr<RenderTexture>& target) {
    const std::shared_ptr<RenderTexture>& t = target ? target : Graphics::screen();
    std::vector<Canvas*> overlays;
    for (Canvas* c : RootCanvases())
        if (c->renderMode_ == RenderMode::ScreenSpaceOverlay ||
            (c->renderMode_ == RenderMode::ScreenSpaceCamera && !c->worldCamera_))
            overlays.push_back(c);
    if (overlays.empty()) return;
    // Laid out in view pixels: on the screen, its own pixels whatever size it is drawn at.
    const Vector2 size = RenderView::ViewSize(t);
    const int width = static_cast<int>(size.x), height = static_cast<int>(size.y);
    ViewSettings s;
    // Centred on the view and 5000 back, so with the planes at 0 and 10000 the canvas at z = 0
    // lies midway and elements may reach 5000 either way in depth.
    s.cameraToWorld = TranslationMatrix({size.x * 0.5f, size.y * 0.5f, -5000.0f});
    // Half the height makes one world unit one pixel.
    s.orthographicSize = size.y * 0.5f;
    s.nearClipPlane = 0.0f;
    s.farClipPlane = 10000.0f;
    s.clearFlags = CameraClearFlags::Nothing;
    RenderView view(t, s);
    for (Canvas* c : overlays) {
        c->PlaceRoot(width, height);
        LayoutRebuilder::ForceRebuildLayoutImmediate(c->rectTransform());
        Matrix4x4 rootToWorld = c->transform().localToWorldMatrix();
        // With one world unit per pixel, the root's world scale is its pixels per unit, and
        // rootToWorld serves as the pixel mapping too.
        float k = c->transform().lossyScale().y;
        c->DrawBatches(view, c->BuildBatches(rootToWorld, k), rootToWorld, c->bounds(), c->sortingOrder(), c->object()->layer());
    }
    view.Render();
}

bool PassesClipping(const Object* element, Vector2 screenPoint, const Camera* eventCamera) {
    // Starts at the element itself, so its own mask counts too; a point outside any one enabled
    // mask fails. A null element passes.
    for (const Object* o = element; o; o = o->parent())
        if (auto* mask = o->GetComponent<RectMask2D>(); mask && mask->isActiveAndEnabled())
            if (auto* rt = o->GetComponent<RectTransform>())
                if (!RectTransformUtility::RectangleContainsScreenPoint(*rt, screenPoint, eventCamera)) return false;
    return true;
}

}  // namespace platform::ui
