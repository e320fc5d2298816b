#pragma once

#include <vector>

#include "platform/ui/Selectable.h"

namespace platform::ui {

class ToggleGroup;

// An on/off control. A click flips it; its graphic (the check mark) is drawn only while on. Changing
// isOn reports the new value, but only when it changed. In a group, switching one on switches the others
// off, and unless the group allows it the last one on cannot be switched off.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    Toggle() = default;
    Toggle(const Toggle& other);
    Component* Clone(Object& target) const override { return target.AddComponent<Toggle>(*this); }
    void RemapReferences(const CloneMap& map) override;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    Graphic* graphic() const { return graphic_.get(); }
    void SetGraphic(Graphic* g);
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);
    UIEvent<bool>& onValueChanged() { return onValueChanged_; }

    void OnPointerClick(PointerEventData& e) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();

    bool isOn_ = false;
    Ref<Graphic> graphic_;
    Ref<ToggleGroup> group_;
    UIEvent<bool> onValueChanged_;
};

class ToggleGroup : public Behaviour {
public:
    ToggleGroup() = default;
    ToggleGroup(const ToggleGroup& o) : Behaviour(o), allowSwitchOff_(o.allowSwitchOff_) {}
    Component* Clone(Object& target) const override { return target.AddComponent<ToggleGroup>(*this); }

    bool allowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool on) { allowSwitchOff_ = on; }
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool notify = true);
    // Switches every other toggle of the group off.
    void NotifyToggleOn(Toggle* toggle, bool notify = true);
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);

private:
    std::vector<Ref<Toggle>> toggles_;
    bool allowSwitchOff_ = false;
};

}  // namespace platform::ui
