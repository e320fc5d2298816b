#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace player {

// Float to int32: truncation toward zero, saturation at the int32 limits, NaN gives 0.
int32_t ToInt32Saturated(double value);

// Whether a double truncated toward zero fits an int32 (false for NaN and infinities).
bool FitsInt32(double value);

// Locale-free number texts. Floats are written in the shortest form that reads back to the same value.
std::string FormatInt(int64_t value);
std::string FormatFloat(float value);
std::string FormatDouble(double value);

// Locale-free parsing of a whole text; nothing for an empty, partial or out-of-range text.
std::optional<int32_t> ParseInt32(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

}  // namespace player
