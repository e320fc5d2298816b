/*
 * Evaluates the small expression language of scripts over two maps of text values. Execute writes
 * variables, Compare answers conditions and ExpandVariableTags fills values into text. Eval yields
 * text and sends arithmetic to EvalInt, which swaps names for integers before Calculate has
 * pugixml compute the result as XPath. Arithmetic that cannot be parsed counts as 0 instead of
 * raising an error.
 */
#include "engine/ScriptVariables.h"

#include <cmath>
#include <limits>
#include <utility>

#include <pugixml.hpp>

#include "util/Numbers.h"
#include "util/Utf8.h"

namespace player {

namespace {

// White space as trimming counts it: the space separators and the control and line separators.
bool IsWhiteSpace(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
        case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// The length of the text without the white space at its end (ill-formed bytes are not white space).
size_t EndWithoutWhiteSpace(std::string_view text, size_t begin) {
    size_t end = text.size();
    while (end > begin) {
        // Steps back over at most three continuation bytes to the lead byte of the last character,
        // since UTF-8 can only be decoded forwards.
        size_t start = end - 1;
        while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        size_t pos = start;
        char32_t c = utf8::Next(text, pos);
        // A character that does not end exactly at the end means ill-formed bytes, which stay in
        // the text.
        if (pos != end || !IsWhiteSpace(c)) break;
        end = start;
    }
    return end;
}

// For a text of white space only, begin reaches the end and the result is empty.
std::string_view Trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t pos = begin;
        if (!IsWhiteSpace(utf8::Next(text, pos))) break;
        begin = pos;
    }
    return text.substr(begin, EndWithoutWhiteSpace(text, begin) - begin);
}

std::string_view TrimEnd(std::string_view text) { return text.substr(0, EndWithoutWhiteSpace(text, 0)); }

// Number characters of the Basic Multilingual Plane (general categories Nd, Nl and No, Unicode 14).
// Characters beyond it count as two halves that are not numbers, as text of the original platform did.
constexpr std::pair<char32_t, char32_t> kNumberRanges[] = {
    {0x0030, 0x0039}, {0x00B2, 0x00B3}, {0x00B9, 0x00B9}, {0x00BC, 0x00BE}, {0x0660, 0x0669}, {0x06F0, 0x06F9},
    {0x07C0, 0x07C9}, {0x0966, 0x096F}, {0x09E6, 0x09EF}, {0x09F4, 0x09F9}, {0x0A66, 0x0A6F}, {0x0AE6, 0x0AEF},
    {0x0B66, 0x0B6F}, {0x0B72, 0x0B77}, {0x0BE6, 0x0BF2}, {0x0C66, 0x0C6F}, {0x0C78, 0x0C7E}, {0x0CE6, 0x0CEF},
    {0x0D58, 0x0D5E}, {0x0D66, 0x0D78}, {0x0DE6, 0x0DEF}, {0x0E50, 0x0E59}, {0x0ED0, 0x0ED9}, {0x0F20, 0x0F33},
    {0x1040, 0x1049}, {0x1090, 0x1099}, {0x1369, 0x137C}, {0x16EE, 0x16F0}, {0x17E0, 0x17E9}, {0x17F0, 0x17F9},
    {0x1810, 0x1819}, {0x1946, 0x194F}, {0x19D0, 0x19DA}, {0x1A80, 0x1A89}, {0x1A90, 0x1A99}, {0x1B50, 0x1B59},
    {0x1BB0, 0x1BB9}, {0x1C40, 0x1C49}, {0x1C50, 0x1C59}, {0x2070, 0x2070}, {0x2074, 0x2079}, {0x2080, 0x2089},
    {0x2150, 0x2182}, {0x2185, 0x2189}, {0x2460, 0x249B}, {0x24EA, 0x24FF}, {0x2776, 0x2793}, {0x2CFD, 0x2CFD},
    {0x3007, 0x3007}, {0x3021, 0x3029}, {0x3038, 0x303A}, {0x3192, 0x3195}, {0x3220, 0x3229}, {0x3248, 0x324F},
    {0x3251, 0x325F}, {0x3280, 0x3289}, {0x32B1, 0x32BF}, {0xA620, 0xA629}, {0xA6E6, 0xA6EF}, {0xA830, 0xA835},
    {0xA8D0, 0xA8D9}, {0xA900, 0xA909}, {0xA9D0, 0xA9D9}, {0xA9F0, 0xA9F9}, {0xAA50, 0xAA59}, {0xABF0, 0xABF9},
    {0xFF10, 0xFF19},
};

// Relies on the ranges being sorted: the first one that starts above c ends the search. 0x00BA
// passes 0x00B9 and stops at 0x00BC, so it is no number.
bool IsNumberChar(char32_t c) {
    for (auto& [lo, hi] : kNumberRanges) {
        if (c < lo) return false;
        if (c <= hi) return true;
    }
    return false;
}

// Every character a number character (true for the empty text).
bool AllNumberChars(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        // An ill-formed byte decodes as U+FFFD, which is no number.
        if (!IsNumberChar(utf8::Next(text, pos))) return false;
    }
    return true;
}

