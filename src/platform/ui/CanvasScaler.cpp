/*
 * Turns a screen size in pixels into the number of screen pixels per canvas unit, using the rule
 * that the scaler's mode selects and changing none of its settings.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Screen.h"

namespace platform::ui {

float CanvasScaler::ComputeScaleFactor(float w, float h) const {
    switch (mode_) {
        case ScaleMode::ConstantPixelSize: return scaleFactor_;
        case ScaleMode::ScaleWithScreenSize: {
            // Reference sides below 1 count as 1, which keeps the divisions below from dividing by
            // zero.
            float rw = std::max(1.0f, referenceResolution_.x), rh = std::max(1.0f, referenceResolution_.y);
            switch (matchMode_) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    // Between the two axes in log space, so that halving and doubling weigh alike.
                    float lw = std::log2(w / rw), lh = std::log2(h / rh);
                    float m = std::clamp(match_, 0.0f, 1.0f);
                    // A 1600x600 screen against 800x600 has lw = 1 and lh = 0: match 0 gives 2,
                    // match 1 gives 1 and match 0.5 gives about 1.41.
                    return std::exp2(lw + (lh - lw) * m);
                }
                // The smaller ratio keeps the whole reference area visible; the larger one, below,
                // fills the screen with it.
                case ScreenMatchMode::Expand: return std::min(w / rw, h / rh);
                case ScreenMatchMode::Shrink: return std::max(w / rw, h / rh);
            }
            return 1.0f;
        }
        case ScaleMode::ConstantPhysicalSize: {
            float dpi = Screen::dpi() > 0 ? Screen::dpi() : fallbackDpi_;
            float perUnit = 1;
            switch (unit_) {
                case Unit::Centimeters: perUnit = 2.54f; break;
                case Unit::Millimeters: perUnit = 25.4f; break;
                case Unit::Inches: perUnit = 1; break;
                case Unit::Points: perUnit = 72; break;
                case Unit::Picas: perUnit = 6; break;
            }
            // At 96 dpi, a unit of one point is 96 / 72, about 1.33 pixels.
            return dpi / perUnit;
        }
    }
    return 1.0f;
}

}  // namespace platform::ui
