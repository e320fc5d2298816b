/*
 * Formats the deal's amount for the panel's title and runs the offer's action on a tap.
 */
#include "ui/shop/ShopHotDealUI.h"

#include "ui/shop/ShopItemUI.h"

namespace player {

void ShopHotDealUI::SetAmount(int amount) {
    if (platform::ui::Text* label = _title.get()) label->SetText(FormatAmount(_currency, amount));
}

void ShopHotDealUI::OnClick() {
    if (auto action = onClick) action();
}

}  // namespace player
