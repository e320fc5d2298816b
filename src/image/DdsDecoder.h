#pragma once

#include <optional>

#include "image/DecodedTexture.h"

namespace player {

// DirectDraw Surface files: DXT1 and DXT5 blocks, 32/24-bit RGB(A) in either byte order, RGB 565, ARGB and
// RGBA 4444, and 8-bit luminance or alpha (kept as Alpha8). The pixel data after the skipped levels is handed
// over as stored, except that B, G, R files get red and blue exchanged.

// At least 4 bytes, starting with "DDS ".
bool IsDds(ByteView data);
// skipLevels leading mip levels are dropped (negative: none; at most all but the last).
std::optional<DecodedTexture> DecodeDds(ByteView data, int skipLevels);

}  // namespace player
