#include "image/WebPDecoder.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "image/ByteReader.h"
#include "platform/services/Log.h"

namespace player {

namespace {

// The entry points of libwebp's decoding API that are used, as its shared library exports them.
// What WebPGetFeatures fills in (libwebp's WebPBitstreamFeatures).
struct Features {
    int width;
    int height;
    int hasAlpha;
    int hasAnimation;
    int format;
    uint32_t pad[5];
};
// WebPGetFeatures is an inline wrapper around this, passing the decoder's ABI version; libwebp accepts any
// version with its major number (2 for every libwebp 1.x).
using GetFeatures = int (*)(const uint8_t* data, size_t dataSize, Features* features, int abiVersion);
constexpr int kDecoderAbiVersion = 0x0209;
constexpr int kStatusOk = 0;
// Decodes into a buffer that libwebp allocates, only once the bitstream's own headers have decoded.
using DecodeRgba = uint8_t* (*)(const uint8_t* data, size_t dataSize, int* width, int* height);
using Free = void (*)(void* pointer);

struct Library {
    std::string name = "libwebp.so.7";
    void* handle = nullptr;
    GetFeatures getFeatures = nullptr;
    DecodeRgba decode = nullptr;
    Free free = nullptr;
};

Library& TheLibrary() {
    static Library library;
    return library;
}

void* Symbol(void* handle, const char* name) {
    dlerror();
    void* symbol = dlsym(handle, name);
    if (!symbol) {
        const char* why = dlerror();
        platform::Log::Error(std::string("LoadWebP function not found in WebP library: ") + (why ? why : name));
    }
    return symbol;
}

// Looked up on first use and kept once found; until then every call tries again and logs again.
const Library* FindLibrary() {
    Library& lib = TheLibrary();
    if (lib.decode) return &lib;
    if (!lib.handle) {
        lib.handle = dlopen(lib.name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib.handle) {
            const char* why = dlerror();
            platform::Log::Error(std::string("WebP Library not found: ") + (why ? why : lib.name.c_str()));
            return nullptr;
        }
    }
    void* features = Symbol(lib.handle, "WebPGetFeaturesInternal");
    void* decode = features ? Symbol(lib.handle, "WebPDecodeRGBA") : nullptr;
    void* free = decode ? Symbol(lib.handle, "WebPFree") : nullptr;
    if (!free) return nullptr;
    lib.getFeatures = reinterpret_cast<GetFeatures>(features);
    lib.free = reinterpret_cast<Free>(free);
    lib.decode = reinterpret_cast<DecodeRgba>(decode);
    return &lib;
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
    const Library* lib = FindLibrary();
    if (!lib) return std::nullopt;
    // libwebp validates the headers first: nothing is allocated for a picture it would refuse. The size
    // it reads (the canvas of an extended file) is the one the pixels come in.
    Features features{};
    if (lib->getFeatures(data.data(), data.size(), &features, kDecoderAbiVersion) != kStatusOk) return std::nullopt;
    if (features.hasAnimation) {
        platform::Log::Warning("Animated WebP images are not supported");
        return std::nullopt;
    }
    const uint64_t bytes = uint64_t(std::max(features.width, 0)) * uint64_t(std::max(features.height, 0)) * 4;
    if (!WithinTextureLimits("WebP", features.width, features.height, bytes)) return std::nullopt;

    // The pixel buffer is made by libwebp once the bitstream's own headers decode, so a file that only
    // claims a large size never costs its memory; the rows come top first and are taken over bottom first.
    int width = 0, height = 0;
    uint8_t* decoded = lib->decode(data.data(), data.size(), &width, &height);
    if (!decoded) return std::nullopt;
    if (width != features.width || height != features.height) {
        lib->free(decoded);
        return std::nullopt;
    }
    const size_t rowBytes = size_t(width) * 4;
    DecodedTexture texture;
    texture.format = platform::TextureFormat::RGBA32;
    texture.width = width;
    texture.height = height;
    texture.data.reserve(static_cast<size_t>(bytes));
    for (int row = height - 1; row >= 0; --row) {
        const uint8_t* begin = decoded + size_t(row) * rowBytes;
        texture.data.insert(texture.data.end(), begin, begin + rowBytes);
    }
    lib->free(decoded);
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
