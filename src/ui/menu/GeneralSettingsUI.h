#pragma once

#include <functional>

#include "platform/core/Ref.h"
#include "ui/menu/GameSettingsUI.h"
#include "ui/menu/UserSettingsUI.h"

namespace player {

// One screen with both the user settings and, embedded, the game settings.
class GeneralSettingsUI : public UserSettingsUI {
public:
    platform::Ref<GameSettingsUI> _gameSettings;

    // The embedded game settings show with this screen, not through their own SetShown.
    void SetShown(bool shown) {
        if (GameSettingsUI* game = _gameSettings.get(); game && shown) game->Localize();
        UserSettingsUI::SetShown(shown);
    }

    void SetSlider(GameSettingsUI::SliderID id, float value, std::function<void(float)> onChange) {
        if (GameSettingsUI* game = _gameSettings.get()) game->SetSlider(id, value, std::move(onChange));
    }
    void SetTextAnimation(bool on, std::function<void(bool)> onChange) {
        if (GameSettingsUI* game = _gameSettings.get()) game->SetTextAnimation(on, std::move(onChange));
    }
};

}  // namespace player
