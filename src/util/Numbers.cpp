#include "util/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace player {

int32_t ToInt32Saturated(double value) {
    if (std::isnan(value)) return 0;
    double t = std::trunc(value);
    if (t >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (t <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(t);
}

bool FitsInt32(double value) {
    if (!std::isfinite(value)) return false;
    double t = std::trunc(value);
    return t >= -2147483648.0 && t <= 2147483647.0;
}

std::string FormatInt(int64_t value) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string FormatFloat(float value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string FormatDouble(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

namespace {
template <class T>
std::optional<T> ParseWhole(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const char* begin = text.data();
    if (*begin == '+') ++begin;  // from_chars refuses a plus sign; texts from content may carry one
    T value{};
    auto r = std::from_chars(begin, text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}
}  // namespace

std::optional<int32_t> ParseInt32(std::string_view text) { return ParseWhole<int32_t>(text); }
std::optional<int64_t> ParseInt64(std::string_view text) { return ParseWhole<int64_t>(text); }
std::optional<float> ParseFloat(std::string_view text) { return ParseWhole<float>(text); }
std::optional<double> ParseDouble(std::string_view text) { return ParseWhole<double>(text); }

}  // namespace player