// ASCII only, so bytes of longer UTF-8 characters never belong to a name inside arithmetic.
bool IsIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

// Works left to right and does not search the replacements again. The searched text must not be
// empty, as it would match at the same position for ever.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    for (;;) {
        size_t at = text.find(from, pos);
        if (at == std::string_view::npos) break;
        out.append(text, pos, at - pos);
        out.append(to);
        pos = at + from.size();
    }
    out.append(text, pos, std::string_view::npos);
    return out;
}

// The result points into the map, so it holds only while that entry stays in place; null means
// there is no such name.
const std::string* Lookup(const ScriptVariables::Map& map, std::string_view name) {
    auto it = map.find(std::string(name));
    return it == map.end() ? nullptr : &it->second;
}

// The one-element document whose root is the context of every numeric evaluation.
const pugi::xml_document& NumberContext() {
    // Built on first use and never freed, so it stays valid even while other statics are being
    // destroyed.
    static const pugi::xml_document* doc = [] {
        auto* d = new pugi::xml_document();
        d->append_child("r");
        return d;
    }();
    return *doc;
}

// Division by zero ends here: 0/0 is NaN and gives 0, while 5/0 is infinite and gives -2147483648,
// which a condition counts as false.
int32_t ToScriptInt(double value) {
    if (std::isnan(value)) return 0;
    if (std::isinf(value)) return std::numeric_limits<int32_t>::min();  // both infinities, as stored scripts expect
    return ToInt32Saturated(value);
}

}  // namespace

