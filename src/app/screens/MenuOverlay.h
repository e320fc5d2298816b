#pragma once

#include <map>
#include <optional>
#include <string>

#include "ui/menu/MenuUI.h"

namespace player::app {

// The menu overlay of the main scene on a canvas of its own (drawn over the story screen): the in-game
// menu button, the rewarded-video button, the dimming backdrop, the screens (main menu, shop, game, user
// and general settings, season selection), the currency header and the menu's dialog host, their
// pictures drawn by code. Every screen starts hidden; returns the overlay's controller.
MenuUI* BuildMenuOverlay();

// The English texts of the menu's translation keys, for a player without a downloaded table.
std::map<std::string, std::optional<std::string>> MenuTexts();

}  // namespace player::app
