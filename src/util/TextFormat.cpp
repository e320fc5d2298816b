#include "util/TextFormat.h"

#include "platform/services/Log.h"

namespace player {

namespace {

// The index of a placeholder "{digits}" starting at `open`, and where it ends; -1 when it is no such
// placeholder or its index is out of any sane range.
long PlaceholderIndex(std::string_view format, size_t open, size_t& close) {
    size_t i = open + 1;
    long index = 0;
    size_t digits = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        if (++digits > 6) return -1;
        index = index * 10 + (format[i] - '0');
        ++i;
    }
    if (digits == 0 || i >= format.size() || format[i] != '}') return -1;
    close = i;
    return index;
}

}  // namespace

std::string FormatText(std::string_view format, const std::vector<std::string>& values) noexcept {
    try {
        std::string out;
        out.reserve(format.size() + 16);
        bool odd = false;
        for (size_t i = 0; i < format.size(); ++i) {
            char c = format[i];
            if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
                out += '{';
                ++i;
                continue;
            }
            if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            if (c == '{') {
                size_t close = 0;
                long index = PlaceholderIndex(format, i, close);
                if (index >= 0 && static_cast<size_t>(index) < values.size()) {
                    out += values[static_cast<size_t>(index)];
                    i = close;
                    continue;
                }
                odd = true;
            } else if (c == '}') {
                odd = true;
            }
            out += c;
        }
        if (odd) platform::Log::Warning("Format text has a placeholder without a value: " + std::string(format));
        return out;
    } catch (...) {
        // Out of memory: the format text itself is the best there is.
        try {
            return std::string(format);
        } catch (...) {
            return {};
        }
    }
}

std::string FormatText(std::string_view format, std::initializer_list<std::string> values) noexcept {
    try {
        return FormatText(format, std::vector<std::string>(values));
    } catch (...) {
        return {};
    }
}

}  // namespace player
