#pragma once

#include <array>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/GraphicsMath.h"

namespace platform {
class Camera;
}  // namespace platform

namespace platform::ui {


// The rectangle of a UI element, relative to its parent's rectangle. The anchors are fractions of the
// parent's rectangle (min lower-left, max upper-right); the pivot is a fraction of the element's own
// rectangle. With both anchors at one point, sizeDelta is the size and anchoredPosition the pivot's
// offset from the anchor; with spread anchors, sizeDelta is how much larger than the anchor area the
// element is. It places its object: the object's local x and y follow from these (z is left alone), and
// a change re-places the element and everything below it. A root element (no parent) keeps its
// object's placement; a canvas drives its root.
class RectTransform : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left, Right, Top, Bottom };

    RectTransform() = default;
    RectTransform(const RectTransform& other);
    Component* Clone(Object& target) const override;

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    // The corners as offsets from the anchors: lower-left from anchorMin, upper-right from anchorMax.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Stretch over the whole parent (anchors 0 to 1, no offsets).
    void Stretch();

    // The rectangle in the element's own space (the pivot at the origin).
    Rect rect() const;
    // The parent's rectangle in the parent's space; empty for a parent without one.
    Rect parentRect() const;
    // Makes the size along an axis `size` whatever the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to one edge of the parent, `inset` from it, `size` along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Corners lower-left, upper-left, upper-right, lower-right, in the object's space or the world.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;

    // Places this element's object and every element below it from their rectangles.
    void ForceUpdateRectTransforms();
    // Set by a canvas that places its root itself.
    void SetDrivenByCanvas(bool driven) { drivenByCanvas_ = driven; }
    bool drivenByCanvas() const { return drivenByCanvas_; }

    RectTransform* parentRectTransform() const;

private:
    void Changed();
    void Apply();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100, 100};
    bool drivenByCanvas_ = false;
};

// Screen points and rectangles. The camera is the one a canvas is drawn by; none for a canvas drawn over
// the screen, whose world units are screen pixels.
class RectTransformUtility {
public:
    // The screen point on the rectangle's plane, in the rectangle's space.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, const Camera* camera,
                                                   Vector2& local);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Camera* camera);
    static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world);
};

// The rectangle of an object, added when it has none.
RectTransform* EnsureRectTransform(Object* object);

}  // namespace platform::ui
