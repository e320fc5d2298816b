/*
 * Draws the scene once per enabled camera and converts points between world, screen and viewport.
 * Each camera joins a shared list on construction and leaves it on destruction; main, allCameras
 * and RenderAll work from that list. RenderAll puts the enabled cameras in order, blacks out the
 * screen when needed, then calls Render on each, which gathers renderers and queued draws into a
 * RenderView and has it draw them. The size and point queries build a fresh view from the current
 * settings and submit nothing to it.
 */
#include "platform/graphics/Camera.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/graphics/FrameRecording.h"
#include "platform/graphics/Renderer.h"

namespace platform {

namespace {

std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cameras;  // in the order made
    return cameras;
}

}  // namespace

Camera::Camera() {
    Registry().push_back(this);
    Graphics::RetainFrameHooks();
}

Camera::~Camera() {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    Graphics::ReleaseFrameHooks();
}

ViewSettings Camera::Settings() const {
    ViewSettings s;
    // Takes only position and rotation from the transform, so scaling the object does not change
    // how much the camera shows.
    s.cameraToWorld = Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::One());
    s.orthographicSize = orthographicSize_;
    s.nearClipPlane = near_;
    s.farClipPlane = far_;
    s.viewport = rect_;
    s.clearFlags = clearFlags_;
    s.backgroundColor = background_;
    return s;
}

RenderView Camera::MakeView() const { return RenderView(target_, Settings(), this); }

int Camera::pixelWidth() const { return MakeView().pixelRect().width; }
int Camera::pixelHeight() const { return MakeView().pixelRect().height; }
float Camera::aspect() const { return MakeView().aspect(); }

void Camera::Render() {
    // A destroyed target ends the call, while a null one goes on and means the screen.
    if (target_ && target_->IsDestroyed()) return;
    RenderView view = MakeView();
    for (Renderer* r : Renderer::all()) {
        if (!r->isDrawn()) continue;
        int layer = r->object()->layer();
        // The range test must come before the shift, which is undefined for a negative count or
        // one above 31. A mask of 5 passes layers 0 and 2; the default -1 has every bit set and
        // passes 0 to 31.
        if (layer < 0 || layer > 31 || !(static_cast<uint32_t>(cullingMask_) & (1u << layer))) continue;
        r->Submit(view);
    }
    for (const auto& q : Graphics::queuedDraws()) {
        // A queued draw without a camera goes to whichever camera renders; one that names a camera
        // is left to that camera, and still has to pass its mask.
        if (q.camera && q.camera != this) continue;
        int layer = q.item.renderLayer;
        if (layer < 0 || layer > 31 || !(static_cast<uint32_t>(cullingMask_) & (1u << layer))) continue;
        view.Submit(q.item);
    }
    view.Render();
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return MakeView().WorldToScreenPoint(world); }
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return MakeView().ScreenToWorldPoint(screen); }

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    RenderView view = MakeView();
    Vector3 s = view.WorldToScreenPoint(world);
    RectInt r = view.pixelRect();
    // The lower bound of 1 avoids a division by zero when the rect covers no pixels; z stays a
    // distance, not a fraction.
    return {(s.x - static_cast<float>(r.x)) / static_cast<float>(std::max(1, r.width)),
            (s.y - static_cast<float>(r.y)) / static_cast<float>(std::max(1, r.height)), s.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    RenderView view = MakeView();
    RectInt r = view.pixelRect();
    return view.ScreenToWorldPoint({static_cast<float>(r.x) + viewport.x * static_cast<float>(r.width),
                                    static_cast<float>(r.y) + viewport.y * static_cast<float>(r.height), viewport.z});
}

void Camera::SetMain(bool isMain) {
    // Unmarks the whole list first, so at most one camera is marked; passing false touches this
    // camera alone.
    if (isMain)
        for (Camera* c : Registry()) c->main_ = false;
    main_ = isMain;
}

// A marked camera wins even if it draws to a texture, but is passed over while disabled. The
// fallback follows the order of creation, not depth.
Camera* Camera::main() {
    Camera* firstScreen = nullptr;
    for (Camera* c : Registry()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->main_) return c;
        if (!firstScreen && !c->target_) firstScreen = c;
    }
    return firstScreen;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> cams;
    for (Camera* c : Registry())
        if (c->isActiveAndEnabled()) cams.push_back(c);
    // The sort is stable, so cameras of equal depth in the same group keep their order of
    // creation.
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) {
        bool at = a->target_ != nullptr, bt = b->target_ != nullptr;
        if (at != bt) return at;  // render-texture cameras first
        return a->depth_ < b->depth_;
    });
    return cams;
}

void Camera::RenderAll() {
    std::vector<Camera*> cameras = allCameras();
    // The screen starts black, unless the first camera drawing into it clears all of it anyway.
    auto first = std::find_if(cameras.begin(), cameras.end(), [](const Camera* c) { return !c->target_; });
    bool clearedByCamera = false;
    if (first != cameras.end()) {
        const Camera& c = **first;
        // A full rect {0, 0, 1, 1} with a solid colour skips the black fill; a width of 0.5 leaves
        // half the screen uncovered and needs it.
        clearedByCamera = (c.clearFlags_ == CameraClearFlags::SolidColor || c.clearFlags_ == CameraClearFlags::Skybox) &&
                          c.rect_.x <= 0 && c.rect_.y <= 0 && c.rect_.x + c.rect_.width >= 1 &&
                          c.rect_.y + c.rect_.height >= 1;
    }
    if (!clearedByCamera) {
        // This clear happens outside any view, so it is recorded as a pass of its own; otherwise a
        // replay would not start from black.
        if (FrameRecording* recording = FrameRecording::active()) recording->Fill(Graphics::screen(), {0, 0, 0, 1});
        Graphics::screen()->Clear({0, 0, 0, 1});
    }
    for (Camera* c : cameras) c->Render();
}

}  // namespace platform
