/*
 * Reads uncompressed and run-length TGA pictures of 24 or 32 bits. TgaHeader::Read only collects
 * the fields, IsSupported judges them, and DecodePixels returns the pixels in the file's row and
 * byte order. LoadTga calls them in that sequence, then turns the rows so that the bottom one
 * comes first and settles the colour order.
 */
#include "image/TgaDecoder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "image/ByteReader.h"
#include "platform/services/Log.h"

namespace player {

std::optional<TgaHeader> TgaHeader::Read(ByteView data) {
    if (data.size() < kSize) return std::nullopt;
    TgaHeader h;
    // Puts two bytes together with the low one first: 0x00, 0x01 gives 256. It has no bounds check
    // of its own and relies on the size test above.
    auto u16 = [&](size_t at) { return data[at] | (data[at + 1] << 8); };
    h.idLength = data[0];
    h.colorMapType = data[1];
    h.imageType = data[2];
    h.colorMapFirst = u16(3);
    h.colorMapLength = u16(5);
    h.colorMapEntrySize = data[7];
    h.xOrigin = u16(8);
    h.yOrigin = u16(10);
    h.width = u16(12);
    h.height = u16(14);
    h.pixelDepth = data[16];
    h.descriptor = data[17];
    h.file = data;
    return h;
}

// TGA has no signature at its start, so this test also serves IsTga as recognition. A depth of 8
// passes here and is refused by LoadTga, which logs the reason.
bool TgaHeader::IsSupported() const {
    return colorMapType == 0 && colorMapFirst == 0 && colorMapLength == 0 && colorMapEntrySize == 0 &&
           (pixelDepth == 8 || pixelDepth == 24 || pixelDepth == 32);
}

std::optional<std::vector<uint8_t>> TgaHeader::DecodePixels() const {
    const size_t bpp = static_cast<size_t>(pixelDepth / 8);
    // Computed in 64 bits, since two 16-bit sides times 4 bytes can exceed 32 bits.
    const uint64_t size = uint64_t(width) * bpp * uint64_t(height);
    if (size > 0x7FFFFFFF) return std::nullopt;
    // The pixels follow the header and an identification field of idLength bytes.
    const size_t start = kSize + static_cast<size_t>(idLength);
    if (start > file.size()) return std::nullopt;
    ByteReader in(file, start);

    if (!IsRunLength()) {
        auto bytes = in.Bytes(static_cast<size_t>(size));
        if (bytes.size() != size) return std::nullopt;
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // A packet yields at most 128 pixels from 1 + bpp bytes: refuse data that cannot fill the picture before
    // allocating for it.
    uint64_t pixels = uint64_t(width) * uint64_t(height);
    // For 300 pixels of 3 bytes at least 3 packets are needed, so fewer than 12 remaining bytes
    // cannot be enough.
    if (in.remaining() < (pixels + 127) / 128 * (1 + bpp)) return std::nullopt;
    std::vector<uint8_t> out(static_cast<size_t>(size), 0);
    size_t pos = 0;
    while (pos < out.size()) {
        uint8_t h;
        if (!in.U8(h)) return std::nullopt;
        // The low 7 bits hold the count less one, and the top bit selects the kind: 0x82 repeats
        // one pixel 3 times, 0x02 is followed by 3 separate pixels.
        size_t count = static_cast<size_t>(h & 0x7F) + 1;
        // A packet that would run past the end of the picture fails the whole decode, which keeps
        // the copies below inside out.
        if (count * bpp > out.size() - pos) return std::nullopt;
        if (h & 0x80) {
            auto pixel = in.Bytes(bpp);
            if (pixel.size() != bpp) return std::nullopt;
            for (size_t i = 0; i < count; ++i, pos += bpp) std::memcpy(out.data() + pos, pixel.data(), bpp);
        } else {
            auto run = in.Bytes(count * bpp);
            if (run.size() != count * bpp) return std::nullopt;
            std::memcpy(out.data() + pos, run.data(), run.size());
            pos += run.size();
        }
    }
    return out;
}

bool TgaDecoder::IsTga(ByteView data) {
    auto header = TgaHeader::Read(data);
    return header && header->IsSupported();
}

std::optional<DecodedTexture> TgaDecoder::LoadTga(ByteView data) {
    auto header = TgaHeader::Read(data);
    if (!header || !header->IsSupported()) return std::nullopt;
    if (header->pixelDepth == 8) {
        platform::Log::Warning("Unsupported TGA pixel depth: 8");
        return std::nullopt;
    }
    // Leaves before the limit check, which would log an empty picture as too large.
    if (header->width == 0 || header->height == 0) return std::nullopt;
    const size_t bpp = static_cast<size_t>(header->pixelDepth / 8);
    // Comes before DecodePixels so that an oversized claim is turned away before memory is taken
    // for it.
    if (!WithinTextureLimits("TGA", header->width, header->height,
                             uint64_t(header->width) * uint64_t(header->height) * bpp))
        return std::nullopt;
    auto pixels = header->DecodePixels();
    if (!pixels) return std::nullopt;

    const size_t rowBytes = static_cast<size_t>(header->width) * bpp;
    const size_t rows = static_cast<size_t>(header->height);
    if (header->TopRowFirst()) {
        // Swaps rows from both ends towards the middle; with an odd number of rows the middle one
        // stays in place.
        for (size_t i = 0; i < rows / 2; ++i)
            std::swap_ranges(pixels->begin() + static_cast<ptrdiff_t>(i * rowBytes),
                             pixels->begin() + static_cast<ptrdiff_t>((i + 1) * rowBytes),
                             pixels->begin() + static_cast<ptrdiff_t>((rows - 1 - i) * rowBytes));
    }
    DecodedTexture texture;
    texture.width = header->width;
    texture.height = header->height;
    if (bpp == 3) {
        // 24-bit pixels are stored B, G, R and are exchanged to fit RGB24. 32-bit pixels keep
        // their order, because BGRA32 describes them as they are.
        for (size_t i = 0; i + 2 < pixels->size(); i += 3) std::swap((*pixels)[i], (*pixels)[i + 2]);
        texture.format = platform::TextureFormat::RGB24;
    } else {
        texture.format = platform::TextureFormat::BGRA32;
    }
    texture.data = std::move(*pixels);
    return texture;
}

}  // namespace player
