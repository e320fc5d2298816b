#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace player {

// One option button of the choice panel: its text, a price label (premium template only) and a marker
// for options labelled "ai". OnClick is bound to the button when the template is built.
class QuestionChoiceUI : public platform::Behaviour {
public:
    QuestionChoiceUI() = default;
    QuestionChoiceUI(const QuestionChoiceUI& o)
        : Behaviour(o), _choiceText(o._choiceText), _priceText(o._priceText), _aiLabel(o._aiLabel) {}
    platform::Component* Clone(platform::Object& target) const override {
        return target.AddComponent<QuestionChoiceUI>(*this);
    }
    void RemapReferences(const platform::CloneMap& map) override {
        map(_choiceText);
        map(_priceText);
        map(_aiLabel);
    }

    platform::Ref<platform::ui::Text> _choiceText;
    platform::Ref<platform::ui::Text> _priceText;  // may be absent
    platform::Ref<platform::ui::Image> _aiLabel;   // may be absent
    std::function<void()> clickHandler;

    // The option's label; also shows the button.
    void SetChoiceText(const std::string& text);
    void SetPriceText(const std::string& text);
    void SetAILabel(bool on);
    void OnClick();
};

// The choice panel: one button per option of a choice, copied from the ordinary template, or from the
// premium one for an option with a price, in call order under the content container. It only shows
// options and reports clicks; what a pick does is the caller's business.
class QuestionUI : public platform::Behaviour {
public:
    QuestionUI() = default;
    QuestionUI(const QuestionUI& o)
        : Behaviour(o), _content(o._content), choiceTemplate(o.choiceTemplate),
          premiumChoiceTemplate(o.premiumChoiceTemplate), _jpCharsPerLine(o._jpCharsPerLine), japanese(o.japanese) {}
    platform::Component* Clone(platform::Object& target) const override { return target.AddComponent<QuestionUI>(*this); }
    void RemapReferences(const platform::CloneMap& map) override {
        map(_content);
        map(choiceTemplate);
        map(premiumChoiceTemplate);
        map(choices_);
    }

    platform::Ref<platform::ui::RectTransform> _content;
    platform::Ref<QuestionChoiceUI> choiceTemplate;
    platform::Ref<QuestionChoiceUI> premiumChoiceTemplate;
    // Characters per line for Japanese options; option texts are shown as they are, since the labels
    // already wrap between Japanese characters by the line-start rules.
    int _jpCharsPerLine = 18;
    bool japanese = false;

    void ShowView(bool visible);
    // A button for one option: the premium template for a price of 1 or more; the AI marker for the
    // label "ai" exactly; the price written in decimal.
    QuestionChoiceUI* AddChoice(const std::string& text, int price, const std::optional<std::string>& label,
                                std::function<void()> onClick);
    // Destroys every option button and hides the panel.
    void ClearChoices();
    bool shown() const { return object()->activeSelf(); }
    std::vector<QuestionChoiceUI*> choices() const;

private:
    std::vector<platform::Ref<QuestionChoiceUI>> choices_;
};

}  // namespace player
