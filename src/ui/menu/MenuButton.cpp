/*
 * Finds a menu button by name among the direct children of a screen's content, then hides it or
 * wires it to an action.
 */
#include "ui/menu/MenuButton.h"

#include "platform/services/Log.h"
#include "platform/ui/Selectable.h"

namespace player {

platform::Object* SetMenuButton(platform::ui::RectTransform* content, const std::string& name,
                                std::function<void()> onClick) {
    platform::Object* button = nullptr;
    if (content)
        for (platform::Object* child : content->object()->children())
            if (child->name() == name) {
                button = child;
                break;
            }
    if (!button) {
        platform::Log::Warning("Button " + name + " not found");
        return nullptr;
    }
    if (!onClick) {
        button->SetActive(false);
        return nullptr;
    }
    button->SetActive(true);
    if (auto* b = button->GetComponent<platform::ui::Button>()) {
        // Both kinds of listener are cleared first, so calling this again for a button replaces
        // its action instead of stacking a second one.
        b->onClick().RemoveAllPersistentListeners();
        b->onClick().RemoveAllListeners();
        b->onClick().AddListener(std::move(onClick));
    }
    return button;
}

}  // namespace player
