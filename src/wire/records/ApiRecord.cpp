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
    for (unsigned __int128 c = value.coefficient; c != 0 && count < 40; c /= 10)
        digits[count++] = char('0' + c % 10);
    if (count > 29) throw Error("a decimal's coefficient has more than 29 digits");
    int width = std::max(count, value.scale + 1);  // at least one digit before the point
    std::string text;
    text.reserve(static_cast<size_t>(width) + 2);
    if (value.negative && value.coefficient != 0) text += '-';
    for (int i = width - 1; i >= 0; --i) {
        if (i == value.scale - 1) text += '.';
        text += i < count ? digits[i] : '0';
    }
    return text;
}

}  // namespace player
