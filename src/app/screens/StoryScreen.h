#pragma once

#include <map>
#include <optional>
#include <string>

#include "ui/story/GameUIView.h"

namespace player::app {

// The render layer of the story screen's canvas, which only its camera draws.
inline constexpr int kUiRenderLayer = 5;

// The story screen: a camera of its own drawing over the scene camera, a canvas of the 1080 × 1920
// reference in front of it, and on it the text box, the choice panel, the backlog and the dialog host,
// their pictures drawn by code. Each of them starts hidden, until the story or the player calls it up;
// returns the view holder.
GameUIView* BuildGameUI();

// The English texts of the screen's translation keys, for a player that has no downloaded table.
std::map<std::string, std::optional<std::string>> StoryScreenTexts();

}  // namespace player::app
