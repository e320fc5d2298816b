/*
 * Builds the story screen's object tree in code, binds its buttons and returns one GameUIView that
 * holds the parts. BuildGameUI makes the camera and the canvas, then calls the part builders,
 * which hang their objects under the canvas, fill in a component and hand it back. They run from
 * the text box to the dialogs, so that later parts lie over earlier ones. The view component comes
 * last, because it takes pointers to the finished parts, and only then can the backlog button,
 * which sits in the text box, be bound to it.
 */
#include "app/screens/StoryScreen.h"

#include "app/screens/GameUIBuilders.h"
#include "app/screens/MenuDialogs.h"
#include "app/screens/StyledBuilders.h"
#include "app/screens/TouchEffect.h"
#include "platform/core/Object.h"
#include "platform/core/Screen.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "text/I18N.h"

namespace player::app {

namespace {

// The pivot goes first so that the position is measured from it: with a pivot of {0, 0.5} at {0,
// 0} the left edge sits on the anchor and the rectangle grows to the right. This replaces the
// position MakeRect was given. The same rectangle is returned, so the call can wrap MakeRect.
RectTransform* WithPivot(RectTransform* rect, Vector2 pivot, Vector2 position) {
    rect->SetPivot(pivot);
    rect->SetAnchoredPosition(position);
    return rect;
}

// ---- The text box ------------------------------------------------------------------------------------------

// One face of the auto-advance button: its mark and label, dim when off, gold when on.
RectTransform* AutoFace(const std::string& name, platform::Transform* parent, GameTextUI* box, bool on) {
    // Both faces get the same place and size, so only one of them may be active at a time;
    // BuildTextBox hides the gold one.
    RectTransform* rect = MakeRect(name, parent, {190, 70}, {-200, 52}, {1, 1});
    auto* button = rect->object()->AddComponent<Button>();
    Color top = on ? Color{0.95f, 0.74f, 0.34f, 1} : Color{0.20f, 0.22f, 0.34f, 1};
    Color bottom = on ? Color{0.70f, 0.46f, 0.14f, 1} : Color{0.08f, 0.09f, 0.16f, 1};
    button->SetTargetGraphic(SlicedImage(rect, ButtonFace(top, bottom)));
    Color ink = on ? Color{0.12f, 0.08f, 0.02f, 1} : kDim;
    Picture(MakeRect("Icon", &rect->transform(), {40, 28}, {36, 0}, {0, 0.5f}), art::FastForward(40, 28, ink));
    Text* label = MakeText(MakeStretched("Text", &rect->transform(), 62, 0, 10, 0), "BUTTON_AUTO", 32, ink);
    label->SetFontStyle(platform::FontStyle::Bold);
    I18N::Register(label);
    // The two faces share one handler, so the press itself does not say which way to switch; the
    // box has to know its own state.
    button->onClick().AddPersistentListener(box, &GameTextUI::OnAutoBtn);
    return rect;
}

// Builds the box with everything in it and switches it off as the last step. The backlog button
// goes out through the reference instead of being bound here, because its handler belongs to the
// GameUIView, which does not exist yet. The other buttons are bound to the box itself.
GameTextUI* BuildTextBox(platform::Transform* parent, Button*& backlogButton) {
    RectTransform* rect = MakeRect("TextBox", parent, {1020, 370}, {0, 220}, {0.5f, 0});
    auto* box = rect->object()->AddComponent<GameTextUI>();
    // The panels take no presses: a tap on the box is a tap on the story.
    box->_textBg = SlicedImage(MakeStretched("TextBg", &rect->transform()), art::Panel(96, 96, 36, kPanelTop, kPanelBottom, kFrame, 3),
                               kWhite, false);
    RectTransform* inputBg = MakeStretched("TextInputBg", &rect->transform());
    box->_textInputBg = SlicedImage(inputBg, art::Panel(96, 96, 36, {0.16f, 0.17f, 0.22f, 1}, {0.08f, 0.08f, 0.12f, 1}, kGold, 3),
                                    kWhite, false);

    auto line = [&](const char* name) {
        Text* t = MakeText(MakeStretched(name, &rect->transform(), 60, 60, 60, 66), "", 42, kInk, TextAnchor::UpperLeft);
        t->SetLineSpacing(1.12f);
        // A dark edge that shows as the box fades (none at full opacity), as the name's light one does.
        t->SetOutline({0.03f, 0.03f, 0.07f, 0}, 3);
        return t;
    };
    // Both lines fill the same rectangle, so the second one starts off to keep them from printing
    // over each other.
    box->_text = line("Text");
    box->_textJp = line("TextJp");
    box->_textJp->object()->SetActive(false);

    // The name plate: sized to the name, never narrower than it starts nor wider than its box.
    RectTransform* speakerBox = MakeRect("SpeakerBox", &rect->transform(), {680, 92}, {40 + 340, 8}, {0, 1});
    // The plate is pinned by its left edge, so a longer name widens it to the right and the start
    // of the name stays put.
    RectTransform* plate = WithPivot(MakeRect("SpeakerBg", &speakerBox->transform(), {300, 92}, {}, {0, 0.5f}), {0, 0.5f}, {0, 0});
    box->_speakerBg = SlicedImage(plate, art::Panel(96, 92, 30, {0.98f, 0.86f, 0.58f, 1}, {0.78f, 0.56f, 0.26f, 1},
                                                    {1, 0.97f, 0.86f, 1}, 2),
                                  kWhite, false);
    // The row reports the name's preferred width plus its padding, and the fitter below gives the
    // plate that width: a name 320 wide makes a plate of 320 + 40 + 40 = 400. The height is not
    // fitted and stays 92. Without the fitter the plate would keep its 300.
    auto* row = plate->object()->AddComponent<HorizontalLayoutGroup>();
    row->SetPadding({40, 40, 6, 6});
    row->SetChildAlignment(TextAnchor::MiddleCenter);
    row->SetChildControlWidth(true);
    row->SetChildControlHeight(true);
    row->SetChildForceExpandWidth(true);
    row->SetChildForceExpandHeight(true);
    plate->object()->AddComponent<ContentSizeFitter>()->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    Text* speaker = MakeText(MakeStretched("Speaker", &plate->transform()), "", 44, {0.16f, 0.09f, 0.03f, 1});
    speaker->SetFontStyle(platform::FontStyle::Bold);
    speaker->SetHorizontalOverflow(platform::HorizontalWrapMode::Overflow);
    speaker->SetResizeTextMinSize(24);
    speaker->SetResizeTextMaxSize(44);
    // A light edge that shows as the plate fades with the text box (none at full opacity).
    speaker->SetOutline({1, 0.95f, 0.82f, 0}, 3);
    box->_speaker = speaker;
    box->_speakerBox = speakerBox;
    speakerBox->object()->SetActive(false);

    RectTransform* ready = MakeRect("ReadyIcon", &rect->transform(), {46, 32}, {-66, 54}, {1, 0});
    Picture(ready, art::DownMarker(46, 32, kGold));
    box->_readyIcon = ready;
    ready->object()->SetActive(false);

    box->_autoOffBtn = AutoFace("AutoOffBtn", &rect->transform(), box, false);
    box->_autoOnBtn = AutoFace("AutoOnBtn", &rect->transform(), box, true);
    box->_autoOnBtn->object()->SetActive(false);

    // The three buttons above the box's right corner are placed by their centres: this one covers
    // -93 to -15 from the right edge, the auto button -295 to -105 and the backlog button -413 to
    // -315. A wider button needs its neighbours moved, as no layout group spaces them.
    Button* close = IconButton("CloseBtn", &rect->transform(), {78, 70}, {-54, 52}, {1, 1}, art::Cross(30, 5, kInk), {30, 30});
    close->onClick().AddPersistentListener(box, &GameTextUI::OnCloseBtn);
    backlogButton = IconButton("BacklogBtn", &rect->transform(), {98, 70}, {-364, 52}, {1, 1},
                               art::Backlog(48, 38, 4.5f, kInk), {48, 38});

    // Text entry: a field in the box with a send button.
    RectTransform* fieldRect = MakeStretched("TextInput", &inputBg->transform(), 60, 150, 60, 70);
    // The foot inset of 150 keeps the field clear of the send button, which is centred 74 above
    // the foot and 84 high, and so reaches up to 116.
    SlicedImage(fieldRect, art::Panel(48, 48, 14, {0.96f, 0.96f, 0.98f, 1}, {0.88f, 0.88f, 0.92f, 1}));
    auto* field = fieldRect->object()->AddComponent<InputField>();
    Text* typed = MakeText(MakeStretched("Text", &fieldRect->transform(), 24, 10, 24, 10), "", 40, {0.08f, 0.08f, 0.12f, 1},
                           TextAnchor::MiddleLeft);
    Text* placeholder = MakeText(MakeStretched("Placeholder", &fieldRect->transform(), 24, 10, 24, 10), "", 40,
                                 {0.45f, 0.45f, 0.52f, 1}, TextAnchor::MiddleLeft);
    field->SetTextComponent(typed);
    field->SetPlaceholder(placeholder);
    box->_textInput = field;
    box->_textInputPlaceholder = placeholder;
    Button* submit = PrimaryButton("SubmitBtn", &inputBg->transform(), {260, 84}, {-170, 74}, {1, 0}, "BUTTON_SEND");
    submit->onClick().AddPersistentListener(box, &GameTextUI::OnSubmitBtn);
    // The label is found by the name of its child, so this line depends on PrimaryButton calling
    // it "Text".
    box->_submitLabel = submit->object()->Find("Text")->GetComponent<Text>();
    inputBg->object()->SetActive(false);

    rect->object()->SetActive(false);
    return box;
}

// ---- The choice panel --------------------------------------------------------------------------------------

QuestionUI* BuildQuestions(platform::Transform* parent) {
    QuestionUI* questions = BuildChoicePanel(parent);
    // Drawn faces for the two templates, in their colours.
    auto face = [](QuestionChoiceUI* choice, Color top, Color bottom, Color border) {
        if (!choice) return;
        Image* image = choice->GetComponent<Image>();
        image->SetSprite(art::Panel(96, 96, 30, top, bottom, border, 3));
        image->SetType(Image::Type::Sliced);
        // The image's colour multiplies the sprite, so white shows the painted gradient unchanged.
        image->SetColor(kWhite);
    };
    face(questions->choiceTemplate.get(), {0.16f, 0.19f, 0.36f, 0.96f}, {0.07f, 0.08f, 0.18f, 0.96f}, {0.72f, 0.78f, 1, 0.9f});
    face(questions->premiumChoiceTemplate.get(), {0.62f, 0.40f, 0.12f, 0.97f}, {0.34f, 0.19f, 0.04f, 0.97f}, kGold);
    return questions;
}

// ---- The backlog -------------------------------------------------------------------------------------------

BacklogUI* BuildBacklog(platform::Transform* parent) {
    // The scroll rect and the list below are given the same content rectangle, and the same
    // scrollbar goes to the scroll rect and to the BacklogUI, so replacing either object means
    // changing both places.
    RectTransform* rect = MakeStretched("BacklogUI", parent);
    MakeImage(rect, {0.02f, 0.03f, 0.07f, 0.94f});  // covers the story and takes every press
    auto* backlog = rect->object()->AddComponent<BacklogUI>();
    RectTransform* frame = MakeStretched("Frame", &rect->transform(), 40, 120, 40, 120);
    SlicedImage(frame, DialogFrame(), kWhite, false);
    Text* title = MakeText(MakeRect("Title", &frame->transform(), {700, 90}, {0, -70}, {0.5f, 1}), "BACKLOG_TITLE", 48, kGold);
    title->SetFontStyle(platform::FontStyle::Bold);
    I18N::Register(title);

    RectTransform* view = MakeStretched("ScrollView", &frame->transform(), 56, 50, 76, 140);
    MakeImage(view, {1, 1, 1, 0.03f});  // something to drag and scroll on
    view->object()->AddComponent<RectMask2D>();
    auto* scroll = view->object()->AddComponent<ScrollRect>();
    scroll->SetHorizontal(false);
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    scroll->SetScrollSensitivity(60);
    RectTransform* content = MakeRect("Content", &view->transform(), {0, 0});
    scroll->SetContent(content);

    auto* list = view->object()->AddComponent<DynamicVScrollText>();
    list->SetViewport(view);
    list->SetContent(content);
    list->SetPadding(24, 24);  // the first line clear of the panel's top edge, the last of its foot
    RectTransform* item = MakeRect("Item", &view->transform(), {0, 56}, {}, {0, 1});
    // Anchored across its parent's top with a width of 0, the item is exactly as wide as the
    // parent; the pivot on its top edge makes its position that of the line's top.
    item->SetAnchors({0, 1}, {1, 1});
    item->SetPivot({0.5f, 1});
    // Lines are cut to two thirds of the width in this size's "T"s and then shown at the largest size that
    // lets each of them fit the width: up to one and a half times this one, so they reach across the panel.
    Text* line = MakeText(MakeStretched("Text", &item->transform(), 8, 0, 8, 0), "", 28, kInk, TextAnchor::MiddleLeft);
    line->SetHorizontalOverflow(platform::HorizontalWrapMode::Overflow);
    line->SetResizeTextMinSize(20);
    line->SetResizeTextMaxSize(42);
    item->object()->AddComponent<DynamicScrollTextItem>()->_text = line;
    list->SetItemTemplate(item);

    RectTransform* barRect = WithPivot(MakeRect("Scrollbar", &frame->transform(), {14, 0}, {}, {1, 0.5f}), {1, 0.5f}, {-36, -45});
    // The anchors and offsets settle the bar's place and overrule the size and position given
    // above: 50 to 36 from the right edge, so 14 wide and 26 clear of the scroll view, and from 50
    // above the foot to 140 below the top. The last two repeat the view's insets and have to
    // follow them.
    barRect->SetAnchors({1, 0}, {1, 1});
    barRect->SetOffsetMin({-50, 50});
    barRect->SetOffsetMax({-36, -140});
    MakeImage(barRect, {1, 1, 1, 0.08f});
    auto* bar = barRect->object()->AddComponent<Scrollbar>();
    RectTransform* handle = MakeStretched("Handle", &barRect->transform());
    bar->SetTargetGraphic(SlicedImage(handle, art::Panel(14, 40, 7, kGold, {0.80f, 0.62f, 0.30f, 1})));
    bar->SetHandleRect(handle);
    bar->SetDirection(Scrollbar::Direction::BottomToTop);
    scroll->SetVerticalScrollbar(bar);
    backlog->_scrollView = list;
    backlog->_scrollbar = bar;

    Button* close = IconButton("Close", &frame->transform(), {84, 84}, {-70, -70}, {1, 1}, art::Cross(34, 6, kInk), {34, 34});
    close->onClick().AddPersistentListener(backlog, &BacklogUI::OnClose);
    rect->object()->SetActive(false);
    return backlog;
}

// ---- The dialogs -------------------------------------------------------------------------------------------

// An end dialog: its message and a column of buttons, the frame as tall as the buttons that are shown.
RectTransform* EndDialogView(const std::string& name, platform::Transform* host, const std::string& key, Text*& message) {
    // The 400 is only a starting height: the fitter replaces it with the sum of paddings, message
    // and shown buttons. With three buttons that is 70 + 110 + 3 × (24 + 104) + 80 = 644, and each
    // one more or less changes it by 128. The layout controls widths only, so the children keep
    // their own heights; the width left to them is 880 - 180 = 700. The message goes out through
    // the reference for the caller's component to hold.
    RectTransform* view = DialogView(name, host, {880, 400});
    auto* layout = view->object()->AddComponent<VerticalLayoutGroup>();
    layout->SetPadding({90, 90, 70, 80});
    layout->SetSpacing(24);
    layout->SetChildAlignment(TextAnchor::UpperCenter);
    layout->SetChildControlWidth(true);
    layout->SetChildControlHeight(false);
    layout->SetChildForceExpandWidth(true);
    layout->SetChildForceExpandHeight(false);
    view->object()->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    message = MakeText(MakeRect("Message", &view->transform(), {700, 110}), key, 48, kGold);
    message->SetFontStyle(platform::FontStyle::Bold);
    return view;
}

ModalChapterEnd* BuildChapterEnd(platform::Transform* host) {
    Text* message = nullptr;
    RectTransform* view = EndDialogView("ModalChapterEnd", host, "CHAPTER_END_MESSAGE", message);
    auto* end = view->object()->AddComponent<ModalChapterEnd>();
    end->_message = message;
    platform::Transform* column = &view->transform();
    // The order of the calls is the order in the column, as the layout places the children one
    // after another. The position handed to the button builders is left empty for the same reason.
    auto add = [&](const std::string& name, const std::string& key, bool primary, void (ModalChapterEnd::*handler)()) {
        Button* b = primary ? PrimaryButton(name, column, {700, 104}, {}, {0.5f, 1}, key)
                            : SecondaryButton(name, column, {700, 104}, {}, {0.5f, 1}, key);
        b->onClick().AddPersistentListener(end, handler);
        return b;
    };
    // Both restart buttons run OnRestart, so the handler cannot tell from the press alone which of
    // them was used.
    end->_restartFree = add("RestartFree", "BUTTON_RESTART_FREE", false, &ModalChapterEnd::OnRestart);
    end->_restartTicket = add("RestartTicket", "BUTTON_RESTART_TICKET", false, &ModalChapterEnd::OnRestart);
    end->_continue = add("Continue", "BUTTON_CONTINUE", true, &ModalChapterEnd::OnContinue);
    end->_dramaList = add("DramaList", "BUTTON_DRAMA_LIST", false, &ModalChapterEnd::OnDramaList);
    view->object()->SetActive(false);
    return end;
}

ModalGameEnd* BuildGameEnd(platform::Transform* host) {
    Text* message = nullptr;
    RectTransform* view = EndDialogView("ModalGameEnd", host, "GAME_END_MESSAGE", message);
    auto* end = view->object()->AddComponent<ModalGameEnd>();
    end->_message = message;
    platform::Transform* column = &view->transform();
    // The chapter dialog's helper is written again here because the handler points to a member of
    // a different class.
    auto add = [&](const std::string& name, const std::string& key, bool primary, void (ModalGameEnd::*handler)()) {
        Button* b = primary ? PrimaryButton(name, column, {700, 104}, {}, {0.5f, 1}, key)
                            : SecondaryButton(name, column, {700, 104}, {}, {0.5f, 1}, key);
        b->onClick().AddPersistentListener(end, handler);
        return b;
    };
    end->_restartChapter = add("RestartChapter", "BUTTON_RESTART_CHAPTER", true, &ModalGameEnd::OnRestartChapter);
    end->_restartEpisode = add("RestartEpisode", "BUTTON_RESTART_EPISODE", false, &ModalGameEnd::OnRestartEpisode);
    end->_selectSeason = add("SelectSeason", "BUTTON_SELECT_SEASON", false, &ModalGameEnd::OnSelectSeason);
    end->_dramaList = add("DramaList", "BUTTON_DRAMA_LIST", false, &ModalGameEnd::OnDramaList);
    view->object()->SetActive(false);
    return end;
}

// The host is one dark sheet with every dialog under it. A dialog is visible only while both it
// and the host are active, so showing one means switching on the two.
GameModalUI* BuildGameModals(platform::Transform* parent) {
    RectTransform* host = MakeStretched("GameModalUI", parent);
    MakeImage(host, {0, 0, 0, 0.62f});  // dims the story and takes every press behind the dialogs
    auto* modal = host->object()->AddComponent<GameModalUI>();
    ModalMessage* message = BuildMessageView(&host->transform());
    if (Image* frame = message->GetComponent<Image>()) {
        frame->SetSprite(DialogFrame());
        frame->SetType(Image::Type::Sliced);
        frame->SetColor(kWhite);
    }
    modal->messageView = message;
    // Hidden until a message is shown: otherwise it stands behind the first dialog for that dialog's first frame.
    message->object()->SetActive(false);
    modal->_confirm = BuildConfirmView(&host->transform());
    modal->_banner = BuildAdView(&host->transform());
    modal->_chapterEnd = BuildChapterEnd(&host->transform());
    modal->_gameEnd = BuildGameEnd(&host->transform());
    host->object()->SetActive(false);
    return modal;
}

}  // namespace

GameUIView* BuildGameUI() {
    platform::Object* root = platform::Object::Create("GameUIView");

    // Over the scene camera: it clears nothing and sees only the screen's layer.
    platform::Object* cameraObject = platform::Object::Create("UICamera", root);
    cameraObject->transform().SetLocalPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<platform::Camera>();
    camera->SetOrthographicSize(5);
    camera->SetDepth(10);
    camera->SetCullingMask(1 << kUiRenderLayer);
    // Only the depth is cleared: the scene's picture stays as the backdrop, while depth left by
    // the scene cannot hide the interface.
    camera->SetClearFlags(platform::CameraClearFlags::Depth);

    platform::Object* canvasObject = platform::Object::Create("Canvas", root);
    // Has to come before AddTouchEffect, which copies this layer to the burst template; sparks on
    // another layer would be left out by the camera's mask.
    canvasObject->SetLayer(kUiRenderLayer);
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::WorldSpace);
    canvas->SetWorldCamera(camera);
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(kReferenceResolution);
    scaler->SetMatchWidthOrHeight(0);
    AddTouchEffect(canvasObject);  // a press on the story plays a spark burst

