#pragma once

// What the server API records have in common: one C++ type per wire kind, so that each kind is one entry
// of the record formatter registry, the prefix of their stored names, and the small helpers their setters
// share. The records themselves are declared one family per file pair in this folder, each with its wire
// form in its PLAYER_DEFINE_RECORD declaration; no record has a formatter of its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/OrderedMap.h"
#include "util/Record.h"

namespace player {

// Every API record is stored as this prefix followed by its name, e.g. "Api.LoginResponse".
inline constexpr std::string_view kApiRecordPrefix = "Api.";

// The wire kinds. Texts, lists and maps may be absent (nil on the wire), which is not the same as empty.
using ApiText = std::optional<std::string>;
using ApiTextList = std::optional<std::vector<ApiText>>;
template <class T>
using ApiList = std::optional<std::vector<std::shared_ptr<T>>>;
using ApiTextMap = std::optional<OrderedMap<std::string, ApiText>>;
using ApiCountMap = std::optional<OrderedMap<std::string, int32_t>>;
using ApiCountMapList = std::optional<std::vector<ApiCountMap>>;

// The decimal text that the requests send for a number: digits with a leading "-" when negative.
std::string DecimalText(int32_t value);

// A decimal number as a store reports a price: a sign, a coefficient of up to 29 digits and a scale of 0 to
// 28 (the digits after the point), so 1.50 is {false, 150, 2}.
struct Decimal {
    bool negative = false;
    unsigned __int128 coefficient = 0;
    int32_t scale = 0;
};

// Its invariant text: "-" when negative, at least one digit before the point, exactly `scale` digits after
// it, no separators and never an exponent ("0.00", "1.50", "160"). A coefficient of more than 29 digits or a
// scale outside 0 to 28 fails.
std::string DecimalText(const Decimal& value);

// The decimal of such a text (as a store writes its prices): an optional "-", digits, and optionally a "."
// with digits after it; the scale is the count of those. Nothing for any other text, or one beyond 29
// digits or a scale of 28.
std::optional<Decimal> ParseDecimal(std::string_view text);

// A setter of a request fills one of its commands; a request read back from the wire may lack it.
template <class T>
T& RequiredCommand(const std::shared_ptr<T>& command, std::string_view request, std::string_view member) {
    if (!command) throw Error(std::string(request) + " has no " + std::string(member));
    return *command;
}

}  // namespace player
