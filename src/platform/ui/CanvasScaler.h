#pragma once

#include "platform/core/Behaviour.h"
#include "platform/math/Vector.h"

namespace platform::ui {

// Sets the scale factor of the canvas on its object (screen modes), so a UI made for one screen fits
// another: a fixed factor, the screen size against a reference resolution, or the screen's density.
// A canvas placed in the world keeps its own size; its scaler's settings are only read by the code that
// fits it to a target.
class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode : int32_t { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
    enum class Unit : int32_t { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };

    CanvasScaler() = default;
    CanvasScaler(const CanvasScaler& other) = default;
    Component* Clone(Object& target) const override { return target.AddComponent<CanvasScaler>(*this); }

    ScaleMode uiScaleMode() const { return mode_; }
    void SetUiScaleMode(ScaleMode mode) { mode_ = mode; }
    float scaleFactor() const { return scaleFactor_; }  // the constant pixel size mode's factor
    void SetScaleFactor(float f) { scaleFactor_ = f; }
    Vector2 referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vector2 r) { referenceResolution_ = r; }
    ScreenMatchMode screenMatchMode() const { return matchMode_; }
    void SetScreenMatchMode(ScreenMatchMode m) { matchMode_ = m; }
    float matchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float m) { match_ = m; }
    Unit physicalUnit() const { return unit_; }
    void SetPhysicalUnit(Unit u) { unit_ = u; }
    float fallbackScreenDPI() const { return fallbackDpi_; }
    void SetFallbackScreenDPI(float dpi) { fallbackDpi_ = dpi; }
    float defaultSpriteDPI() const { return spriteDpi_; }
    void SetDefaultSpriteDPI(float dpi) { spriteDpi_ = dpi; }
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void SetReferencePixelsPerUnit(float v) { referencePixelsPerUnit_ = v; }

    // The canvas scale factor for a screen of this size.
    float ComputeScaleFactor(float screenWidth, float screenHeight) const;

private:
    ScaleMode mode_ = ScaleMode::ConstantPixelSize;
    float scaleFactor_ = 1.0f;
    Vector2 referenceResolution_{800, 600};
    ScreenMatchMode matchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    float match_ = 0.0f;
    Unit unit_ = Unit::Points;
    float fallbackDpi_ = 96.0f;
    float spriteDpi_ = 96.0f;
    float referencePixelsPerUnit_ = 100.0f;
};

}  // namespace platform::ui
