#include "image/WebPDecoder.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "image/ByteReader.h"
#include "platform/services/Log.h"

namespace player {

namespace {

// WebPDecodeRGBAInto of libwebp's decode.h.
using DecodeRgbaInto = uint8_t* (*)(const uint8_t* data, size_t dataSize, uint8_t* output, size_t outputSize,
                                    int outputStride);

struct Library {
    std::string name = "libwebp.so.7";
    void* handle = nullptr;
    DecodeRgbaInto decode = nullptr;
};

Library& TheLibrary() {
    static Library library;
    return library;
}

// Looked up on first use and kept once found; until then every call tries again and logs again.
DecodeRgbaInto FindDecoder() {
    Library& lib = TheLibrary();
    if (lib.decode) return lib.decode;
    if (!lib.handle) {
        lib.handle = dlopen(lib.name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib.handle) {
            const char* why = dlerror();
            platform::Log::Error(std::string("WebP Library not found: ") + (why ? why : lib.name.c_str()));
            return nullptr;
        }
    }
    dlerror();
    void* symbol = dlsym(lib.handle, "WebPDecodeRGBAInto");
    if (!symbol) {
        const char* why = dlerror();
        platform::Log::Error(std::string("LoadWebP function not found in WebP library: ") +
                             (why ? why : "WebPDecodeRGBAInto"));
        return nullptr;
    }
    lib.decode = reinterpret_cast<DecodeRgbaInto>(symbol);
    return lib.decode;
}

bool FourCc(ByteView data, size_t at, const char* code) {
    return at + 4 <= data.size() && std::memcmp(data.data() + at, code, 4) == 0;
}

// An extended file whose header says it is animated (VP8X flag bit 1).
bool IsAnimated(ByteView data) {
    return FourCc(data, 12, "VP8X") && data.size() > 20 && (data[20] & 0x02) != 0;
}

}  // namespace

bool WebPDecoder::IsWebP(ByteView data) {
    return data.size() >= 16 && FourCc(data, 0, "RIFF") && FourCc(data, 8, "WEBP");
}

WebPDecoder::Size WebPDecoder::GetWebPSize(ByteView data) {
    Size size;
    const size_t length = data.size();
    if (length < 8) return size;
    size_t pos = 12;
    while (pos < length - 8) {
        uint32_t chunkSize = 0;
        ByteReader::U32LEAt(data, pos + 4, chunkSize);
        if (FourCc(data, pos, "VP8L") && length >= 12 && pos < length - 12) {
            size.width = (data[pos + 9] | (data[pos + 10] & 0x3F) << 8) + 1;
            size.height = ((data[pos + 10] >> 6) | data[pos + 11] << 2 | (data[pos + 12] & 0x0F) << 10) + 1;
            size.found = size.width > 0;
            return size;
        }
        if (FourCc(data, pos, "VP8 ") && length >= 17 && pos < length - 17) {
            size.width = data[pos + 14] | (data[pos + 15] & 0x3F) << 8;
            size.height = data[pos + 16] | (data[pos + 17] & 0x3F) << 8;
            size.found = size.width > 0 && size.height > 0;
            return size;
        }
        uint64_t next = uint64_t(pos) + 8 + chunkSize + (chunkSize & 1);
        if (next >= length) break;
        pos = static_cast<size_t>(next);
    }
    return Size{};
}

void WebPDecoder::FlipRows(std::span<uint8_t> pixels, int rowBytes, int rows) {
    if (rowBytes <= 0 || rows <= 1 || uint64_t(rowBytes) * uint64_t(rows) > pixels.size()) return;
    const size_t row = static_cast<size_t>(rowBytes);
    const size_t half = row * static_cast<size_t>(rows) / 2;
    const size_t last = static_cast<size_t>(rows - 1) * row;
    for (size_t top = 0; top < half; top += row)
        std::swap_ranges(pixels.begin() + static_cast<ptrdiff_t>(top), pixels.begin() + static_cast<ptrdiff_t>(top + row),
                         pixels.begin() + static_cast<ptrdiff_t>(last - top));
}

std::optional<DecodedTexture> WebPDecoder::LoadWebP(ByteView data) {
    if (data.empty()) return std::nullopt;
    Size size = GetWebPSize(data);
    if (!size.found) {
        if (IsWebP(data) && IsAnimated(data)) platform::Log::Warning("Animated WebP images are not supported");
        return std::nullopt;
    }
    const uint64_t bytes = uint64_t(size.width) * uint64_t(size.height) * 4;
    if (!WithinTextureLimits("WebP", size.width, size.height, bytes)) return std::nullopt;
    DecodeRgbaInto decode = FindDecoder();
    if (!decode) return std::nullopt;

    const int rowBytes = size.width * 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(bytes), 0);
    if (!decode(data.data(), data.size(), pixels.data(), pixels.size(), rowBytes)) return std::nullopt;
    FlipRows(pixels, rowBytes, size.height);

    DecodedTexture texture;
    texture.format = platform::TextureFormat::RGBA32;
    texture.width = size.width;
    texture.height = size.height;
    texture.data = std::move(pixels);
    return texture;
}

void WebPDecoder::SetLibraryName(std::string name) {
    Library& lib = TheLibrary();
    lib.name = std::move(name);
    if (lib.handle) dlclose(lib.handle);
    lib.handle = nullptr;
    lib.decode = nullptr;
}

}  // namespace player
