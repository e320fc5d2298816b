/*
 * Rebuilds the current tab's list from the stored offers. Tab handlers, SetProducts and SetShown
 * all lead to UpdateProducts, which clears the content, copies a template for each offer of the
 * tab and fills the hot-deal panel. The templates are first moved under an inactive root, out of
 * reach of that clearing. currentTab_ ties the paths together: it may be chosen before Start,
 * which then restores it after switching the toggles.
 */
#include "ui/shop/ShopUI.h"

#include <algorithm>
#include <functional>

#include "text/I18N.h"
#include "ui/menu/SeasonSelectionUI.h"

namespace player {

void ShopUI::SetShown(bool shown) {
    if (shown) Localize();
    object()->SetActive(shown);
    if (!shown) return;
    if (labels_)
        for (auto& [label, key] : *labels_)
            if (platform::ui::Text* text = label.get()) text->SetText(I18N::GetText(I18N(key)));
    // Before Start the rows are left alone.
    if (started_) UpdateProducts(currentTab_);
}

platform::ui::Toggle* ShopUI::TabToggle(ShopTab tab) const {
    switch (tab) {
        case ShopTab::Rubies: return _rubiesTab.get();
        case ShopTab::Tickets: return _ticketsTab.get();
        case ShopTab::Exchange: return _exchangeTab.get();
    }
    return nullptr;
}

void ShopUI::SelectTab(ShopTab tab) {
    // Until the templates are set aside, the choice is only remembered; Start reads it from
    // currentTab_.
    if (!prototypeRoot_) {
        currentTab_ = tab;
        return;
    }
    if (platform::ui::Toggle* toggle = TabToggle(tab)) toggle->SetIsOn(true);
    // Set here too, because without a toggle no tab handler would record the choice.
    currentTab_ = tab;
    UpdateHeader(tab);
}

void ShopUI::UpdateHeader(ShopTab tab) {
    ShopHeaderUI* header = _shopHeader.get();
    if (!header) return;
    // The exchange tab passes both tests, so it shows rubies and tickets together.
    header->SetRubyVisible(tab != ShopTab::Tickets);
    header->SetTicketVisible(tab != ShopTab::Rubies);
}

void ShopUI::SetProducts(std::optional<std::vector<ShopProduct>> products) {
    products_ = std::move(products);
    UpdateProducts(currentTab_);
}

void ShopUI::SetEarnPointsAction(std::function<void()> onEarnPoints) {
    if (ShopEarnPointsUI* panel = _earnPoints.get()) panel->onClick = std::move(onEarnPoints);
}

void ShopUI::SetPoints(int points) {
    if (ShopEarnPointsUI* panel = _earnPoints.get()) panel->SetPoints(points);
}

void ShopUI::OnTabRubies(bool on) {
    if (on) UpdateProducts(ShopTab::Rubies);
}
void ShopUI::OnTabTickets(bool on) {
    if (on) UpdateProducts(ShopTab::Tickets);
}
void ShopUI::OnTabExchange(bool on) {
    if (on) UpdateProducts(ShopTab::Exchange);
}

std::vector<ShopItemUI*> ShopUI::rows() const {
    std::vector<ShopItemUI*> out;
    if (platform::ui::RectTransform* content = _content.get())
        for (platform::Object* child : content->object()->children())
            if (!child->destroyed())
                if (auto* row = child->GetComponent<ShopItemUI>()) out.push_back(row);
    return out;
}

void ShopUI::UpdateProducts(ShopTab tab) {
    EnsurePrototypes();
    // The header is shared with the rest of the menu: a closed shop leaves its counters alone.
    if (IsShown()) UpdateHeader(tab);
    currentTab_ = tab;
    if (platform::ui::RectTransform* content = _content.get()) DestroyChildren(content->object());
    auto show = [](auto& ref, bool on) {
        if (auto* view = ref.get()) view->object()->SetActive(on);
    };
    bool listed = products_ && std::any_of(products_->begin(), products_->end(),
                                           [tab](const ShopProduct& p) { return p.tab == tab; });
    show(_empty, !listed);
    if (!products_) return;

    const ShopProduct* deal = nullptr;
    size_t rubies = 0, tickets = 0;
    platform::ui::RectTransform* content = _content.get();
    for (const ShopProduct& product : *products_) {
        if (product.tab != tab) continue;
        // The tab's first offer is the fallback and the last one flagged hotDeal wins: for A, B
        // (hot), C, D (hot) the deal goes A, B, B, D. The pointer leads into products_, which must
        // not change before the panel is filled.
        if (!deal || product.hotDeal) deal = &product;
        bool ticket = product.currency == ShopCurrency::Ticket;
        ShopItemUI* prototype = tab == ShopTab::Exchange ? (ticket ? _ticketExchangeItem.get() : _rubyExchangeItem.get())
                                                         : (ticket ? _ticketItem.get() : _rubyItem.get());
        ShopItemUI* row = prototype && content ? platform::Object::Instantiate(prototype, &content->transform()) : nullptr;
        size_t& count = ticket ? tickets : rubies;
        const auto& icons = ticket ? _ticketIcons : _rubyIcons;
        // Each currency counts its own offers, and the count advances even if no row could be
        // made. With three icons, the fifth ruby offer has k = 4 and takes icon min(4, 2) = 2.
        size_t k = count++;
        if (!row) continue;
        row->SetPrice(product.price);
        row->SetAmount(product.amount);
        row->onClick = product.onBuy;
        if (!icons.empty())
            if (platform::ui::Image* icon = row->_icon.get()) icon->SetSprite(icons[std::min(k, icons.size() - 1)]);
    }

    // Both panels are hidden first, so a deal of one currency never stays beside a deal of the
    // other.
    show(_rubyHotDeal, false);
    show(_ticketHotDeal, false);
    show(_earnPoints, tab == ShopTab::Exchange);
    if (tab == ShopTab::Exchange || !deal) return;
    ShopHotDealUI* panel = deal->currency == ShopCurrency::Ticket ? _ticketHotDeal.get() : _rubyHotDeal.get();
    if (!panel) return;
    panel->object()->SetActive(true);
    if (platform::ui::Text* price = panel->_price.get()) price->SetText(deal->price);
    panel->SetAmount(deal->amount);
    panel->onClick = deal->onBuy;
}

void ShopUI::EnsurePrototypes() {
    if (prototypeRoot_) return;
    platform::Object* root = platform::Object::Create("prototype root", object()->parent());
    root->SetActive(false);
    prototypeRoot_ = root;
    for (ShopItemUI* item : {_rubyItem.get(), _ticketItem.get(), _rubyExchangeItem.get(), _ticketExchangeItem.get()}) {
        if (!item) continue;
        item->transform().SetParent(&root->transform(), false);
        // The inactive root keeps the template hidden while its own flag is on; UpdateProducts
        // relies on this, as it never activates the rows it copies.
        item->object()->SetActive(true);
    }
}

void ShopUI::CollectLabels() {
    // The walk runs once, while the labels still hold their keys; SetShown later overwrites them
    // with translations, from which the keys could not be read back.
    if (labels_) return;
    labels_.emplace();
    std::function<void(platform::Object*)> walk = [&](platform::Object* node) {
        if (auto* text = node->GetComponent<platform::ui::Text>(); text && I18N::Has(text->text()))
            labels_->emplace_back(text, text->text());
        for (platform::Object* child : node->children()) walk(child);
    };
    walk(object());
}

void ShopUI::OnEnable() { CollectLabels(); }

void ShopUI::Start() {
    EnsurePrototypes();
    // Switching the toggles below can run the tab handlers, which overwrite currentTab_, so the
    // earlier choice is saved first.
    ShopTab remembered = currentTab_;
    for (platform::ui::Toggle* toggle : {_exchangeTab.get(), _ticketsTab.get(), _rubiesTab.get()})
        if (toggle) toggle->SetIsOn(true);
    started_ = true;
    if (currentTab_ != remembered) SelectTab(remembered);
    Localize();
}

void ShopUI::Localize() {
    if (localized_) return;
    localized_ = true;
    I18N::Register(_title.get());
}

}  // namespace player
