#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/OrderedMap.h"

namespace player {

// The story's variables and the small expression language in which scripts test and change them. All
// values are texts; numbers become numbers only inside EvalInt, Execute and Compare. The engine owns the
// one instance. No operation throws on any text.
//
// The language keeps its historical quirks on purpose, because stored scripts rely on them: ".." joins
// at its first unquoted occurrence, operators of conditions are found by plain text search (quotes do not
// protect "||", "&&", "==" or "!="), a condition with parentheses and no quote is evaluated numerically,
// an unset variable equals "0", and "x += 2" writes a variable named "x +".
class ScriptVariables {
public:
    using Map = OrderedMap<std::string, std::string>;

    // Name to value; names compare exactly.
    Map variables;
    // Ids of bought in-story items, each "1"; filled by the progress services, read by scripts. A name in
    // both maps reads as its value here.
    Map purchasedItems;

    // "true", "True" and "TRUE" give "1"; otherwise purchasedItems, then variables, then "".
    std::string GetValue(std::string_view name) const;
    // The value of an expression as text (concatenation, quoted literal, arithmetic, number, or a name).
    std::string Eval(std::string_view expression) const;
    // Names replaced by their integer values, then evaluated numerically (Calculate).
    int32_t EvalInt(std::string_view expression) const;
    // The truth of a condition ("||", "&&", "==", "!=", or numeric: positive is true).
    bool Compare(std::string_view condition) const;
    // Runs "name = expression", "name++" or "name--"; whether a variable was written.
    bool Execute(std::string_view statement);
    // Replaces tags such as '<variable player/>' by the story variables (last tag first; no evaluation).
    std::string ExpandVariableTags(std::string_view text) const;

    // Steps of the above, public for their callers' tests.
    // XPath 1.0 number(...) of the text after "+", "-", "*" get spaces around them and "/" and "%" become
    // "div" and "mod"; converted to int32 (+infinity and -infinity give the lowest int32, NaN gives 0, the
    // rest truncates and saturates). A malformed expression gives 0.
    static int32_t Calculate(std::string_view text);
    // Same text, or one empty and the other "0".
    static bool IsEquals(std::string_view a, std::string_view b);
    // Whether the end of this prefix lies inside a double-quoted literal.
    static bool IsEscaped(std::string_view prefix);
    // "||" as "+", "&&" as "*", "==" as "=", then EvalInt > 0.
    bool MathCompare(std::string_view text) const;

    // The integer reading of a value: optional white space around one optional sign and decimal digits.
    static bool ParseInteger(std::string_view text, int32_t& value);
};

}  // namespace player
