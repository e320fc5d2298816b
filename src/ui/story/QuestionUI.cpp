/*
 * Builds the option buttons of a choice from templates and passes their clicks to the handlers
 * given with them. AddChoice keeps a Ref to each copy it makes, which ClearChoices uses to remove
 * them all before the next choice.
 */
#include "ui/story/QuestionUI.h"

namespace player {

void QuestionChoiceUI::SetChoiceText(const std::string& text) {
    if (platform::ui::Text* t = _choiceText.get()) t->SetText(text);
    object()->SetActive(true);
}

void QuestionChoiceUI::SetPriceText(const std::string& text) {
    if (platform::ui::Text* t = _priceText.get()) t->SetText(text);
}

void QuestionChoiceUI::SetAILabel(bool on) {
    if (platform::ui::Image* i = _aiLabel.get()) i->object()->SetActive(on);
}

void QuestionChoiceUI::OnClick() {
    // Runs a local copy, so the handler stays alive even if it clears the choices or replaces
    // `clickHandler` while running.
    if (auto handler = clickHandler) handler();
}

void QuestionUI::ShowView(bool visible) { object()->SetActive(visible); }

QuestionChoiceUI* QuestionUI::AddChoice(const std::string& text, int price, const std::optional<std::string>& label,
                                        std::function<void()> onClick) {
    // The same limit as in GameUIAdapter::ProcessQuestion: price 0 takes the ordinary template,
    // price 1 the premium one.
    QuestionChoiceUI* tmpl = price < 1 ? choiceTemplate.get() : premiumChoiceTemplate.get();
    platform::ui::RectTransform* content = _content.get();
    if (!tmpl || !content) return nullptr;
    QuestionChoiceUI* copy = platform::Object::Instantiate(tmpl, &content->transform());
    if (!copy) return nullptr;
    copy->SetChoiceText(text);
    copy->clickHandler = std::move(onClick);
    // No label, or "AI" in capitals, leaves the marker off.
    copy->SetAILabel(label && *label == "ai");
    choices_.emplace_back(copy);
    copy->SetPriceText(std::to_string(price));
    return copy;
}

void QuestionUI::ClearChoices() {
    for (auto& c : choices_)
        if (QuestionChoiceUI* choice = c.get()) {
            // Hidden first, so the button is out of sight however soon Destroy takes effect.
            choice->object()->SetActive(false);
            platform::Destroy(choice->object());
        }
    choices_.clear();
    ShowView(false);
}

std::vector<QuestionChoiceUI*> QuestionUI::choices() const {
    std::vector<QuestionChoiceUI*> out;
    for (const auto& c : choices_)
        if (QuestionChoiceUI* choice = c.get()) out.push_back(choice);
    return out;
}

}  // namespace player
