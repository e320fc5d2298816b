#pragma once

#include <optional>

#include "image/DecodedTexture.h"

namespace player {

// KTX 1.1 containers of GPU-ready pixel data. The level data is handed over as stored (not re-encoded and
// not flipped); only RGB rows lose their 4-byte row padding.
class KtxDecoder {
public:
    // At least 12 bytes starting with the KTX 1.1 file identifier.
    static bool IsKtx(ByteView data);
    // Nothing for data that is not a little-endian KTX 1.1 file of a supported internal format, or whose
    // levels do not hold what the header claims.
    static std::optional<DecodedTexture> LoadKtx(ByteView data);
};

}  // namespace player
