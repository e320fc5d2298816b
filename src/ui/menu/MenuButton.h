#pragma once

#include <functional>
#include <string>

#include "platform/core/Object.h"
#include "platform/ui/RectTransform.h"

namespace player {

// The buttons of a menu screen are children of its content, named "Btn" and the button's name. Finds the
// child `name` and makes `onClick` its only listener, showing it; an empty onClick hides it. Returns the
// button's object while it shows; null when hidden, or when the content has no such child (logged).
platform::Object* SetMenuButton(platform::ui::RectTransform* content, const std::string& name,
                                std::function<void()> onClick);

}  // namespace player
