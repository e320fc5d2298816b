/*
 * Tables of inputs pin down how script text turns into values: name lookup, expressions,
 * arithmetic, conditions, assignments and text tags. Expressions replace names with their values
 * before calculating, and Execute writes its result back to the story variables. Text that cannot
 * be read yields an empty string, 0 or false rather than an exception, so a mistake in a script
 * stays silent and the rows here fix what it evaluates to.
 */
#include "engine/ScriptVariables.h"

#include <gtest/gtest.h>

#include <limits>

namespace player {
namespace {

ScriptVariables With(std::initializer_list<std::pair<std::string, std::string>> vars) {
    ScriptVariables v;
    for (auto& [k, x] : vars) v.variables[k] = x;
    return v;
}

// The rows separate the sources of a value. "item" is "0" among the story variables and "1" among
// the purchased items, and the purchased value wins. Three spellings of true read as "1" with
// nothing stored, while "tRue" is an ordinary name: "x" here, empty when unset.
TEST(ScriptVariables, GetValue) {
    auto v = With({{"tRue", "x"}, {"item", "0"}, {"name", "Ann"}});
    v.purchasedItems["item"] = "1";
    struct Case {
        const char* name;
        const char* expect;
    } cases[] = {
        {"true", "1"}, {"True", "1"}, {"TRUE", "1"}, {"tRue", "x"}, {"item", "1"}, {"name", "Ann"},
        {"Name", ""},  {"", ""},      {"missing", ""},
    };
    for (auto& c : cases) EXPECT_EQ(v.GetValue(c.name), c.expect) << c.name;
    EXPECT_EQ(With({}).GetValue("tRue"), "");
}

// With a = 5, "a+1" becomes "5+1" and gives "6", while "x..y" joins "5" and "7" into "57". "007"
// keeps its zeros because a bare number comes back as its own text, not as a parsed value.
TEST(ScriptVariables, Eval) {
    auto v = With({{"x", "5"}, {"y", "7"}, {"a", "5"}, {"s", "abc"}, {"two words", "yes"}});
    struct Case {
        const char* expression;
        const char* expect;
    } cases[] = {
        {R"("say \"hi\" now")", R"(say "hi" now)"},  // a quoted literal with backslash-quoted words
        {R"("a..b")", "a..b"},                        // ".." inside quotes does not split
        {R"(x .. "-" .. y)", "5-7"},                  // each side evaluated alone: no arithmetic
        {"x..y", "57"},
        {"007", "007"},
        {"1.5", ""},  // neither an operator nor a number: a name
        {"   ", ""},
        {"false", ""},
        {"3+4*2", "11"},
        {"7/2", "3"},
        {"-7%3", "-1"},
        {"1/0", "-2147483648"},
        {"0/0", "0"},
        {"(", "0"},
        {"a+1", "6"},
        {"  x  ", "5"},
        {"two words", "yes"},  // inner spaces belong to the name
        {"\"", ""},            // one quote: an empty literal
        {"\xD9\xA3", "\xD9\xA3"},  // an Arabic-Indic digit is a number character
        {"\xF0\x9D\x9F\x8E", ""},  // a mathematical digit beyond the basic plane is not
        {"x..", "5"},
        {"..x", "5"},
        {"2147483647+1", "2147483647"},  // computed in double, then saturated
        {"-2147483647-10", "-2147483648"},
        {"3 = 3", ""},  // no arithmetic character: looked up as a name
        {"\"5\" + 1", "6"},
        {"\"abc\" + 1", "1"},  // names inside quotes are replaced too: "0" + 1
    };
    for (auto& c : cases) EXPECT_EQ(v.Eval(c.expression), c.expect) << c.expression;
    EXPECT_EQ(With({{"a", "abc"}}).Eval("a+1"), "1");
    EXPECT_EQ(v.Eval(""), "");
}

TEST(ScriptVariables, EvalIntReplacesEveryIdentifier) {
    auto v = With({{"n", " -12 "}, {"big", "99999999999"}, {"x1", "3"}, {"e5", "2"}, {"div", "4"}});
    EXPECT_EQ(v.EvalInt("n*2"), -24);
    EXPECT_EQ(v.EvalInt("big+1"), 1);  // overflowing text reads as 0
    EXPECT_EQ(v.EvalInt("x1*x1"), 9);
    // There is no exponent notation: e5 is a name even right after a digit, so its value 2 lands
    // behind the 1 and the text reads 12.
    EXPECT_EQ(v.EvalInt("1e5"), 12);
    EXPECT_EQ(v.EvalInt("true+true"), 2);
    EXPECT_EQ(v.EvalInt("8 div 2"), 0);  // "div" is replaced too: "8 4 2" is malformed
    EXPECT_EQ(v.EvalInt("n - -3"), -9);
    EXPECT_EQ(v.EvalInt(""), 0);
}

// Fractions are cut toward zero, so -7/2 = -3.5 gives -3, and a comparison counts as 1 or 0, so
// (1<2)+(2<3) is 2. A finite 3000000000 saturates to 2147483647, yet 1/0 gives kLowest, so
// positive infinity must not be clamped like a large number. Malformed text gives 0, which a
// caller cannot tell from a computed 0.
TEST(ScriptVariables, Calculate) {
    constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* text;
        int32_t expect;
    } cases[] = {
        {"1+2", 3},        {"7/2", 3},          {"-7/2", -3},      {"-7%3", -1},  {"7%-3", 1},
        {"1/0", kLowest},  {"-1/0", kLowest},   {"0/0", 0},        {"2>1", 1},    {"2<1", 0},
        {"(1<2)+(2<3)", 2}, {"1=1", 1},         {"1!=1", 0},       {"2.9", 2},    {"-2.9", -2},
        {"1|2", 0},        {"||", 0},           {"!1", 0},         {"1+", 0},     {"(1", 0},
        {"", 0},           {"3000000000", 2147483647},             {"-3000000000", kLowest},
        {"\"x\"", 0},      {"'7'*2", 14},       {"5 - - 3", 8},    {"1--1", 2},   {".5+.5", 1},
    };
    for (auto& c : cases) EXPECT_EQ(ScriptVariables::Calculate(c.text), c.expect) << c.text;
}

// A numeric condition holds when its result is above 0, so a = -1 is false. In "a == 1 || (b > 2)"
// with a = 2 and b = 3, the right side is 1 + 1 = 2, which equals a, hence true; with a = 1 it
// compares 1 with 2, hence false.
TEST(ScriptVariables, Compare) {
    struct Case {
        // An initializer_list does not own its pairs. Their backing arrays live as long as `cases`
        // because the rows are brace-initialised in place; a Case copied out of this scope would
        // refer to dead storage.
        std::initializer_list<std::pair<std::string, std::string>> vars;
        const char* condition;
        bool expect;
    } cases[] = {
        {{}, "", false},
        {{{"a", "3"}}, "a", true},
        {{{"a", "0"}}, "a", false},
        {{{"a", "-1"}}, "a", false},
        {{{"a", "x"}}, "a", false},
        {{}, "a == 0", true},  // unset equals 0
        {{}, "a != b", false},
        {{{"a", "1"}}, "a == 1", true},
        {{{"a", "1"}}, "a != 1", false},
        {{{"a", "x"}, {"b", "x"}}, "a == b", true},
        {{{"a", "2"}, {"b", "0"}}, "(a > 1) || (b > 1)", true},
        {{{"a", "2"}, {"b", "0"}}, "(a > 1) && (b > 1)", false},
        {{{"a", "2"}, {"b", "3"}}, "a == 1 || (b > 2)", true},   // numeric: a = (1 + (b > 2))
        {{{"a", "1"}, {"b", "3"}}, "a == 1 || (b > 2)", false},
        {{{"a", "1"}}, "a == 2 || a == 1", true},
        {{{"a", "1"}, {"b", "0"}}, "a == 1 && b == 1", false},
        {{{"a", "1"}, {"b", "1"}}, "a == 1 && b == 1 || a == 5", true},
        {{{"s", "x||y"}}, "s == \"x||y\"", false},  // split at the quoted "||": 's == "x' or 'y"'
        {{{"s", "x"}}, "s == \"x\"", true},
        {{}, "|| 1", false},  // "||" at position 0 is no split point: numeric "+ 1", which XPath refuses
        {{{"a", "5"}}, "a >= 5", true},
        {{{"a", "5"}}, "a < 5", false},
        {{}, "true", true},
        {{{"a", "1"}}, "a==1&&", false},  // the empty rest is false
        {{}, "!=0", false},               // "!=" at 0 is no split point: numeric, malformed
    };
    for (auto& c : cases) {
        ScriptVariables v = With(c.vars);
        EXPECT_EQ(v.Compare(c.condition), c.expect) << c.condition;
    }
}

// x++ and x-- wrap at the ends of int32_t, whereas arithmetic in Eval saturates, so x++ on
// 2147483647 and the expression 2147483647+1 differ. Text that is no number counts as 0, so "abc"
// decremented is -1.
TEST(ScriptVariables, Execute) {
    struct Case {
        std::initializer_list<std::pair<std::string, std::string>> vars;
        const char* statement;
        bool written;
        const char* name;
        const char* value;  // null: the name is not set afterwards
    } cases[] = {
        {{}, "x = y + 1", true, "x", "1"},
        {{}, "x++", true, "x", "1"},
        {{{"x", "abc"}}, "x--", true, "x", "-1"},
        {{{"x", "2147483647"}}, "x++", true, "x", "-2147483648"},  // wraps
        {{{"x", "-2147483648"}}, "x--", true, "x", "2147483647"},
        {{{"x", " 41 "}}, "  x ++ ", true, "x", "42"},
        {{}, "= 5", false, "", nullptr},
        {{}, "x", false, "", nullptr},
        {{}, "", false, "", nullptr},
        {{}, "  = 5", false, "", nullptr},
        {{}, "++", false, "", nullptr},
        {{}, "x += 2", true, "x +", "2"},  // no compound operators
        {{}, "name = \"Ann\"", true, "name", "Ann"},
        {{}, "x = ", true, "x", ""},
        {{{"a", "3"}}, "b = a .. \"!\"", true, "b", "3!"},
    };
    for (auto& c : cases) {
        ScriptVariables v = With(c.vars);
        EXPECT_EQ(v.Execute(c.statement), c.written) << c.statement;
        if (c.value) {
            ASSERT_TRUE(v.variables.contains(c.name)) << c.statement;
            EXPECT_EQ(v.variables.at(c.name), c.value) << c.statement;
        } else {
            // This is enough because the rows with a null value start without variables, so a
            // write under any name would show.
            EXPECT_EQ(v.variables.size(), 0u) << c.statement;
        }
    }
    // A purchased item counts from its value there, but the result goes to the story variables.
    ScriptVariables v;
    v.purchasedItems["gem"] = "1";
    EXPECT_TRUE(v.Execute("gem++"));
    EXPECT_EQ(v.variables.at("gem"), "2");
    EXPECT_EQ(v.purchasedItems.at("gem"), "1");
    // The purchased value hides the new story value, so another gem++ would start from 1 again and
    // store 2 once more.
    EXPECT_EQ(v.GetValue("gem"), "1");
}

// Replacement is a single pass: in the row where a is "e/>", the inserted value completes what
// looks like a new tag, and the result is left alone. An unclosed last tag leaves the whole text
// unchanged, including the complete tag before it.
TEST(ScriptVariables, ExpandVariableTags) {
    struct Case {
        std::initializer_list<std::pair<std::string, std::string>> vars;
        const char* text;
        const char* expect;
    } cases[] = {
        {{{"player", "Ann"}}, "Hi <variable player/>!", "Hi Ann!"},
        {{}, "Hi <variable player/>!", "Hi !"},
        {{{"player", ""}}, "Hi <variable player/>!", "Hi !"},
        {{{"a", "1"}, {"b", "2"}}, "<variable a/><variable b/>", "12"},
        {{{"player", "Ann"}}, "<variable=player/> <variable = player /> <variable  player  />", "Ann Ann Ann"},
        {{{"a", "1"}}, "<variable a/> and <variable b", "<variable a/> and <variable b"},  // last tag unclosed
        {{{"a", "<variable b/>"}, {"b", "no"}}, "<variable a/>", "<variable b/>"},  // values are not scanned
        {{{"a", "e/>"}}, "<variabl<variable a/>", "<variable/>"},
        {{{"true", "x"}}, "<variable true/>", "x"},  // only the story variables: no "true" rule
        {{}, "", ""},
        {{}, "plain", "plain"},
    };
    for (auto& c : cases) EXPECT_EQ(With(c.vars).ExpandVariableTags(c.text), c.expect) << c.text;
    ScriptVariables v;
    v.purchasedItems["gem"] = "1";
    EXPECT_EQ(v.ExpandVariableTags("<variable gem/>"), "");
}

TEST(ScriptVariables, NoTextMakesItThrowOrRecurseDeeply) {
    ScriptVariables v = With({{"a", "1"}});
    std::string chain;
    for (int i = 0; i < 200000; ++i) chain += "a..";
    EXPECT_EQ(v.Eval(chain).size(), 200000u);
    std::string nested(100000, '(');
    // Unbalanced parentheses give 0, but a parser that recursed per parenthesis without a depth
    // limit could exhaust the stack before finding that out.
    EXPECT_EQ(v.Eval(nested), "0");
    EXPECT_FALSE(v.Compare(nested));
    std::string ors;
    // a is 1, so all 20000 of these parts are false and the result depends on the last one being
    // reached.
    for (int i = 0; i < 20000; ++i) ors += "a == 0 || ";
    ors += "a == 1";
    EXPECT_TRUE(v.Compare(ors));
    // The explicit length keeps the zero byte inside the string. The result is empty rather than
    // "1", so the text is not cut there and read as a.
    EXPECT_EQ(v.Eval(std::string("a\0b", 3)), "");
    EXPECT_EQ(ScriptVariables::Calculate(std::string("1\0+2", 4)), 0);
    EXPECT_EQ(v.Eval("\xFF\xFE"), "");
}

TEST(ScriptVariables, ParseIntegerAcceptsWhatScriptsWrite) {
    struct Case {
        const char* text;
        bool ok;
        // Compared only in rows with ok set; the 0 in refused rows says nothing about what
        // ParseInteger leaves in its output.
        int32_t value;
    } cases[] = {
        {"12", true, 12},          {" -7\t", true, -7},   {"+3", true, 3},           {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int32_t>::min()}, {"2147483648", false, 0},
        {"", false, 0},            {"-", false, 0},       {"1.0", false, 0},         {"1 2", false, 0},
        {"\xD9\xA3", false, 0},    {"0x10", false, 0},    {"--1", false, 0},
    };
    for (auto& c : cases) {
        int32_t value = -99;
        EXPECT_EQ(ScriptVariables::ParseInteger(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

}  // namespace
}  // namespace player
