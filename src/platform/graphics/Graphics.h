#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/math/GraphicsMath.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/PropertyBlock.h"
#include "platform/graphics/Rasterizer.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Texture.h"

namespace platform {

enum class CameraClearFlags : int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// An orthographic view, apart from any scene object: its placement (translation and rotation; scale is
// ignored), size and how it starts a frame. The view looks along its local +z; its up is local +y.
struct ViewSettings {
    Matrix4x4 cameraToWorld;
    float orthographicSize = 5.0f;  // half the view height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Rect viewport{0, 0, 1, 1};      // fraction of the target
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;  // Skybox clears to the colour as well
    Color backgroundColor{0, 0, 0, 0};
};

// One draw handed to a view: a sub-mesh with a material under a matrix. Draws are ordered by the
// material's render queue, then sortingOrder, then depth along the view (farther first, so a smaller z is
// nearer and drawn later), then the order they were submitted in.
struct DrawItem {
    std::shared_ptr<const Mesh> mesh;
    int subMesh = 0;
    Matrix4x4 objectToWorld;
    std::shared_ptr<const Material> material;
    std::shared_ptr<const MaterialPropertyBlock> properties;  // none, or a snapshot for this draw
    int sortingOrder = 0;
    int renderLayer = 0;
    // Only for the depth order and culling; the mesh's bounds under the matrix when not set.
    bool hasWorldBounds = false;
    Bounds worldBounds;
};

// Draws a list of items through one view into a target (none: the screen). Render clears as the view
// says, culls items outside the view volume, orders them and rasterizes them.
class RenderView {
public:
    // `camera` names the camera drawing (none for other views), for renderers drawn by one camera only.
    RenderView(std::shared_ptr<RenderTexture> target, const ViewSettings& settings, const void* camera = nullptr);

    const std::shared_ptr<RenderTexture>& target() const { return target_; }
    const void* camera() const { return camera_; }
    const ViewSettings& settings() const { return settings_; }
    // In view pixels: the target's own, except on the screen's target, which views measure in screen
    // pixels whatever its render size (Screen::SetRenderSize); Render scales them to the target's.
    RectInt pixelRect() const { return pixelRect_; }
    float aspect() const;
    const Matrix4x4& worldToCamera() const { return worldToCamera_; }
    // The size views measure a target in (none: the screen).
    static Vector2 ViewSize(const std::shared_ptr<RenderTexture>& target);

    // Screen points are view pixels (x right, y up from the lower-left corner of the target) with z the
    // distance along the view axis in world units.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;

    void Submit(DrawItem item);
    size_t submittedCount() const { return items_.size(); }
    // Clear, cull, sort and draw everything submitted; returns the number of draws made.
    int Render();

private:
    std::shared_ptr<RenderTexture> target_;
    ViewSettings settings_;
    const void* camera_;
    RectInt pixelRect_;
    Vector2 rasterScale_{1, 1};  // target pixels per view pixel
    Matrix4x4 worldToCamera_;
    std::vector<DrawItem> items_;
};

// The shared drawing services: the screen's frame buffer, draws queued for the frame, blits, read-back.
class Graphics {
public:
    // The frame buffer cameras without a target draw into, of the Screen's render size (resized, its
    // contents lost, when that changes); the frame loop's frame buffer gets a copy every frame.
    static const std::shared_ptr<RenderTexture>& screen();

    // Queues a draw for the cameras that render in this frame (all of them, or only `camera` when given),
    // each taking it when its culling mask holds `renderLayer`. The property block is copied now; mesh and
    // material are drawn as they are when the camera renders. The queue empties at EndFrame. While no
    // camera exists (no frame hooks are held) the draw is dropped.
    static void DrawMesh(std::shared_ptr<const Mesh> mesh, const Matrix4x4& matrix, std::shared_ptr<const Material> material,
                         int renderLayer, const void* camera = nullptr, int subMesh = 0,
                         const MaterialPropertyBlock* properties = nullptr);
    struct QueuedDraw {
        DrawItem item;
        const void* camera;
    };
    static const std::vector<QueuedDraw>& queuedDraws();
    // Ends the frame's drawing: empties the queue and ages the temporary render texture pool.
    static void EndFrame();

    // Draws `source` over the whole of `dest` (none: the screen) through `material` (none: a plain copy),
    // with "_MainTex" set to the source. The scale and offset map the target's texture coordinates to
    // the source's.
    static void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest,
                     const Material* material = nullptr);
    static void Blit(const std::shared_ptr<Texture>& source, const std::shared_ptr<RenderTexture>& dest, Vector2 scale,
                     Vector2 offset);

    // Draws one sub-mesh into a target at once, in target pixel coordinates (the matrix maps the mesh
    // there), without a camera.
    static void DrawMeshNow(const Mesh& mesh, const Matrix4x4& pixelMatrix, const Material& material,
                            const std::shared_ptr<RenderTexture>& target, int subMesh = 0,
                            const MaterialPropertyBlock* properties = nullptr);

    // A readable RGBA32 copy of a render target (none: the screen), uploaded.
    static std::shared_ptr<Texture2D> ReadBack(const std::shared_ptr<RenderTexture>& source);

    // The frame loop's render step, hooked in while anything holds it (every camera does; a screen-space
    // overlay may too): at kCameraHookOrder the screen is cleared and the enabled cameras draw; overlays
    // hook in between and draw into screen(); at kPresentHookOrder the screen is copied into the frame
    // loop's frame buffer and the frame's drawing ends (EndFrame).
    static constexpr int kCameraHookOrder = 0;
    static constexpr int kPresentHookOrder = 1000;
    static void RetainFrameHooks();
    static void ReleaseFrameHooks();

    // Writes a render target (none: the screen) as a PNG file; false on any failure.
    static bool SavePng(const std::shared_ptr<RenderTexture>& source, const std::string& path);

    static void ResetForTests();  // empties the queue and the pool, drops the screen's target
};

}  // namespace platform
