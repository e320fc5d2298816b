#pragma once

#include <optional>

#include "image/DecodedTexture.h"

namespace player {

// HEIF/HEIC pictures are recognised so that they are not mistaken for another format, and refused: this
// platform has no decoder for them.

// At least 12 bytes, "typ" at 5 (the "ftyp" box) and the brand "heic" or "mif1" at 8.
bool IsHeic(ByteView data);
// Always nothing; logs an error when the picture's size can be read from its "ispe" property.
std::optional<DecodedTexture> DecodeHeic(ByteView data);

}  // namespace player
