#pragma once

// Shared checks of the picture fuzz targets: whatever a decoder returns must be a texture that can be made
// and drawn, or the target aborts.

#include <cstdlib>
#include <optional>

#include "image/DecodedTexture.h"
#include "platform/services/Log.h"
#include "platform/graphics/TextureCodecs.h"

namespace imagefuzz {

inline void Quiet() { platform::Log::SetQuiet(true); }

inline void Check(const std::optional<player::DecodedTexture>& texture) {
    if (!texture) return;
    if (texture->width < 1 || texture->height < 1 || texture->width > player::kMaxTextureSide ||
        texture->height > player::kMaxTextureSide || texture->mipCount < 1)
        std::abort();
    if (texture->data.size() < player::MipChainSize(texture->format, texture->width, texture->height, texture->mipCount))
        std::abort();
    auto rgba = platform::TextureCodecs::DecodeToRgba8(texture->format, texture->width, texture->height, texture->data);
    if (!rgba && !platform::IsBlockCompressed(texture->format)) std::abort();
}

}  // namespace imagefuzz
