/*
 * Builds the dialogs as object trees and wires them to their components. Each builder makes a
 * framed view under the given host, adds the dialog's component, fills its fields with the texts
 * and controls it works on, connects the buttons to its handlers, and leaves the view switched
 * off. The menu's host collects one of each kind in its fields, while single builders can also
 * serve another host. Positions are measured from the anchor to the centre of a rectangle unless
 * its pivot is changed, so sizes and offsets have to be altered together.
 */
#include "app/screens/MenuDialogs.h"

#include "app/screens/StyledBuilders.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutGroup.h"
#include "ui/dialogs/ModalChapterEnd.h"

namespace player::app {

namespace {

// The caption covers 32 to 112 below the view's top edge, which is why a message under it starts
// at 130 by default. It starts empty.
Text* Caption(platform::Transform* view) {
    Text* caption = Label(MakeRect("Caption", view, {640, 80}, {0, -72}, {0.5f, 1}), "", 46, kGold);
    caption->SetFontStyle(platform::FontStyle::Bold);
    return caption;
}

// The text fills what the insets leave: in a view of 880 × 560 with a bottom of 180 and the
// default top, that is 740 × 250. Longer wording shrinks from 38 down to 22 to fit, so a taller
// control below costs text size.
Text* Message(platform::Transform* view, float bottom, float top = 130) {
    Text* text = MakeText(MakeStretched("Message", view, 70, bottom, 70, top), "", 38, kInk);
    text->SetResizeTextForBestFit(true);
    text->SetResizeTextMinSize(22);
    text->SetResizeTextMaxSize(38);
    return text;
}

// Works only for buttons whose label is a child named "Text" with a Text component; neither lookup
// is tested for null, so renaming that child in the button builders breaks every dialog here.
Text* ButtonLabel(Button* button) { return button->object()->Find("Text")->GetComponent<Text>(); }

}  // namespace

ModalMessage* BuildMenuMessageView(platform::Transform* host) {
    RectTransform* view = DialogView("ModalMessage", host, {880, 560});
    auto* message = view->object()->AddComponent<ModalMessage>();
    message->_caption = Caption(&view->transform());
    message->_message = Message(&view->transform(), 180);
    Button* ok = PrimaryButton("OK", &view->transform(), {360, 100}, {0, 90}, {0.5f, 0}, "BUTTON_OK");
    ok->onClick().AddPersistentListener(message, &ModalMessage::OnOK);
    ok->SetDefault(true);  // Return presses a dialog's OK
    message->_buttonText = ButtonLabel(ok);
    view->object()->SetActive(false);
    return message;
}

ModalList* BuildListView(platform::Transform* host) {
    RectTransform* view = DialogView("ModalList", host, {880, 640});
    auto* list = view->object()->AddComponent<ModalList>();
    // The bottom inset of 350 keeps the text 50 above the drop-down, whose face covers 200 to 300
    // from the view's bottom.
    list->_message = Message(&view->transform(), 350, 120);

    // The drop-down: its face with the chosen option, and the list template below it.
    RectTransform* rect = MakeRect("DropDown", &view->transform(), {620, 100}, {0, 250}, {0.5f, 0});
    auto* dropDown = rect->object()->AddComponent<Dropdown>();
    dropDown->SetTargetGraphic(SlicedImage(rect, art::Panel(48, 48, 16, {0.96f, 0.96f, 0.98f, 1}, {0.86f, 0.86f, 0.90f, 1})));
    Text* caption = MakeText(MakeStretched("Label", &rect->transform(), 30, 0, 90, 0), "", 40, {0.08f, 0.08f, 0.12f, 1},
                             TextAnchor::MiddleLeft);
    // The arrow covers 28 to 64 from the right edge; the label's right inset of 90 keeps long
    // options from running under it.
    Picture(MakeRect("Arrow", &rect->transform(), {36, 24}, {-46, 0}, {1, 0.5f}), art::DownMarker(36, 24, {0.25f, 0.27f, 0.40f, 1}));
    // The list grows down from under the face as the items are added.
    RectTransform* tmpl = MakeRect("Template", &rect->transform(), {620, 96}, {0, -100});
    RectTransform* content = MakeRect("Content", &tmpl->transform(), {620, 96}, {0, 48}, {0.5f, 1});
    // With the pivot on the top edge, added height extends downwards only. The zero position
    // replaces the one passed to MakeRect and puts the content's top on the template's top.
    content->SetPivot({0.5f, 1});
    content->SetAnchoredPosition({0, 0});
    SlicedImage(content, art::Panel(48, 48, 16, {0.98f, 0.98f, 1, 1}, {0.92f, 0.92f, 0.96f, 1}, kFrame, 2));
    RectTransform* item = MakeRect("Item", &content->transform(), {600, 96}, {}, {0.5f, 1});
    item->SetPivot({0.5f, 1});
    item->SetAnchoredPosition({0, 0});
    // Alpha 0 makes the row's image invisible, but it still gives presses an area of 600 × 96 to
    // land on.
    MakeImage(item, {0.36f, 0.56f, 0.98f, 0});
    auto* itemToggle = item->object()->AddComponent<Toggle>();
    RectTransform* mark = MakeRect("Item Checkmark", &item->transform(), {36, 36}, {40, 0}, {0, 0.5f});
    // The toggle shows this mark only while its item is the chosen one.
    itemToggle->SetGraphic(Picture(mark, art::Check(36, 6, {0.18f, 0.30f, 0.70f, 1})));
    Text* itemLabel = MakeText(MakeStretched("Item Label", &item->transform(), 80, 0, 20, 0), "", 40,
                               {0.08f, 0.08f, 0.12f, 1}, TextAnchor::MiddleLeft);
    // The template is just the pattern for the opened list and must not be seen itself. The item
    // label passed on below has to lie inside it, so that the rows made from it have a label to
    // fill.
    tmpl->object()->SetActive(false);
    dropDown->SetTemplate(tmpl);
    dropDown->SetCaptionText(caption);
    dropDown->SetItemText(itemLabel);
    list->_dropDown = dropDown;

    Button* ok = PrimaryButton("OK", &view->transform(), {360, 100}, {0, 90}, {0.5f, 0}, "BUTTON_OK");
    ok->onClick().AddPersistentListener(list, &ModalList::OnOK);
    ok->SetDefault(true);
    list->_buttonText = ButtonLabel(ok);
    Button* close = CloseButton(&view->transform());
    close->onClick().AddPersistentListener(list, &ModalList::OnClose);
    Button* back = BackButton(&view->transform());
    // Back and close share one handler, so leaving the dialog has the same result either way.
    back->onClick().AddPersistentListener(list, &ModalList::OnClose);
    list->_closeBtn = close->object();
    list->_backBtn = back->object();
    view->object()->SetActive(false);
    return list;
}

ModalInput* BuildInputView(platform::Transform* host) {
    RectTransform* view = DialogView("ModalInput", host, {880, 620});
    auto* input = view->object()->AddComponent<ModalInput>();
    // The field covers 188 to 292 from the bottom, so the inset of 330 leaves 38 between it and
    // the message.
    input->_message = Message(&view->transform(), 330, 120);
    RectTransform* fieldRect = MakeRect("InputField", &view->transform(), {640, 104}, {0, 240}, {0.5f, 0});
    SlicedImage(fieldRect, art::Panel(48, 48, 16, {0.96f, 0.96f, 0.98f, 1}, {0.88f, 0.88f, 0.92f, 1}, kFrame, 2));
    auto* field = fieldRect->object()->AddComponent<InputField>();
    // The typed text is inset within the field's face, leaving 580 × 84 for it, clear of the frame
    // and the rounded corners.
    Text* typed = MakeText(MakeStretched("Text", &fieldRect->transform(), 30, 10, 30, 10), "", 42, {0.08f, 0.08f, 0.12f, 1},
                           TextAnchor::MiddleLeft);
    field->SetTextComponent(typed);
    field->SetCaretColor({0.18f, 0.30f, 0.70f, 1});
    input->_inputField = field;
    Button* ok = PrimaryButton("OK", &view->transform(), {360, 100}, {0, 90}, {0.5f, 0}, "BUTTON_OK");
    ok->onClick().AddPersistentListener(input, &ModalInput::OnOK);
    ok->SetDefault(true);
    input->_buttonText = ButtonLabel(ok);
    Button* close = CloseButton(&view->transform());
    close->onClick().AddPersistentListener(input, &ModalInput::OnClose);
    Button* back = BackButton(&view->transform());
    back->onClick().AddPersistentListener(input, &ModalInput::OnClose);
    input->_closeBtn = close->object();
    input->_backBtn = back->object();
    view->object()->SetActive(false);
    return input;
}

ModalPrize* BuildPrizeView(platform::Transform* host, bool picture) {
    RectTransform* view = DialogView(picture ? "ModalAnnouncement" : "ModalPrize", host, {900, picture ? 1180.0f : 820.0f});
    auto* prize = view->object()->AddComponent<ModalPrize>();
    prize->_caption = Caption(&view->transform());
    // The icon area under the caption: a gem in a soft glow, or the given picture.
    float areaHeight = picture ? 560 : 240;
    // The centre lies half the area's height further down, so the top edge stays 150 below the
    // view's top in both variants: -150 - 280 = -430 with a picture, -150 - 120 = -270 with the
    // gem.
    RectTransform* area = MakeRect("IconArea", &view->transform(), {picture ? 780.0f : 300.0f, areaHeight},
                                   {0, -150 - areaHeight * 0.5f}, {0.5f, 1});
    // Glow and gem share this parent, so the component can swap the whole icon for the custom
    // picture by switching one object. The glow is made first and so lies behind the gem.
    RectTransform* icon = MakeStretched("Icon", &area->transform());
    Image* glow = Picture(MakeRect("Glow", &icon->transform(), {240, 240}), art::Disc(240, {1, 0.85f, 0.55f, 0.16f}));
    glow->SetPreserveAspect(true);
    Image* gem = Picture(MakeRect("Gem", &icon->transform(), {150, 150}), RubyIcon(1));
    gem->SetPreserveAspect(true);
    prize->_icon = icon->object();
    RectTransform* customRect = MakeStretched("CustomIcon", &area->transform());
    prize->_customIcon = customRect->object()->AddComponent<RawImage>();
    customRect->object()->SetActive(false);
    // The text starts 20 below the icon area: at 730 with a picture, leaving 270 of the 1180
    // height, and at 410 with the gem, leaving 230 of 820.
    prize->_message = Message(&view->transform(), 180, 150 + areaHeight + 20);
    Button* ok = PrimaryButton("OK", &view->transform(), {360, 100}, {0, 90}, {0.5f, 0}, "BUTTON_OK");
    // The cast gives the receiver the same class as the handler, which belongs to ModalMessage.
    ok->onClick().AddPersistentListener(static_cast<ModalMessage*>(prize), &ModalMessage::OnOK);
    ok->SetDefault(true);
    prize->_buttonText = ButtonLabel(ok);
    view->object()->SetActive(false);
    return prize;
}

namespace {

// View must be ModalNotEnoughRuby or derive from it, because both buttons are bound to that
// class's handlers. The two shortage dialogs differ only in component type, object name, icon and
// button text.
template <class View>
View* BuildShortageView(platform::Transform* host, const std::string& name, std::shared_ptr<platform::Sprite> icon,
                        const std::string& buttonKey) {
    RectTransform* view = DialogView(name, host, {880, 700});
    auto* shortage = view->object()->AddComponent<View>();
    Image* picture = Picture(MakeRect("Icon", &view->transform(), {150, 120}, {0, -120}, {0.5f, 1}), std::move(icon));
    picture->SetPreserveAspect(true);
    // The icon ends 180 below the top, so the text begins 30 under it and has 300 of height.
    shortage->_message = Message(&view->transform(), 190, 210);
    Button* ok = PrimaryButton("OK", &view->transform(), {460, 100}, {0, 90}, {0.5f, 0}, buttonKey);
    ok->onClick().AddPersistentListener(static_cast<ModalNotEnoughRuby*>(shortage), &ModalNotEnoughRuby::OnOK);
    shortage->_buttonText = ButtonLabel(ok);
    Button* close = CloseButton(&view->transform());
    close->onClick().AddPersistentListener(static_cast<ModalNotEnoughRuby*>(shortage), &ModalNotEnoughRuby::OnClose);
    view->object()->SetActive(false);
    return shortage;
}

}  // namespace

ModalNotEnoughRuby* BuildRubyShortageView(platform::Transform* host) {
    return BuildShortageView<ModalNotEnoughRuby>(host, "ModalNotEnoughRuby", RubyIcon(1), "BUTTON_GET_RUBIES");
}

ModalNotEnoughTicket* BuildTicketShortageView(platform::Transform* host) {
    return BuildShortageView<ModalNotEnoughTicket>(host, "ModalNotEnoughTicket", TicketIcon(1), "BUTTON_GET_TICKETS");
}

ModalReview* BuildReviewView(platform::Transform* host) {
    RectTransform* view = DialogView("ModalReview", host, {900, 760});
    auto* review = view->object()->AddComponent<ModalReview>();
    review->_caption = Caption(&view->transform());
    // The texts set here are keys, not wording to display.
    review->_caption->SetText("REVIEW_TITLE");
    review->_caption->object()->SetActive(true);
    review->_message = Message(&view->transform(), 400, 140);
    review->_message->SetText("REVIEW_MESSAGE");
    RectTransform* row = MakeRect("Stars", &view->transform(), {700, 130}, {0, 300}, {0.5f, 0});
    // Five stars of 128 with four gaps of 10 take 680 of the row's 700. With size control and
    // forced expansion off, they keep their size and the remaining 20 is split between the two
    // ends.
    auto* layout = row->object()->AddComponent<HorizontalLayoutGroup>();
    layout->SetSpacing(10);
    layout->SetChildAlignment(TextAnchor::MiddleCenter);
    layout->SetChildControlWidth(false);
    layout->SetChildControlHeight(false);
    layout->SetChildForceExpandWidth(false);
    layout->SetChildForceExpandHeight(false);
    // Both pictures are drawn once and shared by all five stars.
    auto outline = art::Star(120, kFrame, false), filled = art::Star(120, kGold, true);
    for (int i = 0; i < 5; ++i) {
        RectTransform* star = MakeRect("Star" + std::to_string(i + 1), &row->transform(), {128, 128});
        auto* toggle = star->object()->AddComponent<Toggle>();
        Image* face = MakeImage(star, kWhite);
        face->SetSprite(outline);
        toggle->SetTargetGraphic(face);
        // The filled star lies over the outline and shows only while the toggle is on; the outline
        // stays visible beneath.
        toggle->SetGraphic(Picture(MakeStretched("On", &star->transform()), filled));
        // Added from left to right, so index 0 is the first star; the order matters to code that
        // turns toggles into a rating.
        review->_stars.emplace_back(toggle);
    }
    // Submit is anchored to the left corner and cancel to the right one, so in this 900 wide view
    // they cover 35 to 365 and 535 to 865. A narrower view brings them closer together.
    Button* submit = PrimaryButton("Submit", &view->transform(), {330, 100}, {200, 90}, {0, 0}, "BUTTON_SUBMIT");
    submit->onClick().AddPersistentListener(review, &ModalReview::OnOK);
    Button* cancel = SecondaryButton("Cancel", &view->transform(), {330, 100}, {-200, 90}, {1, 0}, "BUTTON_LATER");
    cancel->onClick().AddPersistentListener(review, &ModalReview::OnClose);
    review->_submitText = ButtonLabel(submit);
    review->_cancelText = ButtonLabel(cancel);
    view->object()->SetActive(false);
    return review;
}

ModalConfirm* BuildConfirmView(platform::Transform* host) {
    RectTransform* view = DialogView("ModalConfirm", host, {880, 600});
    auto* confirm = view->object()->AddComponent<ModalConfirm>();
    confirm->_caption = Caption(&view->transform());
    confirm->_message = Message(&view->transform(), 170);
    Button* ok = PrimaryButton("OK", &view->transform(), {330, 100}, {200, 90}, {0, 0}, "BUTTON_YES");
    Button* cancel = SecondaryButton("Cancel", &view->transform(), {330, 100}, {-200, 90}, {1, 0}, "BUTTON_NO");
    ok->onClick().AddPersistentListener(confirm, &ModalConfirm::OnOK);
    // Return confirms; declining takes a press on the other button, which has its own handler.
    ok->SetDefault(true);
    cancel->onClick().AddPersistentListener(confirm, &ModalConfirm::OnCancel);
    confirm->_confirmText = ButtonLabel(ok);
    confirm->_cancelText = ButtonLabel(cancel);
    view->object()->SetActive(false);
    return confirm;
}

ModalAd* BuildAdView(platform::Transform* host) {
    RectTransform* view = DialogView("ModalAd", host, {920, 1240});
    auto* ad = view->object()->AddComponent<ModalAd>();
    // The insets leave 840 × 960, so the square picture fills the width with 60 free above and
    // below. The component also receives this area, apart from the picture itself.
    RectTransform* area = MakeStretched("Rect", &view->transform(), 40, 150, 40, 130);
    ad->_rect = area;
    RectTransform* pictureRect = MakeRect("Picture", &area->transform(), {840, 840});
    auto* picture = pictureRect->object()->AddComponent<RawImage>();
    // The picture is a button too: pressing it does the same as the open button below.
    auto* open = pictureRect->object()->AddComponent<Button>();
    open->SetTargetGraphic(picture);
    open->onClick().AddPersistentListener(ad, &ModalAd::OnOK);
    ad->_image = picture;
    Button* close = CloseButton(&view->transform());
    close->onClick().AddPersistentListener(ad, &ModalAd::OnClose);
    Button* ok = PrimaryButton("OK", &view->transform(), {360, 96}, {0, 84}, {0.5f, 0}, "BUTTON_OPEN");
    ok->onClick().AddPersistentListener(ad, &ModalAd::OnOK);
    // The component gets no reference to this label, unlike in the other dialogs, so its text is
    // localized here.
    LocalizeButton(ok);
    view->object()->SetActive(false);
    return ad;
}

MenuModalUI* BuildMenuModalHost(platform::Transform* parent) {
    RectTransform* host = MakeStretched("MenuModalUI", parent);
    MakeImage(host, {0, 0, 0, 0.62f});  // dims the menu and takes every press behind the dialogs
    // A dialog is visible only while both it and this host are active, so showing one means
    // switching on the two of them.
    host->object()->SetActive(false);
    auto* modal = host->object()->AddComponent<MenuModalUI>();
    platform::Transform* t = &host->transform();
    modal->messageView = BuildMenuMessageView(t);
    modal->_list = BuildListView(t);
    modal->_input = BuildInputView(t);
    modal->_prizeRuby = BuildPrizeView(t, false);
    modal->_notEnoughRuby = BuildRubyShortageView(t);
    modal->_notEnoughTicket = BuildTicketShortageView(t);
    modal->_review = BuildReviewView(t);
    modal->_confirm = BuildConfirmView(t);
    modal->_ad = BuildAdView(t);
    return modal;
}

}  // namespace player::app
