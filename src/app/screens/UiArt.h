#pragma once

#include <memory>

#include "platform/graphics/Sprite.h"
#include "platform/math/GraphicsMath.h"

// The story screen's pictures (panels, plates, buttons, dialog frames, markers), drawn by code into
// textures when the screen is built: one texel per canvas unit of the 1080 × 1920 reference screen, edges
// anti-aliased, straight alpha.
namespace player::app::art {

// A rounded rectangle filled from `bottom` to `top`, with an optional border inside its edge. Its corners
// are the sprite's borders, so a sliced image stretches it to any size (the gradient then follows the
// middle's stretch).
std::shared_ptr<platform::Sprite> Panel(int width, int height, float radius, platform::Color top,
                                        platform::Color bottom, platform::Color border = {0, 0, 0, 0},
                                        float borderWidth = 0);
// A triangle pointing down, the tap-to-continue marker.
std::shared_ptr<platform::Sprite> DownMarker(int width, int height, platform::Color color);
// A cross of two rounded bars, for close buttons.
std::shared_ptr<platform::Sprite> Cross(int size, float thickness, platform::Color color);
// Two triangles pointing right, the auto-advance mark.
std::shared_ptr<platform::Sprite> FastForward(int width, int height, platform::Color color);
// Three rounded bars, the menu mark.
std::shared_ptr<platform::Sprite> Lines(int width, int height, float thickness, platform::Color color);
// A speech bubble holding two lines of text, the backlog mark: the lines said so far.
std::shared_ptr<platform::Sprite> Backlog(int width, int height, float thickness, platform::Color color);

// A cut gem seen from the front (the ruby), lighter facets over the base colour.
std::shared_ptr<platform::Sprite> Gem(int size, platform::Color color);
// A ticket: a rounded stub with a notch in each side and a dashed tear line.
std::shared_ptr<platform::Sprite> Ticket(int width, int height, platform::Color color, platform::Color ink);
// A five-pointed star, filled or as an outline.
std::shared_ptr<platform::Sprite> Star(int size, platform::Color color, bool filled);
// A filled disc with an optional ring, for badges and knobs.
std::shared_ptr<platform::Sprite> Disc(int size, platform::Color color, platform::Color ring = {0, 0, 0, 0},
                                       float ringWidth = 0);
// A tick, for switched-on toggles.
std::shared_ptr<platform::Sprite> Check(int size, float thickness, platform::Color color);
// A triangle pointing right, the play mark.
std::shared_ptr<platform::Sprite> Play(int size, platform::Color color);
// A placeholder picture of a season: sky, sun and hills in the hue of `seed`, with rounded corners.
std::shared_ptr<platform::Sprite> Landscape(int width, int height, int seed);
// A plus of two rounded bars.
std::shared_ptr<platform::Sprite> Plus(int size, float thickness, platform::Color color);
// An arrow pointing left, for back buttons.
std::shared_ptr<platform::Sprite> BackArrow(int size, float thickness, platform::Color color);

}  // namespace player::app::art
