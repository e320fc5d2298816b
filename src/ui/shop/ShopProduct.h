#pragma once

#include <functional>
#include <string>

#include "ui/shop/ShopCurrency.h"
#include "ui/shop/ShopTab.h"

namespace player {

// One offer of the shop as the menu logic hands it over: the tab listing it, what and how much it
// gives, its price as displayed, whether it may fill the hot-deal panel, and what a tap on it starts.
struct ShopProduct {
    ShopTab tab = ShopTab::Rubies;
    ShopCurrency currency = ShopCurrency::Ruby;
    std::string price;
    int amount = 0;
    bool hotDeal = false;
    std::function<void()> onBuy;
};

}  // namespace player
