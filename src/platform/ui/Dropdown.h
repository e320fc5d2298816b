#pragma once

#include <string>
#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace platform::ui {

class Toggle;

// A choice of one of several options. The caption shows the chosen option; a click opens a list made
// from the template (an inactive rectangle holding an item with a Toggle, whose label is itemText), over
// everything else of the canvas, with a blocker behind it that closes it when pressed. Picking an item
// sets the value; the value is clamped to the options and reported only when it changed.
class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct OptionData {
        std::string text;
    };

    Dropdown() = default;
    Dropdown(const Dropdown& other);
    Component* Clone(Object& target) const override { return target.AddComponent<Dropdown>(*this); }
    void RemapReferences(const CloneMap& map) override;

    RectTransform* templateRect() const { return template_.get(); }
    void SetTemplate(RectTransform* r) { template_ = r; }
    Text* captionText() const { return caption_.get(); }
    void SetCaptionText(Text* t);
    Text* itemText() const { return itemText_.get(); }
    void SetItemText(Text* t) { itemText_ = t; }

    const std::vector<OptionData>& options() const { return options_; }
    void SetOptions(std::vector<OptionData> options);
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();
    int value() const { return value_; }
    void SetValue(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }
    UIEvent<int>& onValueChanged() { return onValueChanged_; }
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const { return list_.get() != nullptr; }
    // The shown list's item toggles, in option order (empty while closed).
    std::vector<Toggle*> ListItems() const;

    void OnPointerClick(PointerEventData& e) override;

protected:
    void OnDisable() override;

private:
    void Set(int v, bool notify);
    void OnItemPicked(int index);

    Ref<RectTransform> template_;
    Ref<Text> caption_;
    Ref<Text> itemText_;
    std::vector<OptionData> options_;
    int value_ = 0;
    UIEvent<int> onValueChanged_;
    Ref<Object> list_, blocker_;
    std::vector<Ref<Toggle>> items_;
};

}  // namespace platform::ui
