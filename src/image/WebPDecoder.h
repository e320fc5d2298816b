#pragma once

#include <optional>
#include <span>
#include <string>

#include "image/DecodedTexture.h"

namespace player {

// Still WebP pictures, decoded by the system's libwebp, which is looked up at run time (the player runs
// without it; WebP resources then give no texture and an error line). libwebp checks the headers and makes
// the pixel buffer itself once the bitstream's own headers decode, so a size claim costs nothing.
class WebPDecoder {
public:
    struct Size {
        bool found = false;
        int width = 0;
        int height = 0;
    };

    // At least 16 bytes, "RIFF" at 0 and "WEBP" at 8.
    static bool IsWebP(ByteView data);
    // The size of the first top-level "VP8 " or "VP8L" chunk; animations (frames inside ANMF) have none.
    static Size GetWebPSize(ByteView data);
    // Turns rows over in place: the first row becomes the last.
    static void FlipRows(std::span<uint8_t> pixels, int rowBytes, int rows);
    // RGBA32, bottom row first; nothing for a file libwebp refuses.
    static std::optional<DecodedTexture> LoadWebP(ByteView data);

    // The shared library to load ("libwebp.so.7" by default); setting it forgets the one found before.
    static void SetLibraryName(std::string name);
};

}  // namespace player
