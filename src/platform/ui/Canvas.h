#pragma once

#include <memory>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Renderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

enum class RenderMode : int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// The root of a UI: it lays out and draws every element below it, in hierarchy order, as a few batched
// meshes. Over the screen (drawn after every camera, in canvas units of screenPixels / scaleFactor), in
// front of a camera (planeDistance along its view, filling it; drawn by that camera, so a camera drawing
// once into a render texture captures it), or placed in the world by its own rectangle. Canvases are
// drawn in ascending sortingOrder; layout is rebuilt before every drawing. Only a root canvas draws: a
// canvas below another is part of it.
class Canvas : public Renderer {
public:
    Canvas();
    Canvas(const Canvas& other);
    ~Canvas() override;
    Component* Clone(Object& target) const override;
    void RemapReferences(const CloneMap& map) override;

    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode mode);
    Camera* worldCamera() const { return worldCamera_.get(); }
    void SetWorldCamera(Camera* camera) { worldCamera_ = camera; }
    float planeDistance() const { return planeDistance_; }
    void SetPlaneDistance(float d) { planeDistance_ = d; }
    // Screen pixels per canvas unit in the screen modes; a canvas scaler on the object sets it.
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float f) { scaleFactor_ = f > 0 ? f : 1.0f; }
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void SetReferencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v; }

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    RectTransform* rectTransform() const;
    // The camera that maps screen points to this canvas: none over the screen.
    const Camera* eventCamera() const;

    // Places the root (screen modes), then rebuilds layout below it.
    void UpdateLayout();
    // Rebuilds layout for every root canvas.
    static void ForceUpdateCanvases();

    Bounds bounds() const override;
    void Submit(RenderView& view) const override;

    // Draws every canvas over the screen into a target (none: the screen), in sorting order; the frame loop
    // does this for the screen after the cameras.
    static void RenderOverlays(const std::shared_ptr<RenderTexture>& target = nullptr);
    static std::vector<Canvas*> RootCanvases();

    // The elements drawn, in drawing order, as of the last layout or drawing.
    std::vector<Graphic*> GraphicsInOrder() const;

private:
    struct Batch {
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<const Material> material;
        std::shared_ptr<MaterialPropertyBlock> properties;
    };
    void PlaceRoot(int screenWidth, int screenHeight) const;
    std::vector<Batch> BuildBatches(const Matrix4x4& rootToPixel, float rootPixelsPerUnit) const;
    static void DrawBatches(RenderView& view, const std::vector<Batch>& batches, const Matrix4x4& rootToWorld,
                            const Bounds& worldBounds, int sortingOrder, int layer);

    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera_;
    float planeDistance_ = 100.0f;
    float scaleFactor_ = 1.0f;
    float referencePixelsPerUnit_ = 100.0f;
};

// Clips the elements below it (and its own) to its rectangle, for drawing and for pointers.
class RectMask2D : public Behaviour {
public:
    RectMask2D() { EnsureRectTransform(object()); }
    RectMask2D(const RectMask2D& o) : Behaviour(o) {}
    Component* Clone(Object& target) const override { return target.AddComponent<RectMask2D>(*this); }
};

// Whether a screen point is inside every clipping rectangle above an element.
bool PassesClipping(const Object* element, Vector2 screenPoint, const Camera* eventCamera);

}  // namespace platform::ui
