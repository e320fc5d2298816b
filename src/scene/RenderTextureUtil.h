#pragma once

#include <memory>

#include "platform/graphics/RenderTexture.h"

namespace player {

// Temporary colour render targets for captures of the scene (imposters, scene transitions), from the
// engine's pool, without depth buffer, limited in size and format by what the device can afford.
class RenderTextureUtil {
public:
    struct Size {
        int width = 1;
        int height = 1;
    };

    // 1024 on devices with under 1900 MB of memory, else the smaller of the largest texture side and 2048.
    static int SizeLimit();
    // The longer side brought down to the limit, keeping proportions by integer arithmetic; each side at
    // least 1 (a thin request keeps a side of one pixel instead of none).
    static Size LimitedSize(int width, int height);
    // The default colour format, or a 16-bit one (4-4-4-4 with alpha, else 5-6-5) when asked for, or on a
    // device under 1900 MB unless the full format is to be kept, if the device renders into it.
    static platform::RenderTextureFormat TargetFormat(bool prefer16Bits, bool keepFullPrecision, bool withAlpha);

    static std::shared_ptr<platform::RenderTexture> AcquireTarget(int width, int height, bool prefer16Bits,
                                                                  bool keepFullPrecision, bool withAlpha);
    // Gives a target back to the pool; none does nothing.
    static void ReleaseTarget(const std::shared_ptr<platform::RenderTexture>& texture);
};

}  // namespace player
