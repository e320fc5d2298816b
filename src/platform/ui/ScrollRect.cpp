/*
 * Scrolls a content rectangle under a viewport by changing only its anchored position. Drags, the
 * wheel and the inertia in LateUpdate each propose a position, have Offset correct it so that no
 * gap opens, and hand it to SetContentPosition, which moves the content, refreshes the bars and
 * raises the change event. A bound bar comes in through SetNormalizedPosition, which works out the
 * position from the two boxes without Offset. The boxes are measured in the viewport's space, and
 * updatingBars_ keeps writes to the bars from moving the content in turn.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"

namespace platform::ui {

namespace {
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

// viewport() falls back on this rectangle and ViewBounds dereferences the result unchecked, so the
// object must have one.
ScrollRect::ScrollRect() { EnsureRectTransform(object()); }

// Drag state, velocity and the previous position are left at their defaults, so a copy taken in
// the middle of a drag starts at rest.
ScrollRect::ScrollRect(const ScrollRect& o)
    : Behaviour(o), content_(o.content_), viewport_(o.viewport_), horizontal_(o.horizontal_), vertical_(o.vertical_),
      movement_(o.movement_), inertia_(o.inertia_), deceleration_(o.deceleration_), sensitivity_(o.sensitivity_),
      verticalBar_(o.verticalBar_), horizontalBar_(o.horizontalBar_), onValueChanged_(o.onValueChanged_) {}

void ScrollRect::RemapReferences(const CloneMap& map) {
    map(content_);
    map(viewport_);
    map(verticalBar_);
    map(horizontalBar_);
    onValueChanged_.Remap(map);
}

RectTransform* ScrollRect::viewport() const {
    RectTransform* v = viewport_.get();
    return v ? v : GetComponent<RectTransform>();
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* bar) {
    verticalBar_ = bar;
    if (bar) bar->onValueChanged().AddPersistentListener(this, &ScrollRect::SetVerticalNormalizedPosition);
    UpdateScrollbars();
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* bar) {
    horizontalBar_ = bar;
    if (bar) bar->onValueChanged().AddPersistentListener(this, &ScrollRect::SetHorizontalNormalizedPosition);
    UpdateScrollbars();
}

ScrollRect::Box ScrollRect::ViewBounds() const {
    Rect r = viewport()->rect();
    return {{r.x, r.y}, {r.xMax(), r.yMax()}};
}

ScrollRect::Box ScrollRect::ContentBounds() const {
    RectTransform* c = content_.get();
    // Without content the two boxes are equal: nothing is hidden and the bars show full size.
    if (!c) return ViewBounds();
    Matrix4x4 toView = viewport()->transform().worldToLocalMatrix();
    // Starts inside out, so the first corner replaces both sides. Taking all four corners through
    // world space allows for any scale or rotation between content and viewport.
    Box b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (const Vector3& w : c->GetWorldCorners()) {
        Vector3 p = toView.MultiplyPoint(w);
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    // Content smaller than the view counts as view-sized, grown away from its pivot.
    Box v = ViewBounds();
    // With a view 100 high, content 60 high and a pivot y of 1, the excess of 40 all goes below
    // and the top stays put; a pivot of 0.5 adds 20 on each side. Offset relies on this: a box
    // smaller than the view could leave a gap at both ends at once.
    for (int axis = 0; axis < 2; ++axis) {
        float excess = At(v.size(), axis) - At(b.size(), axis);
        if (excess > 0) {
            float pivot = axis == 0 ? c->pivot().x : c->pivot().y;
            At(b.min, axis) -= excess * pivot;
            At(b.max, axis) += excess * (1 - pivot);
        }
    }
    return b;
}

// The correction to add to a move of `delta` so that the content still covers the view. For a view
// from 0 to 100 and content from 0 to 300, a horizontal move of +20 would put the left edge at 20,
// so the result is -20. `delta` is in anchored-position units and is added to the boxes
// unconverted, which presumes that the content's parent has the viewport's scale.
Vector2 ScrollRect::Offset(Vector2 delta) const {
    Vector2 offset;
    if (movement_ == MovementType::Unrestricted) return offset;
    Box v = ViewBounds(), c = ContentBounds();
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal_ : vertical_)) continue;
        float lo = At(c.min, axis) + At(delta, axis), hi = At(c.max, axis) + At(delta, axis);
        float maxOffset = At(v.max, axis) - hi, minOffset = At(v.min, axis) - lo;
        // The left edge is tested first horizontally and the top edge first vertically. The
        // tolerance keeps rounding noise from counting as a gap.
        if (axis == 0) {
            if (minOffset < -0.001f) At(offset, axis) = minOffset;
            else if (maxOffset > 0.001f) At(offset, axis) = maxOffset;
        } else {
            if (maxOffset > 0.001f) At(offset, axis) = maxOffset;
            else if (minOffset < -0.001f) At(offset, axis) = minOffset;
        }
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vector2 position) {
    RectTransform* c = content_.get();
    if (!c) return;
    Vector2 old = c->anchoredPosition();
    if (!horizontal_) position.x = old.x;
    if (!vertical_) position.y = old.y;
    // LateUpdate comes here even when nothing moves; without this return listeners would be called
    // each frame.
    if (position == old) return;
    c->SetAnchoredPosition(position);
    // The bars are refreshed before the event, so a listener finds them already in step with the
    // content.
    UpdateScrollbars();
    onValueChanged_.Invoke({horizontalNormalizedPosition(), verticalNormalizedPosition()});
}

// The share of the hidden length that lies before the view's lower or left edge. With a view from
// 0 to 100 and content from -200 to 100, 200 is hidden and the result is 200 / 200 = 1, the top.
float ScrollRect::NormalizedPosition(int axis) const {
    Box v = ViewBounds(), c = ContentBounds();
    float hidden = At(c.size(), axis) - At(v.size(), axis);
    // With nothing hidden there is no length to divide by, so the answer is just one end or the
    // other.
    if (hidden <= 0.001f) return At(v.min, axis) > At(c.min, axis) + 0.001f ? 1.0f : 0.0f;
    return (At(v.min, axis) - At(c.min, axis)) / hidden;
}

float ScrollRect::verticalNormalizedPosition() const { return NormalizedPosition(1); }
float ScrollRect::horizontalNormalizedPosition() const { return NormalizedPosition(0); }

// The inverse of NormalizedPosition. With 200 hidden, a view starting at 0 and content starting at
// -200, a value of 0.25 wants the content to start at -50 and so moves it by +150.
void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content_.get();
    if (!c || updatingBars_ || std::isnan(value)) return;
    Box v = ViewBounds(), b = ContentBounds();
    float hidden = At(b.size(), axis) - At(v.size(), axis);
    float wantedMin = At(v.min, axis) - value * hidden;
    Vector2 position = c->anchoredPosition();
    float moved = wantedMin - At(b.min, axis);
    if (std::fabs(moved) <= 0.01f) return;
    At(position, axis) += moved;
    // A jump ends any coasting, which would otherwise carry the content on from the new place.
    velocity_ = {};
    // SetContentPosition holds a locked axis at its old place, so the axis is unlocked for that
    // one call and both flags are then put back.
    bool h = horizontal_, vert = vertical_;
    (axis == 0 ? horizontal_ : vertical_) = true;  // code may move an axis the player cannot
    SetContentPosition(position);
    horizontal_ = h, vertical_ = vert;
}

void ScrollRect::UpdateScrollbars() {
    if (updatingBars_) return;
    updatingBars_ = true;
    Box v = ViewBounds(), c = ContentBounds();
    if (Scrollbar* bar = verticalBar_.get()) {
        // A bar's size is the visible share of the content: a view of 100 over content of 400
        // gives 0.25.
        float size = c.size().y > 0 ? std::clamp(v.size().y / c.size().y, 0.0f, 1.0f) : 1.0f;
        bar->SetSize(size);
        bar->SetValueWithoutNotify(verticalNormalizedPosition());
    }
    if (Scrollbar* bar = horizontalBar_.get()) {
        float size = c.size().x > 0 ? std::clamp(v.size().x / c.size().x, 0.0f, 1.0f) : 1.0f;
        bar->SetSize(size);
        bar->SetValueWithoutNotify(horizontalNormalizedPosition());
    }
    updatingBars_ = false;
}

void ScrollRect::OnEnable() { UpdateScrollbars(); }

// A left press stops coasting content at once, before any drag begins.
void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button == PointerButton::Left) velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !content_) return;
    // From where the finger went down, so the content stays under it past the drag threshold.
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*viewport(), e.pressPosition, e.pressEventCamera(), local))
        return;
    pointerStart_ = local;
    contentStart_ = content_->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != PointerButton::Left || !content_) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*viewport(), e.position, e.pressEventCamera(), local)) return;
    // Measured from the start of the drag, not added up event by event. A pointer pulled 50 past
    // the limit must come back those 50 before the content moves again.
    Vector2 position = contentStart_ + (local - pointerStart_);
    position += Offset(position - content_->anchoredPosition());
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button == PointerButton::Left) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!content_) return;
    Vector2 delta = e.scrollDelta;
    delta.y = -delta.y;  // a wheel turned away from the user shows what is above
    // A view that scrolls along one axis takes the larger of the two deltas, so a plain vertical
    // wheel also moves a horizontal-only view.
    if (vertical_ && !horizontal_) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal_ && !vertical_) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position = content_->anchoredPosition() + delta * sensitivity_;
    position += Offset(position - content_->anchoredPosition());
    velocity_ = {};
    SetContentPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content_.get();
    if (!c) return;
    float dt = static_cast<float>(Time::unscaledDeltaTime());
    Vector2 position = c->anchoredPosition();
    if (!dragging_ && dt > 0) {
        if (inertia_ && !(velocity_ == Vector2{})) {
            // deceleration_ is the fraction of velocity left after one second. At 0.135 half a
            // second leaves about 0.37, however many frames it is split into.
            float keep = std::pow(deceleration_, dt);
            velocity_ = velocity_ * keep;
            if (std::fabs(velocity_.x) < 1) velocity_.x = 0;
            if (std::fabs(velocity_.y) < 1) velocity_.y = 0;
            position += velocity_ * dt;
        } else {
            velocity_ = {};
        }
        // Checked at zero velocity too, so content is brought back after a resize has opened a
        // gap.
        Vector2 offset = Offset(position - c->anchoredPosition());
        if (!(offset == Vector2{})) {
            position += offset;
            if (offset.x != 0) velocity_.x = 0;
            if (offset.y != 0) velocity_.y = 0;
        }
        SetContentPosition(position);
    }
    if (dragging_ && inertia_ && dt > 0 && hasPrevious_) {
        // `position` is still the one read at the top, since the block above is skipped during a
        // drag. The velocity moves towards the latest speed by a share of dt * 10: a fifth at 0.02
        // s, all of it from 0.1 s on. Holding the pointer still before release therefore lets the
        // velocity fade.
        Vector2 v = (position - previousPosition_) / dt;
        velocity_ = velocity_ + (v - velocity_) * std::min(1.0f, dt * 10);
    }
    // Read again from the content, because a locked axis or a listener may have left it somewhere
    // other than `position`.
    previousPosition_ = c->anchoredPosition();
    hasPrevious_ = true;
    // Needed even when nothing moved: the content or the viewport may have changed size.
    UpdateScrollbars();
}

}  // namespace platform::ui
