/*
 * Size arithmetic shared by the decoders: the limit check they make before accepting a picture,
 * and the level counts and byte totals they compare with the data at hand.
 */
#include "image/DecodedTexture.h"

#include <algorithm>
#include <string>

#include "platform/services/Log.h"

namespace player {

bool WithinTextureLimits(std::string_view format, int64_t width, int64_t height, uint64_t bytes) {
    if (width >= 1 && height >= 1 && width <= kMaxTextureSide && height <= kMaxTextureSide &&
        bytes <= kMaxTextureBytes)
        return true;
    platform::Log::Warning(std::string(format) + " image too large: " + std::to_string(width) + " x " +
                           std::to_string(height));
    return false;
}

uint64_t MipChainSize(platform::TextureFormat format, int width, int height, int levels) {
    uint64_t total = 0;
    int w = std::max(width, 1), h = std::max(height, 1);
    for (int i = 0; i < levels; ++i) {
        // Asked level by level, because the format decides how many bytes a given size takes.
        total += platform::TextureLevelSize(format, w, h);
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    return total;
}

int FullMipCount(int width, int height) {
    // The longer side decides: 256 x 64 halves 8 times to reach 1, giving 9 levels.
    int size = std::max({width, height, 1});
    int levels = 1;
    while (size > 1) {
        size /= 2;
        ++levels;
    }
    return levels;
}

}  // namespace player
