#include "app/OnScreen.h"

#include "app/screens/JackpotScreen.h"

#include "platform/core/Object.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/web/WebTransport.h"
#include "ui/dialogs/GameModalUI.h"
#include "ui/dialogs/MenuModalUI.h"
#include "ui/dialogs/ModalAd.h"
#include "ui/dialogs/ModalChapterEnd.h"
#include "ui/dialogs/ModalGameEnd.h"
#include "ui/dialogs/ModalInput.h"
#include "ui/dialogs/ModalList.h"
#include "ui/dialogs/ModalMessage.h"
#include "ui/dialogs/ModalPrize.h"
#include "ui/dialogs/ModalReview.h"
#include "ui/loading/LoadingUI.h"
#include "ui/menu/MainMenuUI.h"
#include "ui/menu/MenuUI.h"
#include "ui/shop/ShopUI.h"
#include "ui/story/GameTextUI.h"
#include "ui/story/GameUIView.h"
#include "ui/story/QuestionUI.h"

namespace player::app {

namespace {

bool Showing(const platform::Component* c) { return c && c->object() && c->object()->activeInHierarchy(); }

// The centre of a control of a screen-space canvas, in pixels from the lower-left corner.
platform::Vector2 Centre(const platform::Component* c) {
    auto* rect = c->GetComponent<platform::ui::RectTransform>();
    auto k = rect->GetWorldCorners();
    return {(k[0].x + k[2].x) * 0.5f, (k[0].y + k[2].y) * 0.5f};
}

// A dialog's button is the parent of its label.
std::optional<platform::Vector2> ButtonOf(const platform::ui::Text* label) {
    if (!Showing(label)) return std::nullopt;
    platform::Transform* parent = label->object()->transform().parent();
    auto* button = parent ? parent->object()->GetComponent<platform::ui::RectTransform>() : nullptr;
    if (!button) return Centre(label);
    return Centre(button);
}

// The newest dialogs first: the menu's over the story's, the loading views' over both.
std::vector<ModalUI*> Hosts() {
    std::vector<ModalUI*> hosts;
    if (LoadingUI* loading = LoadingUI::current(); loading && loading->_modal) hosts.push_back(loading->_modal.get());
    if (MenuUI* menu = MenuUI::instance(); menu && menu->_modal) hosts.push_back(menu->_modal.get());
    if (GameUIView* view = GameUIView::instance(); view && view->_modal) hosts.push_back(view->_modal.get());
    return hosts;
}

// The OK of the message dialog in front, or of the menu's prize dialogs (a bonus, an announcement).
std::optional<InputScript::Target> DialogOk() {
    for (ModalUI* host : Hosts()) {
        if (!host->HasModal() || !Showing(host)) continue;
        std::vector<std::pair<bool, const platform::ui::Text*>> oks;
        if (ModalMessage* m = host->messageView.get()) oks.push_back({m->shown() && Showing(m), m->_buttonText.get()});
        if (auto* menu = dynamic_cast<MenuModalUI*>(host))
            if (ModalPrize* p = menu->_prizeRuby.get()) oks.push_back({p->shown() && Showing(p), p->_buttonText.get()});
        if (auto* loading = dynamic_cast<LoadingModalUI*>(host))
            if (ModalPrize* p = loading->_announcement.get())
                oks.push_back({p->shown() && Showing(p), p->_buttonText.get()});
        for (auto [shown, label] : oks)
            if (shown)
                if (auto at = ButtonOf(label)) return InputScript::Target{*at, nullptr};
    }
    return std::nullopt;
}

std::optional<InputScript::Target> NameInput(const std::string& name) {
    MenuUI* menu = MenuUI::instance();
    ModalInput* input = menu && menu->_modal ? menu->_modal->_input.get() : nullptr;
    if (!input || !input->shown() || !Showing(input) || !input->_inputField) return std::nullopt;
    auto at = ButtonOf(input->_buttonText.get());
    if (!at) return std::nullopt;
    platform::Ref<ModalInput> held(input);
    return InputScript::Target{*at, [held, name] {
                                   if (held && held->_inputField) held->_inputField->SetText(name);
                               }};
}

std::optional<InputScript::Target> ListEntry(const std::string& entry) {
    std::vector<ModalList*> lists;
    if (LoadingUI* loading = LoadingUI::current(); loading && loading->_modal) lists.push_back(loading->_modal->_list.get());
    if (MenuUI* menu = MenuUI::instance(); menu && menu->_modal) lists.push_back(menu->_modal->_list.get());
    for (ModalList* list : lists) {
        if (!list || !list->shown() || !Showing(list) || !list->_dropDown) continue;
        const auto& options = list->_dropDown->options();
        for (size_t i = 0; i < options.size(); ++i) {
            if (options[i].text != entry) continue;
            auto at = ButtonOf(list->_buttonText.get());
            if (!at) return std::nullopt;
            platform::Ref<ModalList> held(list);
            int index = static_cast<int>(i);
            return InputScript::Target{*at, [held, index] {
                                           if (held && held->_dropDown) held->_dropDown->SetValue(index);
                                       }};
        }
    }
    return std::nullopt;
}

std::optional<platform::Vector2> ChoiceCentre(int n) {
    GameUIView* view = GameUIView::instance();
    QuestionUI* questions = view ? view->_questions.get() : nullptr;
    platform::Camera* camera = view ? view->_camera.get() : nullptr;
    if (!questions || !camera || !questions->shown() || n < 1) return std::nullopt;
    std::vector<QuestionChoiceUI*> choices = questions->choices();
    if (static_cast<size_t>(n) > choices.size()) return std::nullopt;
    if (platform::ui::Canvas* canvas = view->_canvas.get()) canvas->UpdateLayout();
    auto corners = choices[static_cast<size_t>(n - 1)]->GetComponent<platform::ui::RectTransform>()->GetWorldCorners();
    platform::Vector3 screen = camera->WorldToScreenPoint((corners[0] + corners[2]) * 0.5f);
    return platform::Vector2{screen.x, screen.y};
}

constexpr int64_t kLineStillFrames = 6;

// The line last tapped past: its marker may stay up a moment after the tap, and that is not a new line.
std::string& LineTapped() {
    static std::string text;
    return text;
}

// A new line shown whole, its marker up, and nothing over the story: a tap above the text box goes on.
std::optional<InputScript::Target> LineWaiting() {
    GameUIView* view = GameUIView::instance();
    GameTextUI* box = view ? view->_textBox.get() : nullptr;
    if (!Showing(box) || box->IsTyping() || !Showing(box->_readyIcon.get())) return std::nullopt;
    for (ModalUI* host : Hosts())
        if (host->HasModal()) return std::nullopt;
    if (LoadingUI::screenShown()) return std::nullopt;
    platform::ui::Text* shown = box->activeText();
    std::string text = shown ? shown->text() : std::string();
    if (text == LineTapped()) return std::nullopt;
    // The line must have stood still for a while: typing may be driven by the story's own timeline.
    static std::string seen;
    static int64_t seenSince = 0;
    int64_t frame = platform::Time::frameCount();
    if (text != seen) {
        seen = text;
        seenSince = frame;
    }
    if (frame - seenSince < kLineStillFrames) return std::nullopt;
    platform::Vector2 at{static_cast<float>(platform::Screen::width()) * 0.5f,
                         static_cast<float>(platform::Screen::height()) * 0.64f};
    return InputScript::Target{at, [text] { LineTapped() = text; }};
}

// The rating prompt's Rate, with that many stars lit first, or its Later (0 stars).
std::optional<InputScript::Target> ReviewAnswer(int stars) {
    MenuUI* menu = MenuUI::instance();
    ModalReview* review = menu && menu->_modal ? menu->_modal->_review.get() : nullptr;
    if (!review || !review->shown() || !Showing(review)) return std::nullopt;
    auto at = ButtonOf(stars > 0 ? review->_submitText.get() : review->_cancelText.get());
    if (!at) return std::nullopt;
    platform::Ref<ModalReview> held(review);
    return InputScript::Target{*at, [held, stars] {
                                   if (held && stars > 0) held->OnStar(stars - 1);
                               }};
}

// The menu button over the story, while the menu is closed and nothing is in front of the story.
std::optional<InputScript::Target> MenuButton() {
    MenuUI* menu = MenuUI::instance();
    platform::Object* buttons = menu ? menu->_buttons.get() : nullptr;
    if (!buttons || !buttons->activeInHierarchy() || buttons->children().empty() || menu->IsMenuOpen())
        return std::nullopt;
    for (ModalUI* host : Hosts())
        if (host->HasModal()) return std::nullopt;
    if (LoadingUI::screenShown() || LoadingUI::busy()) return std::nullopt;
    platform::Object* button = buttons->children().front();
    auto* rect = button->GetComponent<platform::ui::RectTransform>();
    if (!rect || !button->activeInHierarchy()) return std::nullopt;
    return InputScript::Target{Centre(rect), nullptr};
}

// The main menu's minigame button, while the main menu shows it and no dialog is over it.
std::optional<InputScript::Target> MinigameButton() {
    MenuUI* menu = MenuUI::instance();
    MainMenuUI* main = menu ? menu->_mainMenu.get() : nullptr;
    platform::ui::RectTransform* content = main ? main->_content.get() : nullptr;
    if (!content || !Showing(main) || (menu->_modal && menu->_modal->HasModal())) return std::nullopt;
    const std::string name = "Btn" + MainMenuUI::ButtonName(MainMenuUI::ButtonID::Minigame);
    for (platform::Object* child : content->object()->children()) {
        auto* rect = child->GetComponent<platform::ui::RectTransform>();
        if (child->name() == name && rect && child->activeInHierarchy())
            return InputScript::Target{Centre(rect), nullptr};
    }
    return std::nullopt;
}

// The slot machine shown, with no animation of its own running and no dialog over it.
Jackpot* IdleMachine() {
    Jackpot* jackpot = BuiltJackpot();
    if (!Showing(jackpot) || !jackpot->_camera || jackpot->timeline().GetRemainingTime() > 0) return nullptr;
    for (ModalUI* host : Hosts())
        if (host->HasModal()) return nullptr;
    if (LoadingUI::busy()) return nullptr;
    return jackpot;
}

// Where a control of the machine's canvas is on the screen.
platform::Vector2 OnMachine(Jackpot* jackpot, const platform::Transform* control) {
    auto* rect = control->object()->GetComponent<platform::ui::RectTransform>();
    auto k = rect->GetWorldCorners();
    platform::Vector3 at = jackpot->_camera->WorldToScreenPoint((k[0] + k[2]) * 0.5f);
    return {at.x, at.y};
}

// The machine's body, when a tap moves the round on: a spin to start, a reel to stop, the outcome to end.
std::optional<InputScript::Target> MachineTap() {
    Jackpot* jackpot = IdleMachine();
    if (!jackpot || jackpot->_slotRects.empty() || !jackpot->_slotRects.front()) return std::nullopt;
    JackpotPhase phase = jackpot->phase();
    bool takes = phase == JackpotPhase::StopReel1 || phase == JackpotPhase::StopReel2 ||
                 phase == JackpotPhase::StopReel3 || phase == JackpotPhase::ShowingResult ||
                 (phase == JackpotPhase::Idle && jackpot->available());
    if (!takes) return std::nullopt;
    // The reels sit on the machine's body.
    const platform::Transform* body = jackpot->_slotRects.front()->transform().parent();
    if (!body) return std::nullopt;
    InputScript::Target target{OnMachine(jackpot, body), nullptr};
    target.more = phase != JackpotPhase::ShowingResult;
    return target;
}

std::optional<InputScript::Target> MinigameExit() {
    Jackpot* jackpot = IdleMachine();
    platform::Transform* exit = jackpot ? jackpot->_exitBtn.get() : nullptr;
    if (!exit || !exit->object()->activeInHierarchy()) return std::nullopt;
    return InputScript::Target{OnMachine(jackpot, exit), nullptr};
}

// The n-th offer row of the shop's tab shown, while nothing is over the shop; with the main menu shown
// instead, its shop button (the step goes on once the shop is open).
std::optional<InputScript::Target> ShopOffer(int n) {
    MenuUI* menu = MenuUI::instance();
    if (!menu || (menu->_modal && menu->_modal->HasModal()) || LoadingUI::busy() || n < 1) return std::nullopt;
    ShopUI* shop = menu->_shop.get();
    if (Showing(shop)) {
        std::vector<ShopItemUI*> rows;
        for (ShopItemUI* row : shop->rows())
            if (Showing(row)) rows.push_back(row);
        if (static_cast<size_t>(n) > rows.size()) return std::nullopt;
        return InputScript::Target{Centre(rows[static_cast<size_t>(n - 1)]), nullptr};
    }
    MainMenuUI* main = menu->_mainMenu.get();
    platform::ui::RectTransform* content = main ? main->_content.get() : nullptr;
    if (!content || !Showing(main)) return std::nullopt;
    const std::string name = "Btn" + MainMenuUI::ButtonName(MainMenuUI::ButtonID::Shop);
    for (platform::Object* child : content->object()->children()) {
        auto* rect = child->GetComponent<platform::ui::RectTransform>();
        if (child->name() == name && rect && child->activeInHierarchy()) {
            InputScript::Target target{Centre(rect), nullptr};
            target.more = true;
            return target;
        }
    }
    return std::nullopt;
}

// The close button of the house advert in front: the menu's (on the screen's canvas), or the story
// screen's (on its camera's).
std::optional<InputScript::Target> AdvertClose() {
    if (LoadingUI::busy()) return std::nullopt;
    auto closeOf = [](ModalAd* ad) -> platform::ui::RectTransform* {
        if (!ad || !ad->shown() || !Showing(ad)) return nullptr;
        platform::Transform* close = ad->transform().Find("CloseBtn");
        if (!close || !close->object()->activeInHierarchy()) return nullptr;
        return close->object()->GetComponent<platform::ui::RectTransform>();
    };
    if (MenuUI* menu = MenuUI::instance(); menu && menu->_modal)
        if (auto* close = closeOf(menu->_modal->_ad.get())) return InputScript::Target{Centre(close), nullptr};
    GameUIView* view = GameUIView::instance();
    platform::Camera* camera = view ? view->_camera.get() : nullptr;
    if (view && view->_modal && camera)
        if (auto* close = closeOf(view->_modal->_banner.get())) {
            auto k = close->GetWorldCorners();
            platform::Vector3 at = camera->WorldToScreenPoint((k[0] + k[2]) * 0.5f);
            return InputScript::Target{{at.x, at.y}, nullptr};
        }
    return std::nullopt;
}

}  // namespace

InputScript::Screen PlayerScreen() {
    InputScript::Screen screen;
    screen.choice = ChoiceCentre;
    screen.dialogOk = DialogOk;
    screen.nameInput = NameInput;
    screen.listEntry = ListEntry;
    screen.lineWaiting = LineWaiting;
    screen.endShown = EndDialogShown;
    screen.reviewAnswer = ReviewAnswer;
    screen.menuButton = MenuButton;
    screen.minigameButton = MinigameButton;
    screen.machineTap = MachineTap;
    screen.minigameExit = MinigameExit;
    screen.shopOffer = ShopOffer;
    screen.advertClose = AdvertClose;
    screen.openTransfers = [] { return platform::WebTransport::Current()->activeCount(); };
    return screen;
}

bool EndDialogShown() {
    GameUIView* view = GameUIView::instance();
    GameModalUI* modal = view ? view->_modal.get() : nullptr;
    if (!modal) return false;
    return (modal->_chapterEnd && modal->_chapterEnd->shown()) || (modal->_gameEnd && modal->_gameEnd->shown());
}

std::optional<std::string> OpenStartupDialog() {
    LoadingUI* loading = LoadingUI::current();
    LoadingModalUI* modal = loading ? loading->_modal.get() : nullptr;
    if (!modal || !modal->HasModal()) return std::nullopt;
    ModalMessage* message = modal->messageView.get();
    if (!message || !message->shown() || !message->_message) return std::nullopt;
    return message->_message->text();
}

}  // namespace player::app
