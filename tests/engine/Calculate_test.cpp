// Our numeric evaluation against libxml2's XPath (xmllint), which nobody here wrote: generated arithmetic
// and comparison texts, evaluated as number(...) on <r/>, must agree after the conversion to int32.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "engine/ScriptVariables.h"
#include "support/TestSupport.h"
#include "util/Numbers.h"

namespace player {
namespace {

// The expression as the evaluation hands it to XPath, written out again independently.
std::string AsXPath(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '+' || c == '-' || c == '*') {
            out += ' ';
            out += c;
            out += ' ';
        } else if (c == '/') {
            out += " div ";
        } else if (c == '%') {
            out += " mod ";
        } else {
            out += c;
        }
    }
    return out;
}

// Evaluates every text in one xmllint shell session. The shell shows numbers rounded to six digits and
// xmllint's texts of numbers to fifteen, so for each X it is asked for string(number(X)) (a failure shows
// as an empty object) and for the texts of its floor and ceiling, from which the truncation is taken.
// Returns the converted value and what xmllint showed, per text.
std::vector<std::pair<int32_t, std::string>> PeerValues(const std::vector<std::string>& texts) {
    testsupport::TempDir dir;
    auto doc = dir.path() / "r.xml";
    testsupport::WriteFile(doc, "<r/>");
    std::string commands;
    for (auto& text : texts) {
        std::string n = "number(" + AsXPath(text) + ")";
        commands += "xpath string(" + n + ")\nxpath string(floor(" + n + "))\nxpath string(ceiling(" + n + "))\n";
    }
    // The shell only silences xmllint's error lines; the expressions travel as data on stdin.
    auto r = testsupport::Run({"/bin/sh", "-c", "exec xmllint --shell \"$1\" 2>/dev/null", "sh", doc.string()},
                              commands);
    std::vector<std::string> answers;  // the value shown, or "error"
    const std::string prompt = "/ > ", shown = "Object is a string : ";
    for (size_t at = r.out.find(prompt); at != std::string::npos;) {
        size_t next = r.out.find(prompt, at + prompt.size());
        std::string answer = r.out.substr(at + prompt.size(), next == std::string::npos ? std::string::npos
                                                                                       : next - at - prompt.size());
        while (!answer.empty() && answer.back() == '\n') answer.pop_back();
        if (answer.rfind(shown, 0) == 0) {
            answers.push_back(answer.substr(shown.size()));
        } else if (!answer.empty()) {
            EXPECT_EQ(answer.rfind("Object is empty", 0), 0u) << answer;
            answers.push_back("error");
        }
        at = next;
    }
    EXPECT_EQ(answers.size(), 3 * texts.size()) << "xmllint gave an unexpected transcript";
    std::vector<std::pair<int32_t, std::string>> values;
    for (size_t i = 0; i < texts.size() && 3 * i + 2 < answers.size(); ++i) {
        const std::string& number = answers[3 * i];
        int32_t value;
        if (number == "error" || number == "NaN") {
            value = 0;
        } else if (number == "Infinity" || number == "-Infinity") {
            value = std::numeric_limits<int32_t>::min();
        } else {
            double d = std::strtod(number.c_str(), nullptr);
            value = ToInt32Saturated(std::strtod(answers[3 * i + (d >= 0 ? 1 : 2)].c_str(), nullptr));
        }
        values.emplace_back(value, number);
    }
    return values;
}

void ExpectAgreement(const std::vector<std::string>& texts, int* errors = nullptr, int* fractions = nullptr) {
    auto peer = PeerValues(texts);
    ASSERT_EQ(peer.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(ScriptVariables::Calculate(texts[i]), peer[i].first)
            << texts[i] << "  (xmllint: " << peer[i].second << ")";
        const std::string& shown = peer[i].second;
        if (errors) *errors += shown == "error";
        if (fractions) *fractions += shown != "error" && shown.find_first_not_of("-0123456789") != std::string::npos;
    }
}

class Generator {
public:
    explicit Generator(uint32_t seed) : rng_(seed) {}

    std::string Expression() {
        quote_ = Pick(2) ? '"' : '\'';
        std::string e = Node(4);
        switch (Pick(14)) {  // now and then a malformed one
            case 0: return e + Op();
            case 1: return "(" + e;
            case 2: return e + " || " + Node(1);
            case 3: return "!" + e;
            case 4: return e + " | " + Node(1);
            default: return e;
        }
    }

private:
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    std::string Space() { return Pick(3) == 0 ? " " : ""; }
    std::string Op() {
        static const char* ops[] = {"+", "-", "*", "/", "%", "=", "!=", "<", "<=", ">", ">=", "+", "-", "*"};
        return ops[Pick(14)];
    }
    std::string Atom() {
        switch (Pick(12)) {
            case 0: return "0";
            case 1: return std::to_string(Pick(3)) + "." + std::to_string(Pick(100));
            case 2: return "." + std::to_string(Pick(10) + 1);
            case 3: return std::string(1, quote_) + std::to_string(Pick(50)) + quote_;
            case 4: return std::string(1, quote_) + (Pick(2) ? "x" : " -4") + quote_;
            case 5: return std::to_string(Pick(2000000) + 2000000000);
            default: return std::to_string(Pick(40));
        }
    }
    std::string Node(int depth) {
        int r = Pick(100);
        if (depth == 0 || r < 30) return Atom();
        if (r < 40) return "(" + Node(depth - 1) + ")";
        if (r < 47) return "-" + Node(depth - 1);
        return Node(depth - 1) + Space() + Op() + Space() + Node(depth - 1);
    }

    std::mt19937 rng_;
    char quote_ = '"';
};

TEST(Calculate, AgreesWithLibxml2OnGeneratedExpressions) {
    Generator gen(20240611);
    std::vector<std::string> texts;
    for (int i = 0; i < 1000; ++i) texts.push_back(gen.Expression());
    int errors = 0, fractions = 0;
    ExpectAgreement(texts, &errors, &fractions);
    // The generated set reaches the interesting corners: failures, fractions, NaN and infinities.
    EXPECT_GT(errors, 30);
    EXPECT_GT(fractions, 50);
}

TEST(Calculate, AgreesWithLibxml2OnTheLanguageCorners) {
    // Left out: number texts with an exponent ("1e3"), which libxml2 reads as an extension and XPath 1.0
    // does not. They cannot reach the evaluation, as every letter is replaced by a variable's value first.
    EXPECT_EQ(ScriptVariables::Calculate("\"1e3\"+0"), 0);
    ExpectAgreement({
        "3+4*2", "7/2", "-7/2", "-7%3", "7%-3", "1/0", "-1/0", "0/0", "(1>0)+(2>1)*(3>2)", "1=1=1", "2=2>1",
        "\"5\"+1", "\" 5 \"*2", "\"-5\"+0", "\"+5\"+0", "\"5.\"*2", "\".5\"*2", "'x'=1", "1 - - 1", "--1",
        "(((2)))", "5 % 0", "2147483648", "-2147483649", "1.9999999999999999", "0.1*3",
        "1|2", "1 +", "*1", "()", "(1)(2)", "1 2", "\"abc\"", "''", "1<2<3", "3>2>1", "1!=2!=3", "",
    });
}

}  // namespace
}  // namespace player
