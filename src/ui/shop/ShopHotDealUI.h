#pragma once

#include <functional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace player {

// The hot-deal panel of a money tab: one offer of the tab repeated large, with its price and amount.
class ShopHotDealUI : public platform::Behaviour {
public:
    platform::Ref<platform::ui::Text> _price;
    platform::Ref<platform::ui::Text> _title;
    std::string _currency;  // translation key of the amount's format text
    std::function<void()> onClick;

    void SetAmount(int amount);
    void OnClick();
};

}  // namespace player
