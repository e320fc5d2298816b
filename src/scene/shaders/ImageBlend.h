#pragma once

#include <cstdint>
#include <optional>

#include "platform/graphics/Shader.h"

namespace player {

// How an image meets what lies behind it. The numbers are stored in scene descriptions.
enum class ImageBlendMode : int32_t {
    Normal = 0,
    Darken = 1,
    Multiply = 2,
    ColorBurn = 3,
    LinearBurn = 4,
    Lighten = 5,
    Screen = 6,
    ColorDodge = 7,
    LinearDodge = 8,
    Overlay = 9,
    SoftLight = 10,
    HardLight = 11,
    VividLight = 12,
    LinearLight = 13,
};

// The colour maths of the image blend modes, in one place for every shader an image's materials may carry
// (the image shader, and those other node kinds swap in while keeping the keywords and blend settings), so
// a mode survives a shader swap.
//
// A material carries its mode as shader keywords, one per pass, with the blend integers "_SrcBlend",
// "_DstBlend" and "_BlendOp" the table gives for a blender without access to what lies behind. Our
// programs compose in the fused path, which reads the destination, so each mode is exact there: the first
// pass's keyword composes the whole mode, the second pass's keyword adds nothing. Without a keyword the
// blend integers apply as they are (Normal, LinearDodge, and modes outside the table).
class ImageBlend {
public:
    struct PassSettings {
        const char* keyword;  // none for Normal and LinearDodge
        int32_t srcBlend, dstBlend, blendOp;
    };
    struct ModeSettings {
        PassSettings first;
        std::optional<PassSettings> second;
    };
    // The table of the modes; none for a value outside it.
    static const ModeSettings* Settings(ImageBlendMode mode);

    enum class Pass { Plain, Compose, Nothing };
    Pass pass = Pass::Plain;
    ImageBlendMode mode = ImageBlendMode::Normal;

    // The pass a material's keywords ask for.
    static ImageBlend FromKeywords(const platform::ShaderInputs& inputs);

    // Composes `count` shaded colours (straight alpha) into RGBA8 pixels that hold premultiplied colour with
    // coverage, as the renderer's targets do.
    void Compose(const platform::Color* source, int count, uint8_t* target, const platform::ResolvedBlend& blend) const;

    // One pixel of a mode in floats: source straight colour (sc, sa) over destination premultiplied (dca,
    // da); gives premultiplied colour. The alpha is sa + da − sa·da for every mode.
    static float ComposeChannel(ImageBlendMode mode, float sc, float sa, float dca, float da);
};

}  // namespace player
