#pragma once

#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/RenderTexture.h"

namespace platform {

// An orthographic camera on its object: it looks along the object's forward (+z) axis, with the object's
// up (+y) as up, and shows orthographicSize world units above and below its centre. Every frame the
// enabled cameras draw, those with a target texture first, each group in ascending depth; a disabled
// camera draws only when Render is called. Renderers whose object's render layer is not in the culling
// mask are left out.
class Camera : public Behaviour {
public:
    Camera();
    ~Camera() override;

    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    bool orthographic() const { return true; }  // the only projection here
    float depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    int cullingMask() const { return cullingMask_; }  // bit n: render layer n
    void SetCullingMask(int mask) { cullingMask_ = mask; }
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
    Color backgroundColor() const { return background_; }
    void SetBackgroundColor(Color color) { background_ = color; }
    float nearClipPlane() const { return near_; }
    float farClipPlane() const { return far_; }
    void SetNearClipPlane(float d) { near_ = d; }
    void SetFarClipPlane(float d) { far_ = d; }
    // The part of the target drawn into, as fractions of it.
    Rect rect() const { return rect_; }
    void SetRect(Rect r) { rect_ = r; }

    // None: the screen.
    const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> target) { target_ = std::move(target); }

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // Draws once now into the target, enabled or not.
    void Render();

    // Screen points are pixels of the target (the screen when none), y up, z the distance from the
    // camera along its view; viewport points are fractions of the camera's rect.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;

    // The main camera: the one marked so (SetMain), else the first enabled camera drawing to the screen.
    static Camera* main();
    void SetMain(bool isMain);
    // Enabled cameras on active objects, in the order they draw.
    static std::vector<Camera*> allCameras();
    // The screen starts from black and every enabled camera draws (the frame loop's render step does
    // this through Graphics' frame hooks, which every camera holds while it exists).
    static void RenderAll();

private:
    ViewSettings Settings() const;
    RenderView MakeView() const;

    float orthographicSize_ = 5.0f;
    float depth_ = 0.0f;
    int cullingMask_ = -1;
    CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
    Color background_{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    float near_ = 0.3f;
    float far_ = 1000.0f;
    Rect rect_{0, 0, 1, 1};
    std::shared_ptr<RenderTexture> target_;
    bool main_ = false;
};

}  // namespace platform
