// Deferred app links arrive from outside the app: reading the referrer out of one must never crash; a link
// that is not one fails with an error the writer logs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/AnalyticsWriter.h"
#include "util/Error.h"
#include "util/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string link(reinterpret_cast<const char*>(data), size);
    try {
        auto query = player::AnalyticsWriter::ParseLinkQuery(link);
        for (const auto& [key, value] : query.values)
            if (value && !player::utf8::IsValid(*value)) __builtin_trap();  // values are always clean text
    } catch (const player::Error&) {
    }
    return 0;
}
