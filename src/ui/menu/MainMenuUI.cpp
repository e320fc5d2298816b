/*
 * Finds the main menu's buttons by name and gives them their click handler, badge and translated
 * label. SetButton can be called again for the same button to change its badge, but it passes on a
 * handler each time. Labels are registered once, at the first show or at Start.
 */
#include "ui/menu/MainMenuUI.h"

#include <array>

#include "platform/ui/Text.h"
#include "text/I18N.h"
#include "ui/menu/MenuButton.h"

namespace player {

std::string MainMenuUI::ButtonName(ButtonID id) {
    static constexpr std::array<const char*, 11> kNames{"Restart",     "Seasons",  "Shop",    "Profile",
                                                        "Settings",    "Minigame", "MoreStories", "Facebook",
                                                        "Twitter",     "Instagram", "VKGroup"};
    // Ids outside the table, negative ones included, become their number as text.
    auto index = static_cast<size_t>(id);
    return index < kNames.size() ? kNames[index] : std::to_string(static_cast<int32_t>(id));
}

void MainMenuUI::SetShown(bool shown) {
    if (shown) Localize();
    object()->SetActive(shown);
}

bool MainMenuUI::IsShown() const { return object()->activeSelf(); }

void MainMenuUI::SetButton(ButtonID id, std::function<void()> onClick, bool badge) {
    // Shop, for example, looks for "BtnShop"; when no button comes back there is no badge to set.
    platform::Object* button = SetMenuButton(_content.get(), "Btn" + ButtonName(id), std::move(onClick));
    if (!button) return;
    for (platform::Object* child : button->children())
        if (child->name() == "Badge") {
            child->SetActive(badge);
            // Only the first child with this name is switched.
            break;
        }
}

void MainMenuUI::Start() { Localize(); }

void MainMenuUI::Localize() {
    if (localized_) return;
    localized_ = true;
    // Labels holding a key (keys have an underscore) are translated; others stay as laid out.
    platform::ui::RectTransform* content = _content.get();
    if (!content) return;
    for (platform::Object* button : content->object()->children())
        if (auto* label = button->GetComponentInChildren<platform::ui::Text>(true))
            if (label->text().find('_') != std::string::npos) I18N::Register(label);
}

}  // namespace player
