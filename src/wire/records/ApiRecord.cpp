/*
 * Writes integers and decimals as plain text and parses decimal text back. A decimal is a
 * coefficient, a sign and a scale, the number of digits after the point, so trailing zeros
 * survive: "1.50" is 150 with scale 2. Unfit text gives nullopt, while an unfit Decimal throws.
 */
#include "wire/records/ApiRecord.h"

#include <algorithm>

#include "util/Numbers.h"

namespace player {

std::string DecimalText(int32_t value) {
    return FormatInt(value);
}

std::string DecimalText(const Decimal& value) {
    if (value.scale < 0 || value.scale > 28)
        throw Error("a decimal's scale must lie between 0 and 28, not " + std::to_string(value.scale));
    char digits[40];  // least significant first
    int count = 0;
    // A 128-bit number has at most 39 digits, so the array suffices. Zero yields no digits; the
    // padding below supplies its "0".
    for (unsigned __int128 c = value.coefficient; c != 0 && count < 40; c /= 10)
        digits[count++] = char('0' + c % 10);
    if (count > 29) throw Error("a decimal's coefficient has more than 29 digits");
    // Coefficient 5 with scale 3 gives width 4 and the text 0.005.
    int width = std::max(count, value.scale + 1);  // at least one digit before the point
    std::string text;
    text.reserve(static_cast<size_t>(width) + 2);
    // Zero never gets a sign.
    if (value.negative && value.coefficient != 0) text += '-';
    for (int i = width - 1; i >= 0; --i) {
        if (i == value.scale - 1) text += '.';
        text += i < count ? digits[i] : '0';
    }
    return text;
}

std::optional<Decimal> ParseDecimal(std::string_view text) {
    Decimal value;
    if (!text.empty() && text.front() == '-') {
        value.negative = true;
        text.remove_prefix(1);
    }
    size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // 38 digits at most, so the coefficient cannot overflow before its significant digits are counted.
    if (whole.empty() || (point != std::string_view::npos && fraction.empty()) || fraction.size() > 28 ||
        whole.size() + fraction.size() > 38)
        return std::nullopt;
    int digits = 0;
    for (std::string_view part : {whole, fraction})
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            // Leading zeros do not count: "0.005" has one significant digit.
            if (value.coefficient != 0 || c != '0') ++digits;
            value.coefficient = value.coefficient * 10 + static_cast<unsigned>(c - '0');
        }
    if (digits > 29) return std::nullopt;
    value.scale = static_cast<int32_t>(fraction.size());
    return value;
}

}  // namespace player
