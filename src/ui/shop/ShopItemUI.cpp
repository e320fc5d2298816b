/*
 * Fills one offer row and turns an amount into translated text, which the hot-deal panel uses too.
 */
#include "ui/shop/ShopItemUI.h"

#include "text/I18N.h"
#include "ui/NoBreakSpaces.h"
#include "util/TextFormat.h"

namespace player {

std::string FormatAmount(const std::string& formatKey, int amount) {
    return FormatText(I18N::GetText(I18N(formatKey)), {std::to_string(amount)});
}

void ShopItemUI::SetPrice(const std::string& price) {
    if (platform::ui::Text* label = _price.get()) label->SetText(NoBreakSpaces(price));
}

void ShopItemUI::SetAmount(int amount) {
    if (platform::ui::Text* label = _info.get()) label->SetText(FormatAmount(_currency, amount));
}

void ShopItemUI::OnClick() {
    // The call goes through a copy, so the action may replace onClick while it runs.
    if (auto action = onClick) action();
}

}  // namespace player
