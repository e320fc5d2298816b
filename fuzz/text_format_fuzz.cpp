// Format texts come from the server's translation table: any text, with any values, must format without
// failing, and give exactly the format text back (braces undoubled) when there are no values to fill in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/services/Log.h"
#include "util/TextFormat.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte says how many values (0 to 3) follow the format text, each after a NUL.
    if (size == 0) return 0;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t count = data[0] % 4;
    std::vector<std::string> parts;
    for (size_t i = 0; i < count; ++i) {
        size_t nul = rest.rfind('\0');
        if (nul == std::string::npos) break;
        parts.insert(parts.begin(), rest.substr(nul + 1));
        rest.resize(nul);
    }
    const std::string format = rest;
    std::string out = player::FormatText(format, parts);

    // With no values nothing is filled in: the result is the format with "{{" and "}}" read as braces.
    std::string plain = player::FormatText(format, {});
    std::string expected;
    for (size_t i = 0; i < format.size(); ++i) {
        expected += format[i];
        if ((format[i] == '{' || format[i] == '}') && i + 1 < format.size() && format[i + 1] == format[i]) ++i;
    }
    if (plain != expected) std::abort();
    if (parts.empty() && out != plain) std::abort();
    return 0;
}
