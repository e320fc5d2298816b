#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Sprite.h"
#include "platform/math/GraphicsMath.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

// The story screen's look (night-blue panels with a gold frame, drawn buttons), as pieces for the menu
// and loading screens, in canvas units of the 1080 × 1920 reference screen.
namespace player::app::style {

inline constexpr platform::Color kWhite{1, 1, 1, 1};
inline constexpr platform::Color kInk{0.95f, 0.95f, 0.98f, 1};
inline constexpr platform::Color kGold{1.0f, 0.84f, 0.52f, 1};
inline constexpr platform::Color kDim{0.70f, 0.72f, 0.80f, 1};
inline constexpr platform::Color kFrame{0.86f, 0.72f, 0.46f, 0.95f};
inline constexpr platform::Color kPanelTop{0.12f, 0.13f, 0.24f, 1};
inline constexpr platform::Color kPanelBottom{0.04f, 0.05f, 0.11f, 1};
inline constexpr platform::Color kRuby{0.90f, 0.16f, 0.32f, 1};
inline constexpr platform::Color kTicket{0.98f, 0.72f, 0.24f, 1};
inline constexpr platform::Color kBadge{0.92f, 0.20f, 0.22f, 1};

platform::ui::Image* SlicedImage(platform::ui::RectTransform* rect, std::shared_ptr<platform::Sprite> sprite,
                                 platform::Color color = kWhite, bool raycastTarget = true);
platform::ui::Image* Picture(platform::ui::RectTransform* rect, std::shared_ptr<platform::Sprite> sprite,
                             platform::Color color = kWhite);
std::shared_ptr<platform::Sprite> DialogFrame();
// A dialog's view under its host: a rectangle of `size` in the middle, on the dialog frame.
platform::ui::RectTransform* DialogView(const std::string& name, platform::Transform* host, platform::Vector2 size);
std::shared_ptr<platform::Sprite> ButtonFace(platform::Color top, platform::Color bottom);
// A button with a drawn face and a label in its child "Text", holding a translation key.
platform::ui::Button* LabelledButton(const std::string& name, platform::Transform* parent, platform::Vector2 size,
                                     platform::Vector2 position, platform::Vector2 anchor, const std::string& key,
                                     platform::Color top, platform::Color bottom, int fontSize = 38);
platform::ui::Button* PrimaryButton(const std::string& name, platform::Transform* parent, platform::Vector2 size,
                                    platform::Vector2 position, platform::Vector2 anchor, const std::string& key,
                                    int fontSize = 38);
platform::ui::Button* SecondaryButton(const std::string& name, platform::Transform* parent, platform::Vector2 size,
                                      platform::Vector2 position, platform::Vector2 anchor, const std::string& key,
                                      int fontSize = 38);
platform::ui::Button* IconButton(const std::string& name, platform::Transform* parent, platform::Vector2 size,
                                 platform::Vector2 position, platform::Vector2 anchor, std::shared_ptr<platform::Sprite> icon,
                                 platform::Vector2 iconSize);
// The round close button at a frame's top-right corner and the back arrow at its top-left.
platform::ui::Button* CloseButton(platform::Transform* frame);
platform::ui::Button* BackButton(platform::Transform* frame);
// A frame's bold gold title at its top, holding a translation key.
platform::ui::Text* Title(platform::Transform* frame, const std::string& key, float top = 72);
platform::ui::Text* Label(platform::ui::RectTransform* rect, const std::string& text, int fontSize,
                          platform::Color color = kInk,
                          platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter);
// A horizontal slider: a dark track, a gold fill and a round knob; 0 to 1.
platform::ui::Slider* MakeSlider(platform::ui::RectTransform* rect);
// A switch: a dark box that shows a gold tick while on.
platform::ui::Toggle* MakeSwitch(platform::ui::RectTransform* rect);
// A tab: a dim face, and a bright one shown while it is on, with a label holding a translation key.
platform::ui::Toggle* MakeTab(const std::string& name, platform::Transform* parent, platform::Vector2 size,
                              platform::Vector2 position, const std::string& key);
// The ruby and ticket icons, with as many gems or tickets as `count` (1 to 3).
std::shared_ptr<platform::Sprite> RubyIcon(int count = 1);
std::shared_ptr<platform::Sprite> TicketIcon(int count = 1);

}  // namespace player::app::style
