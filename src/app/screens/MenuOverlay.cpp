/*
 * Builds the menu overlay as a tree of objects in code. BuildMenuOverlay makes the canvas with its
 * MenuUI and passes that menu to the builders of the single screens. Each builder makes a frame
 * that starts switched off, adds the view component to it, fills the view's fields with the parts
 * it needs later, wires buttons to the menu or the view, and returns the view for the menu to
 * keep. Siblings are made from back to front, so the order of the calls decides what covers what.
 * Labels are mostly given as text keys, whose English wording comes from MenuTexts.
 */
#include "app/screens/MenuOverlay.h"

#include "app/screens/MenuDialogs.h"
#include "app/screens/StyledBuilders.h"
#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/ScrollRect.h"
#include "text/I18N.h"
#include "ui/dialogs/ModalChapterEnd.h"

namespace player::app {

namespace {

constexpr int kMenuSortingOrder = 20;

// The four numbers are insets from the parent's edges, in the order left, bottom, right, top. The
// shop's 24, 40, 24, 170 leave a frame 1032 wide on a parent 1080 wide, starting 20 below the
// currency header, which is 150 high.
RectTransform* Frame(const std::string& name, platform::Transform* parent, float left, float bottom, float right, float top) {
    RectTransform* frame = MakeStretched(name, parent, left, bottom, right, top);
    SlicedImage(frame, DialogFrame());  // takes the presses that land on the screen
    return frame;
}

// The size is fixed and `y` shifts the centre, negative being down. The main menu is 1520 high
// with y = -100, so on a canvas 1920 high its top edge lies 960 + 100 - 760 = 300 below the canvas
// top, just clear of the video button, which ends at 292.
RectTransform* CentredFrame(const std::string& name, platform::Transform* parent, Vector2 size, float y = 0) {
    RectTransform* frame = MakeRect(name, parent, size, {0, y});
    SlicedImage(frame, DialogFrame());
    return frame;
}

// Children are stretched to the column's width, so the widths they are made with hardly matter,
// but they keep their own heights while `controlHeight` is false. A child made with zero height
// would therefore take no room beyond the spacing.
VerticalLayoutGroup* Column(RectTransform* rect, float spacing, bool controlHeight = false) {
    auto* layout = rect->object()->AddComponent<VerticalLayoutGroup>();
    layout->SetSpacing(spacing);
    layout->SetChildAlignment(TextAnchor::UpperCenter);
    layout->SetChildControlWidth(true);
    layout->SetChildControlHeight(controlHeight);
    layout->SetChildForceExpandWidth(true);
    layout->SetChildForceExpandHeight(false);
    return layout;
}

// A vertical scroll view over `area` whose content grows with a column of its children.
ScrollRect* VerticalScroll(RectTransform* area, float spacing, RectOffset padding = {}) {
    // Cuts off the rows that have scrolled out of `area`; without it they would be drawn over
    // whatever lies above and below.
    area->object()->AddComponent<RectMask2D>();
    MakeImage(area, {1, 1, 1, 0.02f});  // something to drag on between the rows
    auto* scroll = area->object()->AddComponent<ScrollRect>();
    scroll->SetHorizontal(false);
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    scroll->SetScrollSensitivity(60);
    RectTransform* content = MakeRect("Content", &area->transform(), {0, 0});
    // The content hangs from the top edge of the area: anchored along that edge with its pivot at
    // the top, it grows downward only, so the first row stays put as rows are added. A width delta
    // of 0 means the full width of the area.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    Column(content, spacing)->SetPadding(padding);
    // The height follows the column, which gives the scroll its range. Three shop rows of 136 with
    // a spacing of 14 make 3 * 136 + 2 * 14 = 436, plus the padding.
    content->object()->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    scroll->SetContent(content);
    scroll->SetViewport(area);
    return scroll;
}

// ---- Main menu -------------------------------------------------------------------------------------------

MainMenuUI* BuildMainMenu(platform::Transform* root, MenuUI* menu) {
    // Below the video button, so nothing of the overlay shows half covered.
    RectTransform* frame = CentredFrame("MainMenu", root, {860, 1520}, -100);
    // Switched off before the view component is added, so the view is never active while its
    // fields are still unset. The other screen builders keep the same order; keep it when adding a
    // screen.
    frame->object()->SetActive(false);
    auto* view = frame->object()->AddComponent<MainMenuUI>();
    // The main menu's view has no field for its title, so the label is registered with I18N here.
    // The other screens hand theirs to the view's `_title`.
    I18N::Register(Title(&frame->transform(), "MENU_TITLE"));
    CloseButton(&frame->transform())->onClick().AddPersistentListener(menu, &MenuUI::OnCloseAllBtn);
    RectTransform* content = MakeStretched("Content", &frame->transform(), 80, 60, 80, 160);
    Column(content, 16)->SetChildAlignment(TextAnchor::MiddleCenter);  // fewer buttons sit in the middle
    struct Entry {
        MainMenuUI::ButtonID id;
        const char* label;
    };
    // The column lays the buttons out in the order of this table, from top to bottom. The labels
    // from BUTTON_RESTART to BUTTON_MORE_STORIES are text keys; the last four are plain names with
    // no entry in MenuTexts.
    const Entry entries[] = {{MainMenuUI::ButtonID::Restart, "BUTTON_RESTART"},
                             {MainMenuUI::ButtonID::Seasons, "BUTTON_SEASONS"},
                             {MainMenuUI::ButtonID::Shop, "BUTTON_SHOP"},
                             {MainMenuUI::ButtonID::Profile, "BUTTON_PROFILE"},
                             {MainMenuUI::ButtonID::Settings, "BUTTON_SETTINGS"},
                             {MainMenuUI::ButtonID::Minigame, "BUTTON_MINIGAME"},
                             {MainMenuUI::ButtonID::MoreStories, "BUTTON_MORE_STORIES"},
                             {MainMenuUI::ButtonID::Facebook, "Facebook"},
                             {MainMenuUI::ButtonID::Twitter, "Twitter"},
                             {MainMenuUI::ButtonID::Instagram, "Instagram"},
                             {MainMenuUI::ButtonID::VKGroup, "VK"}};
    for (const Entry& e : entries) {
        // The test goes by the order of the ButtonID enum, not by this table: an id declared after
        // Facebook gets the smaller secondary look, whatever it opens.
        bool social = e.id >= MainMenuUI::ButtonID::Facebook;
        // The view is given `_content` but no pointers to the buttons, so the name made from
        // ButtonName is what ties a button to its id. Build names this way rather than writing
        // them out.
        Button* button = social ? SecondaryButton("Btn" + MainMenuUI::ButtonName(e.id), &content->transform(), {700, 96}, {},
                                                  {0.5f, 1}, e.label, 36)
                                : PrimaryButton("Btn" + MainMenuUI::ButtonName(e.id), &content->transform(), {700, 100}, {},
                                                {0.5f, 1}, e.label);
        // Anchored to the button's top right corner and meant to stick out of it: the centre lies
        // 14 inside the right edge and half the width is 26, so the badge overhangs by 12 there
        // and by 14 at the top.
        RectTransform* badge = MakeRect("Badge", &button->transform(), {52, 52}, {-14, -12}, {1, 1});
        Picture(badge, art::Disc(52, kBadge, {1, 1, 1, 0.9f}, 3));
        Text* mark = MakeText(MakeStretched("Text", &badge->transform()), "!", 34, kWhite);
        mark->SetFontStyle(platform::FontStyle::Bold);
        badge->object()->SetActive(false);
    }
    view->_content = content;
    return view;
}

// ---- Shop ------------------------------------------------------------------------------------------------

ShopItemUI* BuildShopRow(const std::string& name, platform::Transform* parent, std::shared_ptr<platform::Sprite> icon,
                         const std::string& currencyKey, bool exchange) {
    // One builder serves the four row templates; `exchange` changes nothing but the colours of the
    // price tag. The info and price labels start empty, since they depend on the offer that a row
    // shows.
    RectTransform* rect = MakeRect(name, parent, {1000, 136});
    auto* button = rect->object()->AddComponent<Button>();
    button->SetTargetGraphic(SlicedImage(rect, art::Panel(96, 96, 28, {0.18f, 0.20f, 0.34f, 1}, {0.09f, 0.10f, 0.19f, 1},
                                                          {1, 1, 1, 0.14f}, 2)));
    auto* row = rect->object()->AddComponent<ShopItemUI>();
    Image* iconImage = Picture(MakeRect("Icon", &rect->transform(), {118, 104}, {90, 0}, {0, 0.5f}), std::move(icon));
    iconImage->SetPreserveAspect(true);
    row->_icon = iconImage;
    // The insets keep the text between its neighbours. The icon, 118 wide and centred at 90, ends
    // at 149, and the price tag reaches from 20 to 300 off the right edge, so 176 and 330 leave
    // gaps of 27 and 30.
    row->_info = Label(MakeStretched("Info", &rect->transform(), 176, 10, 330, 10), "", 44, kInk, TextAnchor::MiddleLeft);
    row->_info->SetFontStyle(platform::FontStyle::Bold);
    RectTransform* price = MakeRect("PriceTag", &rect->transform(), {280, 92}, {-160, 0}, {1, 0.5f});
    Color top = exchange ? Color{0.30f, 0.78f, 0.70f, 1} : Color{0.36f, 0.56f, 0.98f, 1};
    Color bottom = exchange ? Color{0.10f, 0.46f, 0.42f, 1} : Color{0.18f, 0.30f, 0.70f, 1};
    SlicedImage(price, ButtonFace(top, bottom), kWhite, false);
    row->_price = Label(MakeStretched("Price", &price->transform(), 14, 0, 14, 0), "", 38);
    // This is the text key, not the finished text, because the amount goes into its {0}: "{0}
    // rubies" with 50 reads "50 rubies".
    row->_currency = currencyKey;
    button->onClick().AddPersistentListener(row, &ShopItemUI::OnClick);
    rect->object()->SetActive(false);
    return row;
}

// The panel fills its parent instead of having a size of its own. The two hot deals and the
// earn-points panel are all made this way under the same parent, so they lie on top of each other
// and only one of them should be switched on at a time.
ShopHotDealUI* BuildHotDeal(const std::string& name, platform::Transform* parent, std::shared_ptr<platform::Sprite> icon,
                            const std::string& currencyKey) {
    RectTransform* rect = MakeStretched(name, parent);
    auto* button = rect->object()->AddComponent<Button>();
    button->SetTargetGraphic(SlicedImage(rect, art::Panel(96, 96, 34, {0.46f, 0.24f, 0.30f, 1}, {0.20f, 0.08f, 0.16f, 1}, kGold, 4)));
    auto* deal = rect->object()->AddComponent<ShopHotDealUI>();
    RectTransform* ribbon = MakeRect("Ribbon", &rect->transform(), {300, 62}, {40 + 150, -10}, {0, 1});
    // With the pivot moved to the top, the offset of -10 measures to the ribbon's upper edge
    // instead of its centre, so the ribbon covers 10 to 72 below the panel's top. Sideways it
    // still goes by the centre: 40 of margin plus half of 300.
    ribbon->SetPivot({0.5f, 1});
    SlicedImage(ribbon, art::Panel(48, 48, 16, kGold, {0.86f, 0.60f, 0.22f, 1}), kWhite, false);
    Text* hot = Label(MakeStretched("Text", &ribbon->transform(), 8, 0, 8, 0), "SHOP_HOT_DEAL", 34, {0.25f, 0.10f, 0.04f, 1});
    hot->SetFontStyle(platform::FontStyle::Bold);
    Image* picture = Picture(MakeRect("Icon", &rect->transform(), {190, 170}, {150, -20}, {0, 0.5f}), std::move(icon));
    picture->SetPreserveAspect(true);
    // In a panel 320 high these insets leave a title box of 320 - 130 - 80 = 110. Its lower edge
    // at 130 just clears the price tag, which is centred 80 above the bottom and reaches up to
    // 128.
    deal->_title = Label(MakeStretched("Title", &rect->transform(), 290, 130, 40, 80), "", 54, kInk, TextAnchor::MiddleLeft);
    deal->_title->SetFontStyle(platform::FontStyle::Bold);
    RectTransform* price = MakeRect("PriceTag", &rect->transform(), {330, 96}, {-205, 80}, {1, 0});
    SlicedImage(price, ButtonFace({0.36f, 0.56f, 0.98f, 1}, {0.18f, 0.30f, 0.70f, 1}), kWhite, false);
    deal->_price = Label(MakeStretched("Price", &price->transform(), 14, 0, 14, 0), "", 40);
    deal->_currency = currencyKey;
    button->onClick().AddPersistentListener(deal, &ShopHotDealUI::OnClick);
    rect->object()->SetActive(false);
    return deal;
}

// Shares the deals area with the two hot deals. Its labels are placed by their centres, so 60 +
// 280 stands for a left margin of 60 plus half the width of 560; change both when the width
// changes.
ShopEarnPointsUI* BuildEarnPoints(platform::Transform* parent) {
    RectTransform* rect = MakeStretched("EarnPoints", parent);
    rect->object()->SetActive(false);
    SlicedImage(rect, art::Panel(96, 96, 34, {0.12f, 0.34f, 0.36f, 1}, {0.04f, 0.14f, 0.17f, 1}, {0.50f, 0.90f, 0.84f, 0.9f}, 3));
    auto* panel = rect->object()->AddComponent<ShopEarnPointsUI>();
    Label(MakeRect("Caption", &rect->transform(), {560, 60}, {60 + 280, -60}, {0, 1}), "SHOP_YOUR_POINTS", 38, kDim,
          TextAnchor::MiddleLeft);
    panel->_points = Label(MakeRect("Points", &rect->transform(), {560, 110}, {60 + 280, -150}, {0, 1}), "0", 84, kInk,
                           TextAnchor::MiddleLeft);
    panel->_points->SetFontStyle(platform::FontStyle::Bold);
    Button* earn = LabelledButton("EarnBtn", &rect->transform(), {340, 110}, {-210, 0}, {1, 0.5f}, "BUTTON_EARN_POINTS",
                                  {0.30f, 0.78f, 0.70f, 1}, {0.10f, 0.46f, 0.42f, 1}, 38);
    earn->onClick().AddPersistentListener(panel, &ShopEarnPointsUI::OnClick);
    // LabelledButton returns the button alone, so its label is fetched by name. This relies on
    // that builder calling the label's object "Text"; the name has to stay the same in both
    // places.
    panel->_buttonText = earn->object()->Find("Text")->GetComponent<Text>();
    return panel;
}

// The header must exist before this call, because the shop keeps a pointer to it. It is the same
// object that the menu holds, not a second one for the shop.
ShopUI* BuildShop(platform::Transform* root, MenuUI* menu, ShopHeaderUI* header) {
    RectTransform* frame = Frame("Shop", root, 24, 40, 24, 170);
    frame->object()->SetActive(false);
    auto* shop = frame->object()->AddComponent<ShopUI>();
    shop->_title = Title(&frame->transform(), "SHOP_TITLE", 66);
    CloseButton(&frame->transform())->onClick().AddPersistentListener(menu, &MenuUI::OnCloseBtn);

    RectTransform* tabs = MakeRect("Tabs", &frame->transform(), {1000, 100}, {0, -180}, {0.5f, 1});
    // The group ties the three tabs together, so that turning one on turns the others off.
    auto* group = tabs->object()->AddComponent<ToggleGroup>();
    // The order inside matters: the tab is turned off silently, joins the group, and gets its
    // listener last. No tab handler can thus run while the rest of the shop's fields are still
    // unset. The tabs are 320 wide and 336 apart, which leaves 16 between them.
    auto tab = [&](const char* name, float x, const char* key, void (ShopUI::*handler)(bool)) {
        Toggle* t = MakeTab(name, &tabs->transform(), {320, 96}, {x, 0}, key);
        t->SetIsOnWithoutNotify(false);
        t->SetGroup(group);
        t->onValueChanged().AddPersistentListener(shop, handler);
        return t;
    };
    shop->_rubiesTab = tab("RubiesTab", -336, "SHOP_TAB_RUBIES", &ShopUI::OnTabRubies);
    shop->_ticketsTab = tab("TicketsTab", 0, "SHOP_TAB_TICKETS", &ShopUI::OnTabTickets);
    shop->_exchangeTab = tab("ExchangeTab", 336, "SHOP_TAB_EXCHANGE", &ShopUI::OnTabExchange);

    RectTransform* deals = MakeStretched("Deals", &frame->transform(), 40, 0, 40, 250);
    // From here the stretched rect is turned into a strip along the frame's top edge: 80 narrower
    // than the frame, which is 40 on each side, and 320 high. It runs from 250 to 570 below the
    // top, between the tabs, which end at 230, and the offers, which start at 600.
    deals->SetAnchors({0, 1}, {1, 1});
    deals->SetPivot({0.5f, 1});
    deals->SetSizeDelta({-80, 320});
    deals->SetAnchoredPosition({0, -250});
    shop->_rubyHotDeal = BuildHotDeal("RubyHotDeal", &deals->transform(), RubyIcon(3), "SHOP_RUBIES_AMOUNT");
    shop->_ticketHotDeal = BuildHotDeal("TicketHotDeal", &deals->transform(), TicketIcon(3), "SHOP_TICKETS_AMOUNT");
    shop->_earnPoints = BuildEarnPoints(&deals->transform());

    RectTransform* rowsArea = MakeStretched("Offers", &frame->transform(), 30, 30, 30, 600);
    ScrollRect* scroll = VerticalScroll(rowsArea, 14, {10, 10, 4, 10});
    // Rows belong under the scroll's content and not under `rowsArea`, as only the content has the
    // column and the height that follows it.
    shop->_content = scroll->content();
    // Where the rows would start, for a tab that lists nothing.
    shop->_empty = Label(MakeRect("NoOffers", &rowsArea->transform(), {920, 160}, {0, -110}, {0.5f, 1}), "SHOP_NO_OFFERS",
                         44, kDim);
    shop->_empty->object()->SetActive(false);

    // The templates have a holder of their own outside `_content`, so the list of offers never
    // contains them. Each one is switched off by its builder.
    RectTransform* templates = MakeRect("Templates", &frame->transform(), {1000, 136});
    shop->_rubyItem = BuildShopRow("RubyItem", &templates->transform(), RubyIcon(1), "SHOP_RUBIES_AMOUNT", false);
    shop->_ticketItem = BuildShopRow("TicketItem", &templates->transform(), TicketIcon(1), "SHOP_TICKETS_AMOUNT", false);
    // An exchange row uses the same icon and amount key as the plain row of its currency; the last
    // argument gives it the teal price tag instead of the blue one.
    shop->_rubyExchangeItem = BuildShopRow("RubyExchangeItem", &templates->transform(), RubyIcon(1), "SHOP_RUBIES_AMOUNT", true);
    shop->_ticketExchangeItem =
        BuildShopRow("TicketExchangeItem", &templates->transform(), TicketIcon(1), "SHOP_TICKETS_AMOUNT", true);
    // The icon builders are called with 1 to 3, while these lists are indexed from 0: element 2 is
    // RubyIcon(3), the picture that the hot deal uses too.
    shop->_rubyIcons = {RubyIcon(1), RubyIcon(2), RubyIcon(3)};
    shop->_ticketIcons = {TicketIcon(1), TicketIcon(2), TicketIcon(3)};
    shop->_shopHeader = header;
    return shop;
}

// ---- Currency header and video button --------------------------------------------------------------------

ShopHeaderUI* BuildHeader(platform::Transform* parent, MenuUI* menu) {
    RectTransform* bar = MakeRect("ShopHeader", parent, {1080, 150}, {0, -75}, {0.5f, 1});
    bar->object()->SetActive(false);
    auto* header = bar->object()->AddComponent<ShopHeaderUI>();
    // Makes the parts that both currencies share and returns the rect, so that the caller can add
    // its own count label. The whole pill is the button; the plus is a picture without a listener.
    auto pill = [&](const char* name, float x, float width, std::shared_ptr<platform::Sprite> icon, Vector2 iconSize,
                    void (MenuUI::*onTap)()) {
        RectTransform* rect = MakeRect(name, &bar->transform(), {width, 96}, {x, 0});
        auto* button = rect->object()->AddComponent<Button>();
        button->SetTargetGraphic(SlicedImage(rect, art::Panel(96, 96, 46, {0.10f, 0.11f, 0.20f, 0.96f}, {0.04f, 0.05f, 0.10f, 0.96f},
                                                              kFrame, 3)));
        button->onClick().AddPersistentListener(menu, onTap);
        Image* picture = Picture(MakeRect("Icon", &rect->transform(), iconSize, {58, 0}, {0, 0.5f}), std::move(icon));
        picture->SetPreserveAspect(true);
        RectTransform* plus = MakeRect("Plus", &rect->transform(), {44, 44}, {-40, 0}, {1, 0.5f});
        Picture(plus, art::Disc(44, {0.36f, 0.56f, 0.98f, 1}));
        Picture(MakeRect("Mark", &plus->transform(), {28, 28}), art::Plus(28, 6, kWhite));
        return rect;
    };
    // The pills are placed by their centres. This one covers -425 to -95 and the ticket one -55 to
    // 415, which leaves 40 between them. On a canvas 1080 wide the right end lies 125 from the
    // edge, beside the menu button, which takes up 20 to 120.
    RectTransform* ruby = pill("RubyRect", -260, 330, RubyIcon(1), {64, 64}, &MenuUI::OnShopRuby);
    header->_ruby = Label(MakeStretched("Count", &ruby->transform(), 104, 0, 80, 0), "0", 44, kInk, TextAnchor::MiddleLeft);
    header->_ruby->SetFontStyle(platform::FontStyle::Bold);
    RectTransform* ticket = pill("TicketRect", 180, 470, TicketIcon(1), {76, 48}, &MenuUI::OnShopTicket);
    header->_ticket = Label(MakeStretched("Count", &ticket->transform(), 112, 0, 240, 0), "0", 44, kInk, TextAnchor::MiddleLeft);
    header->_ticket->SetFontStyle(platform::FontStyle::Bold);
    // The ticket pill is wider than the ruby one to make room for this countdown between the count
    // and the plus. The count's larger right inset of 240 belongs to it, so adjust the two
    // together.
    RectTransform* counterRect = MakeRect("Refill", &ticket->transform(), {170, 70}, {-160, 0}, {1, 0.5f});
    auto* counter = counterRect->object()->AddComponent<CountdownLabelUI>();
    counter->_text = Label(MakeStretched("Text", &counterRect->transform()), "", 30, kDim);
    header->_counter = counter;
    header->_rubyRect = ruby->object();
    header->_ticketRect = ticket->object();
    return header;
}

// The centre lies 160 + 56 + 20 = 236 below the top, where 56 is half the height, so the button
// covers 180 to 292. The main menu's frame is placed to start under it; moving or enlarging the
// button means checking that frame as well.
VideoAdsBtnUI* BuildVideoButton(platform::Transform* parent) {
    RectTransform* rect = MakeRect("VideoBtn", parent, {300, 112}, {40 + 150, -160 - 56 - 20}, {0, 1});
    rect->object()->SetActive(false);
    auto* video = rect->object()->AddComponent<VideoAdsBtnUI>();
    auto* button = rect->object()->AddComponent<Button>();
    // The image is fully transparent because the visible faces are the Off and On children below.
    // It gives the button one press area that stays the same whichever face is shown.
    button->SetTargetGraphic(MakeImage(rect, {0, 0, 0, 0}));
    button->onClick().AddPersistentListener(video, &VideoAdsBtnUI::OnPressed);

    RectTransform* off = MakeStretched("Off", &rect->transform());
    SlicedImage(off, ButtonFace({0.30f, 0.31f, 0.40f, 1}, {0.17f, 0.18f, 0.25f, 1}), kWhite, false);
    Picture(MakeRect("Icon", &off->transform(), {40, 40}, {44, 0}, {0, 0.5f}), art::Play(40, kDim));
    RectTransform* counterRect = MakeStretched("Counter", &off->transform(), 80, 0, 14, 0);
    auto* counter = counterRect->object()->AddComponent<CountdownLabelUI>();
    counter->_text = Label(MakeStretched("Text", &counterRect->transform()), "", 36, kDim);
    video->_counter = counter;
    video->_off = off->object();

    RectTransform* on = MakeStretched("On", &rect->transform());
    SlicedImage(on, ButtonFace({0.95f, 0.74f, 0.34f, 1}, {0.70f, 0.46f, 0.14f, 1}), kWhite, false);
    Picture(MakeRect("Icon", &on->transform(), {40, 40}, {44, 0}, {0, 0.5f}), art::Play(40, {0.25f, 0.12f, 0.03f, 1}));
    Text* label = Label(MakeStretched("Text", &on->transform(), 80, 0, 14, 0), "BUTTON_VIDEO", 34, {0.25f, 0.12f, 0.03f, 1});
    label->SetFontStyle(platform::FontStyle::Bold);
    I18N::Register(label);
    video->_on = on->object();
    // The faces lie exactly over each other, so one of them has to be off. The button starts with
    // the On face, though nothing shows until the button's own object is switched on.
    off->object()->SetActive(false);
    return video;
}

// ---- Settings --------------------------------------------------------------------------------------------

// The game settings' rows under `content`: the three sliders and the text-animation switch.
Toggle* BuildSettingsRows(RectTransform* content) {
    Column(content, 18);
    struct Row {
        GameSettingsUI::SliderID id;
        const char* key;
    };
    const Row rows[] = {{GameSettingsUI::SliderID::MainVolume, "SETTINGS_VOLUME"},
                        {GameSettingsUI::SliderID::TextBackgroundAlpha, "SETTINGS_TEXT_BACKGROUND"},
                        {GameSettingsUI::SliderID::AutoModeSpeed, "SETTINGS_AUTO_SPEED"}};
    for (const Row& r : rows) {
        // Row and slider names are both made from SliderName. The sliders are not returned to the
        // caller, so under `_content` the name is the link between a slider and its id.
        RectTransform* row = MakeRect("Row" + GameSettingsUI::SliderName(r.id), &content->transform(), {760, 150});
        Label(MakeRect("Label", &row->transform(), {760, 60}, {0, -30}, {0.5f, 1}), r.key, 38, kInk, TextAnchor::MiddleLeft);
        // The row is 150 high: the label takes the upper 60, and the slider, 80 high and centred
        // 44 above the bottom, covers 66 to 146 from the top.
        MakeSlider(MakeRect("Slider" + GameSettingsUI::SliderName(r.id), &row->transform(), {740, 80}, {0, 44}, {0.5f, 0}));
    }
    RectTransform* row = MakeRect("RowTextAnimation", &content->transform(), {760, 110});
    Label(MakeStretched("Label", &row->transform(), 0, 0, 140, 0), "SETTINGS_TEXT_ANIMATION", 38, kInk, TextAnchor::MiddleLeft);
    // The switch has no slider id, so it is returned for the caller to keep and wire.
    return MakeSwitch(MakeRect("Toggle", &row->transform(), {84, 84}, {-52, 0}, {1, 0.5f}));
}

// Adds the view to a rect that the caller has made, so the same panel serves as a screen of its
// own and as the lower part of the general settings. Frame, back and close buttons are left to the
// caller. The rows need 3 * 150 + 110 + 3 * 18 = 614 in height.
GameSettingsUI* BuildGameSettingsPanel(RectTransform* panel, const std::string& titleKey, float top) {
    auto* view = panel->object()->AddComponent<GameSettingsUI>();
    view->_title = Title(&panel->transform(), titleKey, top);
    // The rows start 70 below the title's offset. With top = 72 in a frame 900 high, 900 - 142 -
    // 40 = 718 remain, which is enough for the 614 of the rows.
    RectTransform* content = MakeStretched("Content", &panel->transform(), 70, 40, 70, top + 70);
    view->_textAnimation = BuildSettingsRows(content);
    view->_textAnimation->onValueChanged().AddPersistentListener(view, &GameSettingsUI::OnAnimationToggle);
    view->_content = content;
    return view;
}

GameSettingsUI* BuildGameSettings(platform::Transform* root, MenuUI* menu) {
    RectTransform* frame = CentredFrame("GameSettings", root, {940, 900});
    frame->object()->SetActive(false);
    GameSettingsUI* view = BuildGameSettingsPanel(frame, "SETTINGS_TITLE", 72);
    // Back and close go to different handlers of the menu, OnCloseBtn and OnCloseAllBtn, so they
    // must not be merged. In the shop, which has no back button, the close button itself uses
    // OnCloseBtn.
    BackButton(&frame->transform())->onClick().AddPersistentListener(menu, &MenuUI::OnCloseBtn);
    CloseButton(&frame->transform())->onClick().AddPersistentListener(menu, &MenuUI::OnCloseAllBtn);
    return view;
}

// The user id, which a tap copies, with its notice; then the name and language buttons in `content`.
template <class View>
void BuildUserPart(View* view, RectTransform* frame, float top, RectTransform* content) {
    // `top` is the distance from the frame's top to the centre of the id box, and the hint and the
    // notice follow from it. With 170 the box covers 120 to 220 and the hint 230 to 280, so a
    // caller's `content` has to start below that.
    RectTransform* idRect = MakeRect("UserID", &frame->transform(), {760, 100}, {0, -top}, {0.5f, 1});
    auto* idButton = idRect->object()->AddComponent<Button>();
    idButton->SetTargetGraphic(SlicedImage(idRect, art::Panel(96, 96, 30, {0.05f, 0.06f, 0.12f, 1}, {0.10f, 0.11f, 0.20f, 1},
                                                              {1, 1, 1, 0.18f}, 2)));
    // The cast lets one template serve both views: the handler is a member of UserSettingsUI, so
    // `View` must convert to that class. It also needs the `_userID`, `_popup` and `_content`
    // fields.
    idButton->onClick().AddPersistentListener(static_cast<UserSettingsUI*>(view), &UserSettingsUI::OnProfile);
    view->_userID = Label(MakeStretched("Text", &idRect->transform(), 30, 0, 30, 0), "UserID: ", 38, kInk);
    I18N::Register(
        Label(MakeRect("Hint", &frame->transform(), {760, 50}, {0, -top - 85}, {0.5f, 1}), "PROFILE_TAP_TO_COPY", 28, kDim));

    // The notice shows over the hint, below the id it copied.
    RectTransform* popup = MakeRect("CopyNotice", &frame->transform(), {420, 68}, {0, -top - 85}, {0.5f, 1});
    // The sprite is white, so the image's gold colour tints it as a whole. It is drawn sliced
    // because a 64 by 64 panel stretched plainly to 420 by 68 would distort its rounded corners.
    MakeImage(popup, {0.95f, 0.74f, 0.34f, 1}, false)->SetSprite(art::Panel(64, 64, 24, kWhite, kWhite));
    popup->object()->GetComponent<Image>()->SetType(Image::Type::Sliced);
    Text* notice = Label(MakeStretched("Text", &popup->transform(), 16, 0, 16, 0), "PROFILE_COPIED", 34, {0.25f, 0.12f, 0.03f, 1});
    notice->SetFontStyle(platform::FontStyle::Bold);
    I18N::Register(notice);
    popup->object()->SetActive(false);
    view->_popup = popup->object();

    // Both buttons start switched off, so neither shows until it is turned on by name or through
    // `_content`.
    PrimaryButton("BtnChangeName", &content->transform(), {600, 104}, {}, {0.5f, 1}, "BUTTON_CHANGE_NAME")->object()->SetActive(false);
    PrimaryButton("BtnLanguage", &content->transform(), {600, 104}, {}, {0.5f, 1}, "BUTTON_LANGUAGE")->object()->SetActive(false);
    // The loop takes every child of `content` to be a button. Pass in an empty `content`, and add
    // other kinds of children only after this call, or GetComponent would find no Button to
    // localize.
    for (platform::Object* button : content->object()->children()) LocalizeButton(button->GetComponent<Button>());
    view->_content = content;
}

UserSettingsUI* BuildUserSettings(platform::Transform* root, MenuUI* menu) {
    RectTransform* frame = CentredFrame("UserSettings", root, {940, 640});
    frame->object()->SetActive(false);
    auto* view = frame->object()->AddComponent<UserSettingsUI>();
    view->_title = Title(&frame->transform(), "PROFILE_TITLE");
    RectTransform* content = MakeStretched("Content", &frame->transform(), 130, 50, 130, 320);
    Column(content, 20);
    BuildUserPart(view, frame, 170, content);
    BackButton(&frame->transform())->onClick().AddPersistentListener(menu, &MenuUI::OnCloseBtn);
    CloseButton(&frame->transform())->onClick().AddPersistentListener(menu, &MenuUI::OnCloseAllBtn);
    return view;
}

GeneralSettingsUI* BuildGeneralSettings(platform::Transform* root, MenuUI* menu) {
    RectTransform* frame = CentredFrame("GeneralSettings", root, {940, 1360}, -40);
    frame->object()->SetActive(false);
    auto* view = frame->object()->AddComponent<GeneralSettingsUI>();
    view->_title = Title(&frame->transform(), "SETTINGS_TITLE");
    // The offset is the 330 above the row plus half its height of 104, so the row ends at 434 and
    // leaves 36 before the game settings at 470.
    RectTransform* content = MakeRect("Content", &frame->transform(), {800, 104}, {0, -330 - 52}, {0.5f, 1});
    // Here the name and language buttons stand side by side, not in a column as in the user
    // settings. The row sets their sizes, so the 600 they are made with does not count: with both
    // shown each gets (800 - 24) / 2 = 388.
    auto* row = content->object()->AddComponent<HorizontalLayoutGroup>();
    row->SetSpacing(24);
    row->SetChildAlignment(TextAnchor::MiddleCenter);
    row->SetChildControlWidth(true);
    row->SetChildControlHeight(true);
    row->SetChildForceExpandWidth(true);
    row->SetChildForceExpandHeight(true);
    BuildUserPart(view, frame, 170, content);
    RectTransform* game = MakeStretched("GameSettings", &frame->transform(), 0, 0, 0, 470);
    Picture(MakeRect("Rule", &game->transform(), {780, 3}, {0, -6}, {0.5f, 1}), art::Panel(8, 4, 1, kFrame, kFrame));
    // This is a second GameSettingsUI with its own sliders and switch, separate from the one on
    // the game settings screen. A change to one panel's controls does not by itself move the
    // other's.
    view->_gameSettings = BuildGameSettingsPanel(game, "SETTINGS_GAME_TITLE", 50);
    BackButton(&frame->transform())->onClick().AddPersistentListener(menu, &MenuUI::OnCloseBtn);
    CloseButton(&frame->transform())->onClick().AddPersistentListener(menu, &MenuUI::OnCloseAllBtn);
    return view;
}

// ---- Season selection ------------------------------------------------------------------------------------

SeasonItemUI* BuildSeasonTile(platform::Transform* parent) {
    RectTransform* rect = MakeRect("SeasonItem", parent, {960, 380});
    auto* button = rect->object()->AddComponent<Button>();
    button->SetTargetGraphic(SlicedImage(rect, art::Panel(96, 96, 30, {0.18f, 0.20f, 0.34f, 1}, {0.09f, 0.10f, 0.19f, 1},
                                                          {1, 1, 1, 0.14f}, 2)));
    auto* tile = rect->object()->AddComponent<SeasonItemUI>();
    // A left margin of 36 plus half the width of 480. The picture ends at 516, and the title's
    // inset of 546 leaves a gap of 30.
    RectTransform* imageRect = MakeRect("Thumbnail", &rect->transform(), {480, 300}, {36 + 240, 0}, {0, 0.5f});
    MakeImage(imageRect, {0, 0, 0, 1}, false);  // behind a picture that keeps its proportions
    tile->_image = MakeImage(MakeStretched("Image", &imageRect->transform()), kWhite, false);
    RectTransform* titleRect = MakeStretched("TitleRect", &rect->transform(), 546, 100, 30, 60);
    // Titles keep their words together (no-break spaces): a long one is made smaller, never broken.
    tile->_title = Label(MakeStretched("Title", &titleRect->transform()), "", 46, kInk, TextAnchor::MiddleLeft);
    tile->_title->SetFontStyle(platform::FontStyle::Bold);
    tile->_title->SetHorizontalOverflow(platform::HorizontalWrapMode::Overflow);
    tile->_titleRect = titleRect->object();
    // Negative insets make the rect 6 larger than the tile on each side, so the gold outline
    // surrounds the tile. The panel's fill is transparent to leave the tile visible underneath.
    RectTransform* selection = MakeStretched("Selection", &rect->transform(), -6, -6, -6, -6);
    SlicedImage(selection, art::Panel(96, 96, 34, {0, 0, 0, 0}, {0, 0, 0, 0}, kGold, 7), kWhite, false);
    // A child of the selection, so the outline and the "now playing" tag appear and vanish
    // together with a single switch.
    RectTransform* playing = MakeRect("Playing", &selection->transform(), {330, 60}, {-30 - 165, 42}, {1, 0});
    SlicedImage(playing, art::Panel(48, 48, 18, kGold, {0.86f, 0.60f, 0.22f, 1}), kWhite, false);
    Text* now = Label(MakeStretched("Text", &playing->transform(), 10, 0, 10, 0), "SEASON_PLAYING", 30, {0.25f, 0.10f, 0.04f, 1});
    now->SetFontStyle(platform::FontStyle::Bold);
    I18N::Register(now);
    tile->_selectionRect = selection->object();
    selection->object()->SetActive(false);
    button->onClick().AddPersistentListener(tile, &SeasonItemUI::OnClick);
    rect->object()->SetActive(false);
    return tile;
}

SeasonSelectionUI* BuildSeasonSelection(platform::Transform* root, MenuUI* menu) {
    RectTransform* frame = Frame("SeasonSelection", root, 24, 40, 24, 170);
    frame->object()->SetActive(false);
    auto* view = frame->object()->AddComponent<SeasonSelectionUI>();
    view->_title = Title(&frame->transform(), "SEASONS_TITLE");
    RectTransform* content = MakeStretched("Content", &frame->transform(), 40, 40, 40, 170);
    Column(content, 30);
    view->_content = content;
    // A second place for the tiles, over the same part of the frame as the plain column and
    // switched off at first. On a canvas 1920 high the column has 1920 - 210 - 210 = 1500; three
    // tiles need 1200, while four need 4 * 380 + 3 * 30 = 1610 and no longer fit.
    RectTransform* scrollArea = MakeStretched("Scroll", &frame->transform(), 30, 30, 30, 160);
    view->_scroll = VerticalScroll(scrollArea, 30, {10, 10, 10, 10});
    scrollArea->object()->SetActive(false);
    // The template lies directly under the frame, outside both the column and the scroll, so
    // neither of them counts it as a season.
    view->_item = BuildSeasonTile(&frame->transform());
    Button* back = BackButton(&frame->transform());
    // Unlike on the settings screens, back leads to OnHomeBtn here, the same handler as the menu
    // button's, while close takes OnCloseBtn.
    back->onClick().AddPersistentListener(menu, &MenuUI::OnHomeBtn);
    Button* close = CloseButton(&frame->transform());
    close->onClick().AddPersistentListener(menu, &MenuUI::OnCloseBtn);
    view->_backBtn = back->object();
    view->_closeBtn = close->object();
    // Both buttons start off, and the view has their objects, so it can offer the one that suits
    // the way the screen was opened.
    back->object()->SetActive(false);
    close->object()->SetActive(false);
    return view;
}

}  // namespace

// Returns the MenuUI that sits on the canvas object, so the pointer is good only as long as that
// object lives. The children made here are stacked from back to front: menu button, video button,
// fade, screens, currency header, dialogs. Moving a call changes what covers what.
MenuUI* BuildMenuOverlay() {
    Canvas* canvas = BuildCanvas("MenuUI", kMenuSortingOrder);
    platform::Object* o = canvas->object();
    auto* menu = o->AddComponent<MenuUI>();
    platform::Transform* t = &o->transform();

    RectTransform* buttons = MakeStretched("Buttons", t);
    IconButton("MenuBtn", &buttons->transform(), {100, 96}, {-70, -75}, {1, 1}, art::Lines(44, 32, 6, kInk), {44, 32})
        ->onClick()
        .AddPersistentListener(menu, &MenuUI::OnHomeBtn);
    menu->_buttons = buttons->object();
    menu->_videoBtn = BuildVideoButton(t);

    RectTransform* fade = MakeStretched("Fade", t);
    // Made after the two buttons and before the screens, so while it is on it covers the buttons
    // and leaves the screens bright.
    MakeImage(fade, {0.01f, 0.02f, 0.05f, 0.72f});  // dims the story and takes the presses around a screen
    fade->object()->SetActive(false);
    menu->_fade = fade->object();

    // The root is made before the header and filled after it. It is the root's place among its
    // siblings that puts every screen under the header, however late the screen itself is made.
    RectTransform* root = MakeStretched("MenuRoot", t);
    menu->_menuRoot = root;
    ShopHeaderUI* header = BuildHeader(t, menu);  // made first, laid over the screens below
    menu->_mainMenu = BuildMainMenu(&root->transform(), menu);
    menu->_shop = BuildShop(&root->transform(), menu, header);
    menu->_gameSettings = BuildGameSettings(&root->transform(), menu);
    menu->_userSettings = BuildUserSettings(&root->transform(), menu);
    menu->_generalSettings = BuildGeneralSettings(&root->transform(), menu);
    menu->_seasonSelection = BuildSeasonSelection(&root->transform(), menu);
    menu->_shopHeader = header;
    // Made last, so that a dialog lies over the open screen and over the currency header as well.
    menu->_modal = BuildMenuModalHost(t);
    return menu;
}

// Returns a fresh map on each call, with a text for every key listed. Keys must be unique: in a
// map built from a list the first entry of a key stays and a later one is dropped without notice.
// {0} marks the place of an amount; the bonus messages for a single ruby have their own keys and
// no placeholder.
std::map<std::string, std::optional<std::string>> MenuTexts() {
    return {
        {"BUTTON_OK", "OK"},
        {"BUTTON_YES", "Yes"},
        {"BUTTON_NO", "No"},
        {"BUTTON_OPEN", "Open"},
        {"MENU_TITLE", "Menu"},
        {"BUTTON_RESTART", "Restart the chapter"},
        {"BUTTON_SEASONS", "Seasons"},
        {"BUTTON_SHOP", "Shop"},
        {"BUTTON_PROFILE", "Profile"},
        {"BUTTON_SETTINGS", "Settings"},
        {"BUTTON_MINIGAME", "Mini-game"},
        {"BUTTON_MORE_STORIES", "More stories"},
        {"BUTTON_VIDEO", "Free ruby"},
        {"SHOP_TITLE", "Shop"},
        {"SHOP_TAB_RUBIES", "Rubies"},
        {"SHOP_TAB_TICKETS", "Tickets"},
        {"SHOP_TAB_EXCHANGE", "Exchange"},
        {"SHOP_HOT_DEAL", "Hot deal"},
        {"SHOP_RUBIES_AMOUNT", "{0} rubies"},
        {"SHOP_TICKETS_AMOUNT", "{0} tickets"},
        {"SHOP_NO_OFFERS", "Nothing on offer here right now."},
        {"SHOP_YOUR_POINTS", "Your points"},
        {"BUTTON_EARN_POINTS", "Earn points"},
        {"SETTINGS_TITLE", "Settings"},
        {"SETTINGS_GAME_TITLE", "Reading"},
        {"SETTINGS_VOLUME", "Volume"},
        {"SETTINGS_TEXT_BACKGROUND", "Text box opacity"},
        {"SETTINGS_AUTO_SPEED", "Auto-advance speed"},
        {"SETTINGS_TEXT_ANIMATION", "Animated text"},
        {"PROFILE_TITLE", "Profile"},
        {"PROFILE_TAP_TO_COPY", "Tap to copy your ID"},
        {"PROFILE_COPIED", "Copied"},
        {"BUTTON_CHANGE_NAME", "Change name"},
        {"BUTTON_LANGUAGE", "Language"},
        {"SEASONS_TITLE", "Seasons"},
        {"SEASON_PLAYING", "Now playing"},
        {"TXT_CONFIRM_EXIT", "Leave the game?"},
        {"LOGIN_BONUS_TITLE", "Daily bonus"},
        {"LOGIN_BONUS_RUBY_MESSAGE", "Welcome back! Here is a ruby."},
        {"LOGIN_BONUS_RUBIES_MESSAGE", "Welcome back! Here are {0} rubies."},
        {"CHAPTER_COMPLETE_BONUS_TITLE", "Chapter complete"},
        {"CHAPTER_COMPLETE_BONUS_RUBY_MESSAGE", "You earned a ruby."},
        {"CHAPTER_COMPLETE_BONUS_RUBIES_MESSAGE", "You earned {0} rubies."},
        {"MS_NOT_ENOUGH_RUBY", "Not enough rubies. Get more?"},
        {"GET_TICKET_NOW", "No tickets left. Get more now?"},
        {"BUTTON_GET_RUBIES", "Get rubies"},
        {"BUTTON_GET_TICKETS", "Get tickets"},
        {"REVIEW_TITLE", "Enjoying the story?"},
        {"REVIEW_MESSAGE", "Tell us how you like it."},
        {"BUTTON_SUBMIT", "Rate"},
        {"BUTTON_LATER", "Later"},
        {"CHOOSE_LANGUAGE", "Choose your language"},
        {"NOT_ENOUGH_AVAILABLE_SPACE", "There is not enough free space on the device."},
        {"LOADING_MESSAGE", "Loading the story"},
    };
}

}  // namespace player::app