// Takes one optional sign and decimal digits, with ASCII white space around them. On failure the
// output is left untouched, so callers set their own default.
bool ScriptVariables::ParseInteger(std::string_view text, int32_t& value) {
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t b = 0, e = text.size();
    while (b < e && space(text[b])) ++b;
    while (e > b && space(text[e - 1])) --e;
    bool negative = false;
    if (b < e && (text[b] == '+' || text[b] == '-')) negative = text[b++] == '-';
    if (b == e) return false;
    int64_t v = 0;
    for (size_t i = b; i < e; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // Stopping here keeps the 64-bit sum from overflowing on long input. 2147483648 itself
        // must pass, because "-2147483648" is valid; without the minus, the range check below
        // refuses it.
        if (v > int64_t{1} << 31) return false;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// Purchased items hide variables of the same name. An unknown name gives the empty text, which
// IsEquals treats as equal to "0" and arithmetic counts as 0.
std::string ScriptVariables::GetValue(std::string_view name) const {
    if (name == "true" || name == "True" || name == "TRUE") return "1";
    if (!name.empty()) {
        if (auto* v = Lookup(purchasedItems, name)) return *v;
        if (auto* v = Lookup(variables, name)) return *v;
    }
    return {};
}

// Tells whether the position right after the prefix lies inside a string literal.
bool ScriptVariables::IsEscaped(std::string_view prefix) {
    // Quotes written as \" do not count; the rest toggle between inside and outside a literal.
    size_t quotes = 0;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (prefix[i] == '"' && (i == 0 || prefix[i - 1] != '\\')) ++quotes;
    return quotes % 2 == 1;
}

// Tries the forms in a fixed order: concatenation, quoted literal, arithmetic, plain number,
// variable name. With name set to Ann, "Hi " .. name .. "!" is taken apart from the left and gives
// Hi Ann!.
std::string ScriptVariables::Eval(std::string_view expression) const {
    std::string joined;
    std::string_view text = expression;
    // ".." splits at its first unquoted occurrence and both sides are evaluated on their own; the right
    // side is walked here rather than by recursion, so long chains cannot exhaust the stack.
    for (;;) {
        if (text.empty()) return joined;
        text = Trim(text);
        size_t quotes = 0, counted = 0, split = std::string_view::npos;
        // The quote count carries over from one ".." to the next, so each character before a split
        // is looked at once.
        for (size_t at = text.find(".."); at != std::string_view::npos; at = text.find("..", at + 2)) {
            for (; counted < at; ++counted)
                if (text[counted] == '"' && (counted == 0 || text[counted - 1] != '\\')) ++quotes;
            if (quotes % 2 == 0) {
                split = at;
                break;
            }
        }
        if (split == std::string_view::npos) break;
        joined += Eval(text.substr(0, split));  // holds no unquoted "..", so this does not recurse further
        text = text.substr(split + 2);
    }

    if (!text.empty() && text.front() == '"' && text.back() == '"') {
        std::string_view inner = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();
        return joined + ReplaceAll(inner, "\\\"", "\"");
    }
    // Comes before the number test and the lookup, so an unquoted text with an operator is
    // arithmetic: 10-3 gives 7. Plain digits are copied as written, so 007 keeps its zeros while
    // 007+0 gives 7.
    if (text.find_first_of("*+-/%|&()") != std::string_view::npos) return joined + FormatInt(EvalInt(text));
    if (AllNumberChars(text)) return joined + std::string(text);
    return joined + GetValue(text);
}

// Replaces each name with its integer value, or 0 if it has none. With gold at 5 and bonus unset,
// gold * 2 + bonus becomes 5 * 2 + 0, which is 10. Names are gone before Calculate writes the
// words div and mod, so a variable called div is looked up like the others.
int32_t ScriptVariables::EvalInt(std::string_view expression) const {
    std::string rewritten;
    rewritten.reserve(expression.size());
    size_t i = 0;
    while (i < expression.size()) {
        if (!IsIdentifierStart(expression[i])) {
            rewritten.push_back(expression[i++]);
            continue;
        }
        size_t start = i;
        while (i < expression.size() && IsIdentifierPart(expression[i])) ++i;
        int32_t value = 0;
        if (!ParseInteger(GetValue(expression.substr(start, i - start)), value)) value = 0;
        rewritten += FormatInt(value);
    }
    return Calculate(rewritten);
}

// Translates the operators into XPath, with spaces so that div and mod stand as separate words:
// 7/2 becomes number(7 div 2). A comparison inside yields 1 or 0. An empty text becomes number(),
// which reads the empty context document, gets NaN and so returns 0.
int32_t ScriptVariables::Calculate(std::string_view text) {
    std::string xpath = "number(";
    xpath.reserve(text.size() * 2 + 8);
    for (char c : text) {
        switch (c) {
            case '+': xpath += " + "; break;
            case '-': xpath += " - "; break;
            case '*': xpath += " * "; break;
            case '/': xpath += " div "; break;
            case '%': xpath += " mod "; break;
            default: xpath.push_back(c);
        }
    }
    xpath.push_back(')');
    // A NUL would end the expression early; such a text is malformed anyway.
    if (xpath.find('\0') != std::string::npos) return 0;
    // Text that is not valid XPath throws when the query is built and counts as 0.
    try {
        pugi::xpath_query query(xpath.c_str());
        return ToScriptInt(query.evaluate_number(NumberContext()));
    } catch (const pugi::xpath_exception&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// Compares as text, so "01" and "1" differ. Empty equals "0", which lets a script test a variable
// that was never set against 0.
bool ScriptVariables::IsEquals(std::string_view a, std::string_view b) {
    return a == b || (a.empty() && b == "0") || (b.empty() && a == "0");
}

// Turns logic into arithmetic on 1 and 0, where a positive result is true. With a at 1 and b at 2,
// (a == 1) && (b == 3) becomes (1 = 1) * (2 = 3), which is 0 and so false.
bool ScriptVariables::MathCompare(std::string_view text) const {
    std::string s = ReplaceAll(text, "||", "+");
    s = ReplaceAll(s, "&&", "*");
    s = ReplaceAll(s, "==", "=");
    return EvalInt(s) > 0;
}

// Splits at "||" before "&&", so "&&" binds tighter: a == 1 || b == 2 && c == 3 tests a alone
// first, then the other two together. Evaluation stops as soon as the answer is known. An empty
// condition, or nothing after a last operator, is false.
bool ScriptVariables::Compare(std::string_view condition) const {
    constexpr auto npos = std::string_view::npos;
    // The remaining text is always a suffix of the condition, so whether it still holds a "(", a quote or
    // a "||" is known from their last positions; long chains take linear time.
    const size_t lastParen = condition.rfind('('), lastQuote = condition.rfind('"'), lastOr = condition.rfind("||");
    auto holds = [](size_t last, size_t from) { return last != npos && last >= from; };
    size_t from = 0;
    for (;;) {
        std::string_view text = condition.substr(from);
        if (text.empty()) return false;
        // Parentheses send the whole remaining text to arithmetic. A quote in it prevents that,
        // since EvalInt would replace the words inside a literal with numbers.
        if (holds(lastParen, from) && !holds(lastQuote, from)) return MathCompare(text);
        size_t at = holds(lastOr, from) ? text.find("||") : npos;
        if (at != npos && at >= 1) {
            if (Compare(text.substr(0, at))) return true;
            from += at + 2;
            continue;
        }
        at = text.find("&&");
        if (at != npos && at >= 1) {
            if (!Compare(text.substr(0, at))) return false;
            from += at + 2;
            continue;
        }
        size_t eq = text.find("=="), ne = text.find("!=");
        bool eqSplits = eq != npos && eq >= 1, neSplits = ne != npos && ne >= 1;
        // Without an equality test, the text is judged as a number: gold > 5 with gold at 7
        // becomes 7 > 5, giving 1, and a bare name is true when its value is above 0.
        if (!eqSplits && !neSplits) return MathCompare(text);
        // The operator that comes first decides, and both sides are compared as evaluated text.
        if (eqSplits && (ne == npos || eq < ne)) return IsEquals(Eval(text.substr(0, eq)), Eval(text.substr(eq + 2)));
        return !IsEquals(Eval(text.substr(0, ne)), Eval(text.substr(ne + 2)));
    }
}

// Runs an assignment or a trailing ++ or --, and returns whether a variable was written.
bool ScriptVariables::Execute(std::string_view statement) {
    if (statement.empty()) return false;
    size_t eq = statement.find('=');
    if (eq != std::string_view::npos && eq >= 1) {
        std::string_view name = Trim(statement.substr(0, eq));
        if (name.empty()) return false;
        // The right side is evaluated before the write, so it sees the old value: score = score +
        // 1 turns 4 into 5.
        std::string value = Eval(statement.substr(eq + 1));
        variables[std::string(name)] = std::move(value);
        return true;
    }
    std::string_view text = Trim(statement);
    bool increment = text.ends_with("++");
    if (!increment && !text.ends_with("--")) return false;
    std::string_view name = TrimEnd(text.substr(0, text.size() - 2));
    if (name.empty()) return false;
    int32_t value = 0;
    // A missing or non-numeric value counts as 0, so the first x++ stores 1.
    if (!ParseInteger(GetValue(name), value)) value = 0;
    // Wraps at the 32-bit limits, as scripts count on; done in unsigned arithmetic, which is defined.
    uint32_t next = static_cast<uint32_t>(value) + (increment ? 1u : 0xFFFFFFFFu);
    // Adding 0xFFFFFFFF is subtracting 1 modulo 2^32: 5 becomes 4. Incrementing 2147483647 gives
    // -2147483648.
    variables[std::string(name)] = FormatInt(static_cast<int32_t>(next));
    return true;
}

// Replaces tags from the last to the first, so an edit never shifts a tag still to come. Values
// come from the variables alone, not from purchased items; an unknown name removes its tag.
std::string ScriptVariables::ExpandVariableTags(std::string_view input) const {
    constexpr std::string_view kTag = "<variable";
    std::string text(input);
    if (text.empty()) return text;
    size_t p = text.rfind(kTag);
    while (p != std::string::npos) {
        size_t q = text.find("/>", p);
        // An unclosed tag ends the expansion, leaving it and the tags before it as they are.
        if (q == std::string::npos) return text;
        std::string_view name(text);
        name = name.substr(p + kTag.size(), q - (p + kTag.size()));
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.front() == '=') name.remove_prefix(1);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        // The name is a view into the text, so the lookup has to come before the erase changes
        // that text.
        const std::string* value = Lookup(variables, name);
        std::string insert = value ? *value : std::string();
        text.erase(p, q + 2 - p);
        if (!insert.empty()) text.insert(p, insert);
        // The previous tag lies wholly before p, so an inserted value is never scanned for tags.
        if (p < kTag.size()) break;
        p = text.rfind(kTag, p - kTag.size());
    }
    return text;
}

}  // namespace player