    Button* backlogButton = nullptr;
    GameTextUI* textBox = BuildTextBox(&canvasObject->transform(), backlogButton);
    QuestionUI* questions = BuildQuestions(&canvasObject->transform());
    BacklogUI* backlog = BuildBacklog(&canvasObject->transform());
    GameModalUI* modal = BuildGameModals(&canvasObject->transform());

    auto* view = root->AddComponent<GameUIView>();
    view->_camera = camera;
    view->_canvas = canvas;
    view->_textBox = textBox;
    view->_questions = questions;
    view->_backlog = backlog;
    view->_modal = modal;
    backlogButton->onClick().AddPersistentListener(view, &GameUIView::OnBacklogBtn);
    // A world-space canvas does not follow the window by itself, so it is fitted here to the
    // present size, after the view has been given its camera and canvas.
    view->FitCanvasToTarget(platform::Screen::width(), platform::Screen::height());
    return view;
}

// The keys that the builders above put on their labels each have a row, so a new label needs one
// too. Two keys may share a text, as the restart buttons of the two end dialogs do.
std::map<std::string, std::optional<std::string>> StoryScreenTexts() {
    return {
        {"BUTTON_OK", "OK"},
        {"BUTTON_YES", "Yes"},
        {"BUTTON_NO", "No"},
        {"BUTTON_OPEN", "Open"},
        {"BUTTON_SEND", "Send"},
        {"BUTTON_AUTO", "AUTO"},
        {"BACKLOG_TITLE", "Story so far"},
        {"CHAPTER_END_MESSAGE", "End of the chapter"},
        {"GAME_END_MESSAGE", "The End"},
        {"BUTTON_RESTART_FREE", "Play the chapter again"},
        {"BUTTON_RESTART_TICKET", "Play again with a ticket"},
        {"BUTTON_CONTINUE", "Continue"},
        {"BUTTON_DRAMA_LIST", "Back to the stories"},
        {"BUTTON_RESTART_CHAPTER", "Play the chapter again"},
        {"BUTTON_RESTART_EPISODE", "Play the episode again"},
        {"BUTTON_SELECT_SEASON", "Choose a season"},
    };
}

}  // namespace player::app
