#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Sprite.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "ui/shop/ShopEarnPointsUI.h"
#include "ui/shop/ShopHeaderUI.h"
#include "ui/shop/ShopHotDealUI.h"
#include "ui/shop/ShopItemUI.h"
#include "ui/shop/ShopProduct.h"

namespace player {

// The shop: three tabs (rubies, tickets, the exchange of points), the current tab's offers as rows copied
// from templates, one offer of a money tab repeated in its currency's hot-deal panel, and on the exchange
// tab the points panel; a tab without offers says so. It shows what it is given; buying is the offers'
// actions' business.
class ShopUI : public platform::Behaviour {
public:
    platform::Ref<platform::ui::Text> _title;  // its text is a translation key
    platform::Ref<platform::ui::RectTransform> _content;
    platform::Ref<platform::ui::Toggle> _rubiesTab;
    platform::Ref<platform::ui::Toggle> _ticketsTab;
    platform::Ref<platform::ui::Toggle> _exchangeTab;
    platform::Ref<ShopItemUI> _rubyItem;
    platform::Ref<ShopItemUI> _ticketItem;
    platform::Ref<ShopItemUI> _rubyExchangeItem;
    platform::Ref<ShopItemUI> _ticketExchangeItem;
    platform::Ref<ShopHotDealUI> _rubyHotDeal;
    platform::Ref<ShopHotDealUI> _ticketHotDeal;
    platform::Ref<ShopEarnPointsUI> _earnPoints;
    platform::Ref<ShopHeaderUI> _shopHeader;
    platform::Ref<platform::ui::Text> _empty;  // shown over a tab that lists no offer; its text is a key
    // Row icons in order: the k-th offer of a currency takes entry k, or the last. An empty list keeps
    // the template's icon.
    std::vector<std::shared_ptr<platform::Sprite>> _rubyIcons;
    std::vector<std::shared_ptr<platform::Sprite>> _ticketIcons;

    bool IsShown() const { return object()->activeSelf(); }
    // Showing refreshes every translated label and the rows, so a change of language shows.
    void SetShown(bool shown);
    void SelectTab(ShopTab tab);
    void UpdateProducts(ShopTab tab);
    void UpdateHeader(ShopTab tab);
    void SetProducts(std::optional<std::vector<ShopProduct>> products);
    void SetEarnPointsAction(std::function<void()> onEarnPoints);
    void SetPoints(int points);

    // Bound to the tab toggles: a tab switched on shows its offers.
    void OnTabRubies(bool on);
    void OnTabTickets(bool on);
    void OnTabExchange(bool on);

    ShopTab currentTab() const { return currentTab_; }
    std::vector<ShopItemUI*> rows() const;

protected:
    void Start() override;
    void OnEnable() override;

private:
    void EnsurePrototypes();
    // Registers the labels with I18N once: at the first show (so its first frame is in the language) or at Start.
    void Localize();
    bool localized_ = false;
    void CollectLabels();
    platform::ui::Toggle* TabToggle(ShopTab tab) const;

    std::optional<std::vector<ShopProduct>> products_;
    ShopTab currentTab_ = ShopTab::Rubies;
    platform::Ref<platform::Object> prototypeRoot_;
    std::optional<std::vector<std::pair<platform::Ref<platform::ui::Text>, std::string>>> labels_;
    bool started_ = false;
};

}  // namespace player
