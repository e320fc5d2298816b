#include "platform/ui/Selectable.h"

namespace platform::ui {

Selectable::Selectable() { EnsureRectTransform(object()); }

Selectable::Selectable(const Selectable& o)
    : Behaviour(o), interactable_(o.interactable_), targetGraphic_(o.targetGraphic_), colors_(o.colors_), transition_(o.transition_) {}

void Selectable::SetInteractable(bool on) {
    interactable_ = on;
    if (!on && selected_)
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == object()) es->SetSelectedGameObject(nullptr);
    UpdateState();
}

void Selectable::SetTargetGraphic(Graphic* g) {
    if (Graphic* old = targetGraphic_.get()) old->SetStateTint({1, 1, 1, 1});
    targetGraphic_ = g;
    UpdateState();
}

void Selectable::SetColors(const ColorBlock& c) {
    colors_ = c;
    UpdateState();
}

void Selectable::SetTransition(Transition t) {
    transition_ = t;
    if (t == Transition::None)
        if (Graphic* g = targetGraphic_.get()) g->SetStateTint({1, 1, 1, 1});
    UpdateState();
}

void Selectable::Select() {
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(object());
}

void Selectable::UpdateState() {
    Graphic* g = targetGraphic_.get();
    if (!g || transition_ != Transition::ColorTint) return;
    Color c = !interactable_                 ? colors_.disabled
              : pointerDown_ && pointerInside_ ? colors_.pressed
              : pointerInside_               ? colors_.highlighted
              : selected_                    ? colors_.selected
                                             : colors_.normal;
    g->SetStateTint(c * colors_.colorMultiplier);
}

void Selectable::OnDisable() {
    pointerInside_ = pointerDown_ = false;
    if (Graphic* g = targetGraphic_.get(); g && transition_ == Transition::ColorTint) g->SetStateTint(colors_.normal);
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    if (interactable_) Select();
    pointerDown_ = true;
    UpdateState();
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    pointerDown_ = false;
    UpdateState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    UpdateState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    UpdateState();
}

void Selectable::OnSelect() {
    selected_ = true;
    UpdateState();
}

void Selectable::OnDeselect() {
    selected_ = false;
    UpdateState();
}

void Button::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    onClick_.Remap(map);
}

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick_.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    Press();
}

}  // namespace platform::ui
