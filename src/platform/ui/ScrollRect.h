#pragma once

#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UIEvent.h"

namespace platform::ui {

// A viewport onto a larger content rectangle, moved by dragging (with inertia) and by the mouse wheel.
// Clamped keeps the content covering the viewport; content smaller than the viewport stays at its
// pivot's side. The normalized positions run 0 to 1: vertically 1 shows the top and 0 the bottom. Bound
// scroll bars follow the content and move it.
class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType : int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    ScrollRect();
    ScrollRect(const ScrollRect& other);
    Component* Clone(Object& target) const override { return target.AddComponent<ScrollRect>(*this); }
    void RemapReferences(const CloneMap& map) override;

    RectTransform* content() const { return content_.get(); }
    void SetContent(RectTransform* r) { content_ = r; }
    // None: the scroll view's own rectangle.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* r) { viewport_ = r; }
    bool horizontal() const { return horizontal_; }
    bool vertical() const { return vertical_; }
    void SetHorizontal(bool on) { horizontal_ = on; }
    void SetVertical(bool on) { vertical_ = on; }
    MovementType movementType() const { return movement_; }
    // Elastic content is held like clamped content here: it never overshoots.
    void SetMovementType(MovementType m) { movement_ = m; }
    bool inertia() const { return inertia_; }
    void SetInertia(bool on) { inertia_ = on; }
    float decelerationRate() const { return deceleration_; }
    void SetDecelerationRate(float r) { deceleration_ = r; }
    // Canvas units per wheel step.
    float scrollSensitivity() const { return sensitivity_; }
    void SetScrollSensitivity(float s) { sensitivity_ = s; }
    Scrollbar* verticalScrollbar() const { return verticalBar_.get(); }
    void SetVerticalScrollbar(Scrollbar* bar);
    Scrollbar* horizontalScrollbar() const { return horizontalBar_.get(); }
    void SetHorizontalScrollbar(Scrollbar* bar);
    UIEvent<Vector2>& onValueChanged() { return onValueChanged_; }

    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    float horizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    Vector2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

protected:
    void LateUpdate() override;
    void OnEnable() override;

private:
    struct Box {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
    };
    Box ViewBounds() const;
    Box ContentBounds() const;  // in the viewport's space, as large as the viewport at least
    Vector2 Offset(Vector2 delta) const;
    void SetContentPosition(Vector2 position);
    void SetNormalizedPosition(float value, int axis);
    float NormalizedPosition(int axis) const;
    void UpdateScrollbars();

    Ref<RectTransform> content_, viewport_;
    bool horizontal_ = false, vertical_ = true;
    MovementType movement_ = MovementType::Clamped;
    bool inertia_ = true;
    float deceleration_ = 0.135f;
    float sensitivity_ = 30.0f;
    Ref<Scrollbar> verticalBar_, horizontalBar_;
    UIEvent<Vector2> onValueChanged_;

    bool dragging_ = false;
    Vector2 pointerStart_, contentStart_;
    Vector2 velocity_;
    Vector2 previousPosition_;
    bool hasPrevious_ = false;
    bool updatingBars_ = false;
};

}  // namespace platform::ui
