#include "ui/shop/ShopEarnPointsUI.h"

#include "text/I18N.h"
#include "ui/NoBreakSpaces.h"

namespace player {

void ShopEarnPointsUI::SetPoints(int points) {
    if (platform::ui::Text* label = _points.get()) label->SetText(std::to_string(points));
}

void ShopEarnPointsUI::OnClick() {
    if (auto action = onClick) action();
}

void ShopEarnPointsUI::OnEnable() {
    platform::ui::Text* label = _buttonText.get();
    if (!label) return;
    // The key the label was laid out with, so each showing translates it in the current language.
    if (!buttonKey_) buttonKey_ = label->text();
    label->SetText(NoBreakSpaces(I18N::GetText(I18N(*buttonKey_))));
}

}  // namespace player
