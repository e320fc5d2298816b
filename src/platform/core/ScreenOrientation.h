#pragma once

#include <optional>
#include <string_view>

namespace platform {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

// The engine's screen orientation setting: the orientation the screen is held in and, under automatic
// rotation, which sides it may turn to. There is no sensor here, so it only says what the app was told; a
// portrait phone by default.
class ScreenOrientationSetting {
public:
    static ScreenOrientation orientation();
    static void SetOrientation(ScreenOrientation orientation);
    // Which landscape sides automatic rotation may turn to (both false by default).
    static bool autorotateToLandscapeLeft();
    static bool autorotateToLandscapeRight();
    static void SetAutorotateToLandscape(bool left, bool right);
    // "portrait", "portrait-upside-down", "landscape-left", "landscape-right" or "auto"; none otherwise.
    static std::optional<ScreenOrientation> Parse(std::string_view name);
    static void Reset();  // portrait, no rotation to landscape
};

}  // namespace platform
