#pragma once

#include <functional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace player {

// One offer row of the shop, copied from a template: price, amount (a translated format text whose {0}
// takes the number), the currency's icon; a tap runs the offer's action.
class ShopItemUI : public platform::Behaviour {
public:
    ShopItemUI() = default;
    ShopItemUI(const ShopItemUI& o)
        : Behaviour(o), _price(o._price), _info(o._info), _currency(o._currency), _icon(o._icon) {}
    platform::Component* Clone(platform::Object& target) const override { return target.AddComponent<ShopItemUI>(*this); }
    void RemapReferences(const platform::CloneMap& map) override {
        map(_price);
        map(_info);
        map(_icon);
    }

    platform::Ref<platform::ui::Text> _price;
    platform::Ref<platform::ui::Text> _info;
    std::string _currency;  // translation key of the amount's format text
    platform::Ref<platform::ui::Image> _icon;
    std::function<void()> onClick;

    void SetPrice(const std::string& price);
    void SetAmount(int amount);
    void OnClick();
};

// The amount of an offer as its format text (a translation key) gives it.
std::string FormatAmount(const std::string& formatKey, int amount);

}  // namespace player
