#pragma once

#include <string_view>

namespace platform {

// Whether a JSON text nests lists and objects more than `limit` deep, found by one pass over the text
// without parsing it, so a recursive parser can be kept from such text without a callback on every value.
// Brackets inside strings do not count; the text need not be valid JSON (the parser says what is wrong).
bool JsonNestsDeeperThan(std::string_view text, int limit);

}  // namespace platform
