#pragma once

#include "platform/core/Ref.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIEvent.h"

namespace platform::ui {

// The tints of a control's target graphic in each state.
struct ColorBlock {
    Color normal{1, 1, 1, 1};
    Color highlighted{0.9608f, 0.9608f, 0.9608f, 1};
    Color pressed{0.7843f, 0.7843f, 0.7843f, 1};
    Color selected{0.9608f, 0.9608f, 0.9608f, 1};
    Color disabled{0.7843f, 0.7843f, 0.7843f, 0.502f};
    float colorMultiplier = 1.0f;
};

// Base of the controls: interactable or not, selected by a press, and showing its state (normal,
// pointer over it, pressed, selected, disabled) as a tint of its target graphic.
class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition : int32_t { None = 0, ColorTint = 1 };

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    bool IsInteractable() const { return interactable_; }
    Graphic* targetGraphic() const { return targetGraphic_.get(); }
    void SetTargetGraphic(Graphic* g);
    const ColorBlock& colors() const { return colors_; }
    void SetColors(const ColorBlock& c);
    Transition transition() const { return transition_; }
    void SetTransition(Transition t);
    // Makes this the event system's selected element.
    void Select();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void RemapReferences(const CloneMap& map) override { map(targetGraphic_); }

protected:
    Selectable();
    Selectable(const Selectable& other);
    void OnEnable() override { UpdateState(); }
    void OnDisable() override;
    void UpdateState();
    bool pointerDown() const { return pointerDown_; }

private:
    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    ColorBlock colors_;
    Transition transition_ = Transition::ColorTint;
    bool pointerInside_ = false, pointerDown_ = false, selected_ = false;
};

// A control that runs its click event when pressed and released over it (the left button). A default
// button (a dialog's OK) is also pressed by Return while it is on top (EventSystem::KeyboardTap).
class Button : public Selectable, public IPointerClickHandler {
public:
    Button() = default;
    Button(const Button& other);
    Component* Clone(Object& target) const override { return target.AddComponent<Button>(*this); }
    void RemapReferences(const CloneMap& map) override;

    UIEvent<>& onClick() { return onClick_; }
    // What a click does: the click event, while active and interactable.
    void Press();
    void OnPointerClick(PointerEventData& e) override;

    bool isDefault() const { return default_; }
    void SetDefault(bool on);
    // The default button on top: shown, interactable, and what a press at its middle would reach (nothing
    // lies over it); of several, the nearest. Null when there is none, or no event system to ask.
    static Button* DefaultOnTop();

private:
    UIEvent<> onClick_;
    bool default_ = false;
};

}  // namespace platform::ui
