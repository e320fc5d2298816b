#pragma once

#include <string>

#include "platform/math/GraphicsMath.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

// The pieces the screens are built of, in canvas units of the 1080 × 1920 reference screen.
namespace player::app {

constexpr platform::Vector2 kReferenceResolution{1080, 1920};

// A rectangle of `size` under `parent`, its centre `position` from the anchor (the parent's centre unless
// given).
platform::ui::RectTransform* MakeRect(const std::string& name, platform::Transform* parent, platform::Vector2 size,
                                      platform::Vector2 position = {}, platform::Vector2 anchor = {0.5f, 0.5f});
// A rectangle over the whole parent, inset by the margins.
platform::ui::RectTransform* MakeStretched(const std::string& name, platform::Transform* parent, float left = 0,
                                           float bottom = 0, float right = 0, float top = 0);
platform::ui::Image* MakeImage(platform::ui::RectTransform* rect, platform::Color color, bool raycastTarget = true);
platform::ui::Text* MakeText(platform::ui::RectTransform* rect, const std::string& text, int fontSize, platform::Color color,
                             platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter);
// A button with a coloured background that darkens when pressed.
platform::ui::Button* MakeButton(platform::ui::RectTransform* rect, platform::Color color);

// A canvas over the screen, scaled from the reference resolution (matching the width), with its raycaster.
platform::ui::Canvas* BuildCanvas(const std::string& name, int sortingOrder = 0);
// The event system, answering the engine's question whether a press lands on a control.
platform::ui::EventSystem* BuildEventSystem();
void ConnectEventSystem();

}  // namespace player::app
