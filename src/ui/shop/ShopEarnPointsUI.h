#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace player {

// The exchange tab's panel: the player's points and a button to earn more.
class ShopEarnPointsUI : public platform::Behaviour {
public:
    platform::Ref<platform::ui::Text> _points;
    platform::Ref<platform::ui::Text> _buttonText;  // its text is a translation key
    std::function<void()> onClick;

    void SetPoints(int points);
    void OnClick();

protected:
    void OnEnable() override;

private:
    std::optional<std::string> buttonKey_;
};

}  // namespace player
