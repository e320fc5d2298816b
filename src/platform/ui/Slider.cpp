/*
 * Turns pointer positions into a value along one axis for sliders and scroll bars, and shows that
 * value through the anchors of the fill and handle inside their parents. A press or drag is
 * measured against the parent area, flipped when the direction is reversed, and passed on as a
 * value. In both controls Set limits the value, returns early if nothing changed, and otherwise
 * updates the visuals before notifying. A scroll bar also allows for the length of its handle and
 * the point where it was grabbed.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

float Axis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void SetAxis(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

// Where a pointer lies along a rectangle's axis, 0 at its start and 1 at its end.
bool PointerFraction(const RectTransform* area, const PointerEventData& e, int axis, float& out) {
    if (!area) return false;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, e.position, e.pressEventCamera(), local)) return false;
    Rect r = area->rect();
    float start = axis == 0 ? r.x : r.y, length = axis == 0 ? r.width : r.height;
    // An area without length has no fraction and would divide by zero.
    if (length <= 0) return false;
    // With an area starting at -50 and 200 long, a pointer at 0 gives 50 / 200 = 0.25. Past either
    // end the result stays at 0 or 1.
    out = std::clamp((Axis(local, axis) - start) / length, 0.0f, 1.0f);
    return true;
}

}  // namespace

// --- Slider -----------------------------------------------------------------------------------------------

Slider::Slider(const Slider& o)
    : Selectable(o), fillRect_(o.fillRect_), handleRect_(o.handleRect_), direction_(o.direction_), min_(o.min_),
      max_(o.max_), whole_(o.whole_), value_(o.value_), onValueChanged_(o.onValueChanged_) {}

void Slider::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map(fillRect_);
    map(handleRect_);
    onValueChanged_.Remap(map);
}

void Slider::SetFillRect(RectTransform* r) {
    fillRect_ = r;
    UpdateVisuals();
}
void Slider::SetHandleRect(RectTransform* r) {
    handleRect_ = r;
    UpdateVisuals();
}
void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}
void Slider::SetMinValue(float v) {
    min_ = v;
    Set(value_, true);
    // Set returns without redrawing when the value still fits, yet its place in the range has
    // moved: 5 in 0 to 10 sits at 0.5, but at 0.75 once the minimum is -10.
    UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, true);
    UpdateVisuals();
}
void Slider::SetWholeNumbers(bool on) {
    whole_ = on;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::Clamp(float v) const {
    // The limits may be given in descending order, and std::clamp needs them ascending.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    // NaN passes through std::clamp unchanged, so it is replaced by the lower limit first.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return whole_ ? std::round(v) : v;
}

// Equal limits give 0 instead of a division by zero. Descending limits work as they are: from 10
// to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
float Slider::normalizedValue() const { return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_); }

void Slider::SetNormalizedValue(float v) { SetValue(min_ + (max_ - min_) * std::clamp(v, 0.0f, 1.0f)); }

void Slider::Set(float v, bool notify) {
    float clamped = Clamp(v);
    // This also ends feedback loops: a listener that sets the same value again causes no further
    // event.
    if (clamped == value_) return;
    value_ = clamped;
    UpdateVisuals();
    if (notify) onValueChanged_.Invoke(value_);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Assigned directly and not through Set, so enabling the slider raises no event.
    value_ = Clamp(value_);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = std::clamp(normalizedValue(), 0.0f, 1.0f);
    int a = axis();
    if (RectTransform* fill = fillRect_.get()) {
        Vector2 lo = fill->anchorMin(), hi = fill->anchorMax();
        // Only the anchors along the slider's axis change; the other axis keeps its layout. At n =
        // 0.25 the fill covers 0 to 0.25, or 0.75 to 1 when reversed.
        SetAxis(lo, a, reversed() ? 1 - n : 0);
        SetAxis(hi, a, reversed() ? 1 : n);
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect_.get()) {
        Vector2 lo = handle->anchorMin(), hi = handle->anchorMax();
        // Both anchors meet at one point, so the handle moves without being stretched along the
        // axis.
        SetAxis(lo, a, reversed() ? 1 - n : n);
        SetAxis(hi, a, reversed() ? 1 - n : n);
        handle->SetAnchors(lo, hi);
    }
}

void Slider::UpdateDrag(const PointerEventData& e) {
    // The area the handle moves in, else the one the fill grows in, else the slider itself.
    RectTransform* area = handleRect_ ? handleRect_->parentRectTransform()
                          : fillRect_ ? fillRect_->parentRectTransform()
                                      : GetComponent<RectTransform>();
    float f;
    // When the pointer cannot be placed on the area, the value stays as it was.
    if (PointerFraction(area, e, axis(), f)) SetNormalizedValue(reversed() ? 1 - f : f);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (e.button == PointerButton::Left && IsInteractable() && isActiveAndEnabled()) UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (e.button == PointerButton::Left && IsInteractable() && isActiveAndEnabled()) UpdateDrag(e);
}

// --- Scrollbar --------------------------------------------------------------------------------------------

Scrollbar::Scrollbar(const Scrollbar& o)
    : Selectable(o), handleRect_(o.handleRect_), direction_(o.direction_), value_(o.value_), size_(o.size_),
      steps_(o.steps_), onValueChanged_(o.onValueChanged_) {}

void Scrollbar::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map(handleRect_);
    onValueChanged_.Remap(map);
}

void Scrollbar::SetHandleRect(RectTransform* r) {
    handleRect_ = r;
    UpdateVisuals();
}
void Scrollbar::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}
void Scrollbar::SetSize(float s) {
    // NaN is turned into 0 first, because std::clamp would let it through into the anchors.
    size_ = std::clamp(std::isnan(s) ? 0.0f : s, 0.0f, 1.0f);
    UpdateVisuals();
}
void Scrollbar::SetNumberOfSteps(int n) {
    // 0 and 1 both mean a continuous bar, since Set snaps only from two steps up.
    steps_ = std::max(0, n);
    Set(value_, true);
}

void Scrollbar::Set(float v, bool notify) {
    if (std::isnan(v)) v = 0;
    v = std::clamp(v, 0.0f, 1.0f);
    // n steps have n - 1 gaps, so both ends can be reached. With 5 steps, 0.3 becomes round(1.2) /
    // 4 = 0.25.
    if (steps_ > 1) v = std::round(v * static_cast<float>(steps_ - 1)) / static_cast<float>(steps_ - 1);
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged_.Invoke(value_);
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect_.get();
    if (!handle) return;
    // The value runs over the track that the handle leaves free. Size 0.2 and value 0.25 put the
    // handle at 0.2 to 0.4, or at 0.6 to 0.8 when reversed; at value 1 it ends exactly at the
    // track's end.
    float start = value_ * (1 - size_);
    if (reversed()) start = 1 - start - size_;
    int a = axis();
    Vector2 lo = handle->anchorMin(), hi = handle->anchorMax();
    SetAxis(lo, a, start);
    SetAxis(hi, a, start + size_);
    handle->SetAnchors(lo, hi);
}

// The inverse of UpdateVisuals. On a track 200 long with size 0.25, the handle is 50 long and can
// travel 150; a centre 100 from the start gives (100 - 25) / 150 = 0.5.
void Scrollbar::DragTo(const PointerEventData& e) {
    RectTransform* area = handleRect_ ? handleRect_->parentRectTransform() : nullptr;
    if (!area) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, e.position, e.pressEventCamera(), local)) return;
    Rect r = area->rect();
    int a = axis();
    float start = a == 0 ? r.x : r.y, length = a == 0 ? r.width : r.height;
    float handleLength = length * size_;
    float travel = length - handleLength;
    // A handle as long as its track has nowhere to go, and the division below needs a positive
    // travel.
    if (travel <= 0) return;
    // grabOffset_ was measured in the handle's space and is subtracted here in the area's space,
    // which presumes that both have the same scale and orientation.
    float centre = Axis(local - grabOffset_, a);
    float f = std::clamp((centre - start - handleLength * 0.5f) / travel, 0.0f, 1.0f);
    SetValue(reversed() ? 1 - f : f);
}

void Scrollbar::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (e.button != PointerButton::Left || !IsInteractable() || !isActiveAndEnabled()) return;
    // A press on the handle holds it where it was taken; a press beside it brings its centre there.
    grabOffset_ = {};
    if (RectTransform* handle = handleRect_.get()) {
        Vector2 local;
        // A press on the handle changes no value, only what later drags subtract: taken 10 right
        // of its centre, the handle keeps that distance from the pointer. The zero set above
        // serves a press beside it.
        if (RectTransformUtility::RectangleContainsScreenPoint(*handle, e.position, e.pressEventCamera()) &&
            RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, e.position, e.pressEventCamera(), local)) {
            Rect hr = handle->rect();
            grabOffset_ = local - Vector2{hr.x + hr.width * 0.5f, hr.y + hr.height * 0.5f};
            return;
        }
    }
    DragTo(e);
}

// The grab point was already taken in OnPointerDown, so the start of a drag has nothing to add.
void Scrollbar::OnBeginDrag(PointerEventData&) {}

void Scrollbar::OnDrag(PointerEventData& e) {
    // Checked on each move, so a bar disabled during a drag stops following the pointer.
    if (e.button == PointerButton::Left && IsInteractable() && isActiveAndEnabled()) DragTo(e);
}

}  // namespace platform::ui
