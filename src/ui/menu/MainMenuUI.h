#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"

namespace player {

// The panel of main-menu buttons. Which buttons show, what they do and whether they carry a badge is
// the menu logic's to say; the panel finds each button as the child "Btn" + the button's name and its
// badge as the button's child "Badge".
class MainMenuUI : public platform::Behaviour {
public:
    enum class ButtonID : int32_t {
        Restart = 0,
        Seasons = 1,
        Shop = 2,
        Profile = 3,
        Settings = 4,
        Minigame = 5,
        MoreStories = 6,
        Facebook = 7,
        Twitter = 8,
        Instagram = 9,
        VKGroup = 10,
    };
    static std::string ButtonName(ButtonID id);

    platform::Ref<platform::ui::RectTransform> _content;

    void SetShown(bool shown);
    bool IsShown() const;
    // Without an action the button is hidden (its badge left alone); with one it shows, runs only that
    // action, and its badge follows `badge`.
    void SetButton(ButtonID id, std::function<void()> onClick, bool badge);

protected:
    void Start() override;

private:
    // Registers the labels with I18N once: at the first show (so its first frame is in the language) or at Start.
    void Localize();
    bool localized_ = false;
};

}  // namespace player
