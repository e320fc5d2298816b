#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace player {

// Fills a format text of the translation table ("{0} rubies"): {N} takes values[N], "{{" and "}}" stand
// for one brace each. Format texts come from the server, so nothing in them may fail: a placeholder with
// no value or any other use of braces stays in the result as written, with a warning in the log naming
// the format text.
std::string FormatText(std::string_view format, const std::vector<std::string>& values) noexcept;
std::string FormatText(std::string_view format, std::initializer_list<std::string> values) noexcept;

}  // namespace player
