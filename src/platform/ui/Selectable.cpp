/*
 * Turns a control's hover, press, selection and interactable flags into one tint on its target
 * graphic, and lets buttons run a click event. Pointer and selection handlers change a flag and
 * call UpdateState, which works the tint out afresh from all the flags. Select only asks the event
 * system; selected_ itself changes in OnSelect and OnDeselect. Default buttons share one list,
 * from which DefaultOnTop picks by casting a probe at the middle of each.
 */
#include "platform/ui/Selectable.h"

#include <vector>

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform::ui {

namespace {

// Every button made default, while it lives.
std::vector<Ref<Button>>& DefaultButtons() {
    static std::vector<Ref<Button>> buttons;
    return buttons;
}

}  // namespace

Selectable::Selectable() { EnsureRectTransform(object()); }

// The pointer and selection flags are not copied, so a copy starts unhovered, unpressed and
// unselected.
Selectable::Selectable(const Selectable& o)
    : Behaviour(o), interactable_(o.interactable_), targetGraphic_(o.targetGraphic_), colors_(o.colors_), transition_(o.transition_) {}

void Selectable::SetInteractable(bool on) {
    interactable_ = on;
    // The selection is cleared only if it is still this object, so another control's selection is
    // left alone.
    if (!on && selected_)
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == object()) es->SetSelectedGameObject(nullptr);
    UpdateState();
}

void Selectable::SetTargetGraphic(Graphic* g) {
    // The graphic being let go returns to white, or it would keep this control's last tint.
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
    // UpdateState does nothing without a colour transition, so the old tint has to be removed
    // here.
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
    // The order sets the priority. A press held while the pointer slides off stops showing as
    // pressed, and shows again when the pointer returns, because pointerDown_ lasts until release.
    Color c = !interactable_                 ? colors_.disabled
              : pointerDown_ && pointerInside_ ? colors_.pressed
              : pointerInside_               ? colors_.highlighted
              : selected_                    ? colors_.selected
                                             : colors_.normal;
    g->SetStateTint(c * colors_.colorMultiplier);
}

void Selectable::OnDisable() {
    // Cleared so that the control does not come back hovered or pressed when enabled again.
    // selected_ is kept.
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

// The flag starts false and goes through SetDefault, which also enters the copy in the shared
// list; copying the flag alone would leave DefaultOnTop unaware of it.
Button::Button(const Button& o) : Selectable(o), onClick_(o.onClick_), default_(false) { SetDefault(o.default_); }

void Button::SetDefault(bool on) {
    auto& all = DefaultButtons();
    // Removing this button first keeps it to one entry however often it is made default, and drops
    // entries whose button is gone.
    std::erase_if(all, [this](const Ref<Button>& b) { return !b || b.get() == this; });
    default_ = on;
    if (on) all.emplace_back(this);
}

Button* Button::DefaultOnTop() {
    EventSystem* events = EventSystem::current();
    if (!events) return nullptr;
    auto& all = DefaultButtons();
    std::erase_if(all, [](const Ref<Button>& b) { return !b; });
    std::vector<Ref<Button>> candidates = all;  // a raycast lays canvases out; nothing is added meanwhile
    Button* best = nullptr;
    RaycastResult bestHit;
    for (const Ref<Button>& ref : candidates) {
        Button* button = ref.get();
        if (!button || !button->isActiveAndEnabled() || !button->IsInteractable()) continue;
        RectTransform* rect = button->GetComponent<RectTransform>();
        Canvas* canvas = rect ? rect->GetComponentInParent<Canvas>() : nullptr;
        if (!canvas) continue;
        if (Canvas* root = canvas->rootCanvas()) canvas = root;
        // The layout must be current before the corners are read, or the probe could aim at an
        // outdated place.
        canvas->UpdateLayout();
        auto corners = rect->GetWorldCorners();
        PointerEventData probe;
        // Corners 0 and 2 are diagonal opposites, so half their sum is the middle of the
        // rectangle.
        probe.position = RectTransformUtility::WorldToScreenPoint(canvas->eventCamera(), (corners[0] + corners[2]) * 0.5f);
        std::vector<RaycastResult> hits;
        events->RaycastAll(probe, hits);
        // The front hit is compared by its click handler, not by the hit object itself. A button
        // with something else in front, or with no hit at all, drops out.
        if (hits.empty() || ExecuteEvents::GetEventHandler<IPointerClickHandler>(hits.front().object.get()) != button->object())
            continue;
        if (!best || EventSystem::Nearer(hits.front(), bestHit)) {
            best = button;
            bestHit = hits.front();
        }
    }
    return best;
}

// The check is made here and not in OnPointerClick, so presses from code obey it too.
void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick_.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    Press();
}

}  // namespace platform::ui
