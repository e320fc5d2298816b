/*
 * Keeps a toggle's value, its check mark and the other toggles of its group in step. Value changes
 * go through Toggle::Set, which may refuse one for the group's sake, then updates the graphic, has
 * the group switch the others off, and reports last. The group calls back into Set for those
 * others, so the two classes re-enter each other. A group knows only the toggles registered with
 * it, which happens while they are enabled.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

namespace platform::ui {

Toggle::Toggle(const Toggle& o)
    : Selectable(o), isOn_(o.isOn_), graphic_(o.graphic_), group_(o.group_), onValueChanged_(o.onValueChanged_) {}

void Toggle::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map(graphic_);
    map(group_);
    onValueChanged_.Remap(map);
}

void Toggle::SetGraphic(Graphic* g) {
    graphic_ = g;
    ShowGraphic();
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.get()) old->UnregisterToggle(this);
    group_ = group;
    // A toggle that is not active yet is registered later, by OnEnable.
    if (group && isActiveAndEnabled()) {
        group->RegisterToggle(this);
        if (isOn_) group->NotifyToggleOn(this);
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.get()) g->RegisterToggle(this);
    ShowGraphic();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* g = group_.get()) g->UnregisterToggle(this);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic_.get()) g->SetEnabled(isOn_);
}

void Toggle::Set(bool on, bool notify) {
    // This also ends the recursion through the group: a toggle that is already off does nothing
    // more.
    if (isOn_ == on) return;
    ToggleGroup* group = group_.get();
    // An inactive group, or an inactive toggle, puts no limit on the value.
    bool grouped = group && group->isActiveAndEnabled() && isActiveAndEnabled();
    // The one toggle on in a group that must keep one on stays on.
    if (grouped && !on && !group->allowSwitchOff()) {
        bool another = false;
        for (Toggle* t : group->ActiveToggles())
            if (t != this) another = true;
        if (!another) return;
    }
    // Stored before the group and the listeners are called, so they see the new value. The others'
    // listeners run before this toggle's own.
    isOn_ = on;
    ShowGraphic();
    if (grouped && on) group->NotifyToggleOn(this, notify);
    if (notify) onValueChanged_.Invoke(isOn_);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

// Active here means switched on; references to destroyed toggles are passed over.
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (const auto& t : toggles_)
        if (Toggle* toggle = t.get(); toggle && toggle->isOn()) out.push_back(toggle);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool old = allowSwitchOff_;
    // Lifted for the loop, as Set would otherwise refuse to switch off the last one.
    allowSwitchOff_ = true;
    for (Toggle* t : ActiveToggles()) t->Set(false, notify);
    allowSwitchOff_ = old;
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    // A copy, because listeners called in the loop may register or unregister toggles.
    auto toggles = toggles_;
    bool old = allowSwitchOff_;
    allowSwitchOff_ = true;  // the others may go off: one is on
    for (const auto& t : toggles)
        if (Toggle* other = t.get(); other && other != toggle) other->Set(false, notify);
    allowSwitchOff_ = old;
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    // SetGroup and OnEnable can both register the same toggle, so a second entry is refused.
    for (const auto& t : toggles_)
        if (t.get() == toggle) return;
    toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    // Clears out references to destroyed toggles along the way.
    std::erase_if(toggles_, [toggle](const Ref<Toggle>& t) { return !t || t.get() == toggle; });
}

}  // namespace platform::ui
