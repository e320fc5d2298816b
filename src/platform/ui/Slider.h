#pragma once

#include "platform/ui/Selectable.h"

namespace platform::ui {

// A value between a minimum and a maximum (whole numbers if asked), set by code or by pressing and
// dragging along the control. The fill grows from the start to the value; the handle stands at it.
// Setting the value clamps it and reports it to the listeners there are then, only when it changed.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Slider() = default;
    Slider(const Slider& other);
    Component* Clone(Object& target) const override { return target.AddComponent<Slider>(*this); }
    void RemapReferences(const CloneMap& map) override;

    RectTransform* fillRect() const { return fillRect_.get(); }
    void SetFillRect(RectTransform* r);
    RectTransform* handleRect() const { return handleRect_.get(); }
    void SetHandleRect(RectTransform* r);
    Direction direction() const { return direction_; }
    void SetDirection(Direction d);
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void SetWholeNumbers(bool on);

    float value() const { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float v);
    UIEvent<float>& onValueChanged() { return onValueChanged_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }

protected:
    void OnEnable() override;

private:
    void Set(float v, bool notify);
    float Clamp(float v) const;
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& e);
    int axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }
    bool reversed() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }

    Ref<RectTransform> fillRect_, handleRect_;
    Direction direction_ = Direction::LeftToRight;
    float min_ = 0, max_ = 1;
    bool whole_ = false;
    float value_ = 0;
    UIEvent<float> onValueChanged_;
};

// A bar with a handle whose length is the visible share (size) of what it scrolls and whose place is the
// value, 0 to 1 along its direction: bottom to top by default, so 1 is the top and 0 the bottom.
class Scrollbar : public Selectable, public IBeginDragHandler, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Scrollbar() = default;
    Scrollbar(const Scrollbar& other);
    Component* Clone(Object& target) const override { return target.AddComponent<Scrollbar>(*this); }
    void RemapReferences(const CloneMap& map) override;

    RectTransform* handleRect() const { return handleRect_.get(); }
    void SetHandleRect(RectTransform* r);
    Direction direction() const { return direction_; }
    void SetDirection(Direction d);
    float value() const { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float size() const { return size_; }
    void SetSize(float s);
    int numberOfSteps() const { return steps_; }
    void SetNumberOfSteps(int n);
    UIEvent<float>& onValueChanged() { return onValueChanged_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }

protected:
    void OnEnable() override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void DragTo(const PointerEventData& e);
    int axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }
    bool reversed() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }

    Ref<RectTransform> handleRect_;
    Direction direction_ = Direction::BottomToTop;
    float value_ = 0, size_ = 0.2f;
    int steps_ = 0;
    Vector2 grabOffset_;
    UIEvent<float> onValueChanged_;
};

}  // namespace platform::ui
