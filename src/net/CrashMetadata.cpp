#include "net/CrashMetadata.h"

#include <string>

#include "platform/services/CrashMetadata.h"
#include "util/Utf8.h"

namespace player {

void CrashMetadata::SetMetadata(std::string_view key, std::optional<std::string_view> value) noexcept {
    try {
        std::string_view text = value.value_or(std::string_view());
        // Cut at a code point boundary, never inside a character.
        size_t pos = 0, points = 0;
        while (pos < text.size() && points < kMaxLength) {
            utf8::Next(text, pos);
            ++points;
        }
        platform::CrashMetadata::SetMetadata(key, text.substr(0, pos));
    } catch (...) {
        // A crash note is never worth a failure.
    }
}

}  // namespace player
