/*
 * Builds the choice panel and the dialog host of the game screen in code: it creates the rects,
 * attaches the components, and wires their fields and click listeners. The choice panel holds an
 * empty column beside two hidden option templates, both made by one helper that differs by a
 * premium flag. The dialog host builds its message view as a child and keeps a pointer to it. Both
 * roots are switched off as the last step, so a caller gets a complete view that shows nothing
 * yet.
 */
#include "app/screens/GameUIBuilders.h"

#include "app/screens/UiKit.h"
#include "platform/ui/LayoutGroup.h"
#include "ui/dialogs/ModalMessage.h"

namespace player::app {

using namespace platform::ui;
using platform::Color;
using platform::TextAnchor;

namespace {

constexpr Color kOrdinary{0.08f, 0.09f, 0.14f, 0.88f};
constexpr Color kPremium{0.40f, 0.25f, 0.06f, 0.92f};
constexpr Color kLabel{1, 1, 1, 1};
constexpr Color kPrice{1.0f, 0.86f, 0.42f, 1};
constexpr Color kGem{0.93f, 0.30f, 0.66f, 1};
constexpr Color kMarker{0.36f, 0.76f, 1.0f, 1};

// One option button: label, AI marker at its left and, for premium options, a price with a gem at its right.
QuestionChoiceUI* BuildChoiceTemplate(const std::string& name, platform::Transform* parent, bool premium) {
    RectTransform* rect = MakeRect(name, parent, {900, 120});
    Button* button = MakeButton(rect, premium ? kPremium : kOrdinary);
    auto* choice = rect->object()->AddComponent<QuestionChoiceUI>();
    // The side insets keep the label off its neighbours. The marker spans 20 to 92 from the left,
    // so text starts at 110; a premium price takes the last 175 units, so its label stops 190
    // short.
    Text* label = MakeText(MakeStretched("Label", &rect->transform(), 110, 10, premium ? 190 : 110, 10), "", 40, kLabel);
    label->SetResizeTextForBestFit(true);
    label->SetResizeTextMinSize(24);
    label->SetResizeTextMaxSize(40);
    choice->_choiceText = label;

    RectTransform* marker = MakeRect("AILabel", &rect->transform(), {72, 48}, {56, 0}, {0, 0.5f});
    // Not a raycast target, so a press on the marker still reaches the button under it.
    choice->_aiLabel = MakeImage(marker, kMarker, false);
    Text* ai = MakeText(MakeStretched("Text", &marker->transform()), "AI", 30, {0.05f, 0.08f, 0.15f, 1});
    ai->SetFontStyle(platform::FontStyle::Bold);
    marker->object()->SetActive(false);

    // Only a premium option gets _priceText; an ordinary one has no price to write to.
    if (premium) {
        RectTransform* price = MakeRect("Price", &rect->transform(), {170, 120}, {-90, 0}, {1, 0.5f});
        // Within the 170-wide price box the gem spans 20 to 50 from the left, and the text starts
        // at 60.
        MakeImage(MakeRect("Gem", &price->transform(), {30, 30}, {-50, 0}), kGem, false);
        Text* priceText = MakeText(MakeStretched("Text", &price->transform(), 60, 0, 0, 0), "", 38, kPrice,
                                   TextAnchor::MiddleLeft);
        choice->_priceText = priceText;
    }
    button->onClick().AddPersistentListener(choice, &QuestionChoiceUI::OnClick);
    // The template stays inactive, so it neither shows nor takes a press itself.
    rect->object()->SetActive(false);
    return choice;
}

}  // namespace

QuestionUI* BuildChoicePanel(platform::Transform* parent) {
    RectTransform* panel = MakeStretched("QuestionUI", parent);
    auto* questions = panel->object()->AddComponent<QuestionUI>();

    // Height 0 is a placeholder: the fitter sets it from the column. Options keep their own
    // heights, so three of 120 with two gaps of 28 give 416.
    RectTransform* content = MakeRect("Content", &panel->transform(), {900, 0});
    auto* column = content->object()->AddComponent<VerticalLayoutGroup>();
    column->SetSpacing(28);
    column->SetChildAlignment(TextAnchor::MiddleCenter);
    column->SetChildControlHeight(false);
    column->SetChildForceExpandHeight(false);
    auto* fitter = content->object()->AddComponent<ContentSizeFitter>();
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    questions->_content = content;

    // The templates sit beside Content, not in it, so the layout group doesn't count them as rows.
    RectTransform* templates = MakeRect("Templates", &panel->transform(), {900, 120});
    questions->choiceTemplate = BuildChoiceTemplate("Choice", &templates->transform(), false);
    questions->premiumChoiceTemplate = BuildChoiceTemplate("PremiumChoice", &templates->transform(), true);
    panel->object()->SetActive(false);
    return questions;
}

ModalMessage* BuildMessageView(platform::Transform* host) {
    RectTransform* view = MakeRect("ModalMessage", host, {860, 520});
    MakeImage(view, {0.12f, 0.12f, 0.18f, 0.97f});
    auto* message = view->object()->AddComponent<ModalMessage>();
    RectTransform* captionRect = MakeRect("Caption", &view->transform(), {780, 80}, {0, -70}, {0.5f, 1});
    Text* caption = MakeText(captionRect, "", 44, {1, 0.9f, 0.6f, 1});
    caption->SetFontStyle(platform::FontStyle::Bold);
    // The insets clear the caption, which ends 110 below the top edge, and the OK button, which
    // ends 130 above the bottom one.
    Text* text = MakeText(MakeStretched("Message", &view->transform(), 50, 150, 50, 120), "", 36, kLabel);
    text->SetResizeTextForBestFit(true);
    text->SetResizeTextMinSize(20);
    text->SetResizeTextMaxSize(36);
    RectTransform* okRect = MakeRect("OK", &view->transform(), {360, 100}, {0, 80}, {0.5f, 0});
    Button* ok = MakeButton(okRect, {0.25f, 0.50f, 0.90f, 1});
    // The label starts as a key, not as words for the player; _buttonText gives the dialog access
    // to it.
    Text* okLabel = MakeText(MakeStretched("Text", &okRect->transform()), "BUTTON_OK", 36, kLabel);
    ok->onClick().AddPersistentListener(message, &ModalMessage::OnOK);
    ok->SetDefault(true);  // Return presses it
    message->_caption = caption;
    message->_message = text;
    message->_buttonText = okLabel;
    return message;
}

ModalUI* BuildModalHost(platform::Transform* parent) {
    RectTransform* host = MakeStretched("ModalUI", parent);
    MakeImage(host, {0, 0, 0, 0.6f});  // dims the screen and takes every press behind the dialogs
    auto* modal = host->object()->AddComponent<ModalUI>();
    // The message view's own object is left active; it is out of sight because the host above it
    // is switched off next.
    modal->messageView = BuildMessageView(&host->transform());
    host->object()->SetActive(false);
    return modal;
}

}  // namespace player::app
