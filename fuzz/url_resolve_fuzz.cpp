// Addresses for the URL providers come from the server (banners, announcements): parsing and joining any
// text must never crash, and with foreign addresses refused nothing outside the base is answered.
#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/resources/UrlResourceProvider.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool hasBase = data[0] & 1, foreign = data[0] & 2;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t split = text.find('\n');
    std::string base = split == std::string::npos ? std::string() : text.substr(0, split);
    std::string name = split == std::string::npos ? text : text.substr(split + 1);

    using player::UrlResourceProvider;
    bool absolute = UrlResourceProvider::IsAbsoluteUri(name);
    for (char c : name)
        if (absolute && static_cast<unsigned char>(c) <= 0x20) __builtin_trap();
    UrlResourceProvider provider(base, foreign);
    if (provider.baseUrl() && !UrlResourceProvider::IsAbsoluteUri(*provider.baseUrl())) __builtin_trap();
    std::optional<std::string> b;
    if (hasBase) b = base;
    auto location = UrlResourceProvider::Resolve(b, foreign, name);
    if (!b && location != name) __builtin_trap();
    if (b && absolute && !foreign && location && location->compare(0, b->size(), *b) != 0) __builtin_trap();
    if (b && !absolute && !location) __builtin_trap();
    return 0;
}
