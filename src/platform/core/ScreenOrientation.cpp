/*
 * Keeps the orientation settings in one process-wide record that the setters overwrite, the
 * getters read back and Reset replaces with a fresh one. Values are stored as given and nothing
 * here acts on them. There is no locking, so calls from several threads need their own
 * synchronisation.
 */
#include "platform/core/ScreenOrientation.h"

namespace platform {

namespace {

struct OrientationState {
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    bool left = false;
    bool right = false;
};

OrientationState& State() {
    static OrientationState state;
    return state;
}

}  // namespace

ScreenOrientation ScreenOrientationSetting::orientation() { return State().orientation; }

void ScreenOrientationSetting::SetOrientation(ScreenOrientation orientation) { State().orientation = orientation; }

bool ScreenOrientationSetting::autorotateToLandscapeLeft() { return State().left; }

bool ScreenOrientationSetting::autorotateToLandscapeRight() { return State().right; }

void ScreenOrientationSetting::SetAutorotateToLandscape(bool left, bool right) {
    State().left = left;
    State().right = right;
}

// The match is exact and case-sensitive: "auto" gives AutoRotation, while "Auto" or an empty name
// gives nullopt. Nothing is stored; the caller passes the result to SetOrientation.
std::optional<ScreenOrientation> ScreenOrientationSetting::Parse(std::string_view name) {
    if (name == "portrait") return ScreenOrientation::Portrait;
    if (name == "portrait-upside-down") return ScreenOrientation::PortraitUpsideDown;
    if (name == "landscape-left") return ScreenOrientation::LandscapeLeft;
    if (name == "landscape-right") return ScreenOrientation::LandscapeRight;
    if (name == "auto") return ScreenOrientation::AutoRotation;
    return std::nullopt;
}

void ScreenOrientationSetting::Reset() { State() = OrientationState{}; }

}  // namespace platform
