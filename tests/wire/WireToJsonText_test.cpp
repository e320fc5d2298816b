// MessagePack to JSON text, as the report of a failed request carries it. Random trees are checked against
// Python's json in WirePeer_test; here the forms one by one and the failures.

#include "wire/WireToJsonText.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace player::wire_json {

WireBuffer Hex(std::string_view hex) {
    WireBuffer out;
    std::string digits;
    for (char c : hex)
        if (c != ' ') digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

TEST(WireToJsonText, Forms) {
    struct Case {
        const char* hex;
        std::string json;
    } cases[] = {
        {"", ""},
        {"c0", "null"},
        {"c1", "null"},
        {"c2", "false"},
        {"c3", "true"},
        {"92 01 a1 61", R"([1,"a"])"},
        {"81 01 c3", R"({"1":true})"},
        {"01 02", "1"},  // bytes after the first value are ignored
        {"cc c8", "200"},
        {"d1 ee 90", "-4464"},
        {"ce 00 01 11 70", "70000"},
        {"cf ff ff ff ff ff ff ff ff", "18446744073709551615"},
        {"d3 80 00 00 00 00 00 00 00", "-9223372036854775808"},
        {"ca 3f c0 00 00", "1.5"},
        {"cb bf d0 00 00 00 00 00 00", "-0.25"},
        {"ca 3d cc cc cd", "0.1"},
        {"cb 7f f8 00 00 00 00 00 00", R"("NaN")"},
        {"ca ff 80 00 00", R"("-Infinity")"},
        // Texts: the seven named escapes, \u00XX for the other control characters, the rest unchanged.
        {"a3 09 c3 a9", "\"\\t\xC3\xA9\""},
        {"a9 08 0c 0a 0d 22 5c 01 1f 7f", R"("\b\f\n\r\"\\\u0001\u001f)"
                                          "\x7f\""},
        {"a3 e2 80 a8", "\"\xE2\x80\xA8\""},
        {"a2 ff 41",
         "\"\xEF\xBF\xBD"
         "A\""},  // ill-formed UTF-8 becomes U+FFFD, keeping the text valid
        {"c4 03 01 02 03", R"("AQID")"},
        {"c4 00", R"("")"},
        {"d4 05 01", R"([5,"AQ=="])"},
        {"d5 fe 00 ff", R"([-2,"AP8="])"},
        {"c7 00 07", R"([7,""])"},
        {"d6 ff 00 00 00 00", R"("1970-01-01T00:00:00.0000000Z")"},
        {"d7 ff 00 00 01 90 5e 66 d8 80", R"("2020-03-10T00:00:00.0000001Z")"},
        {"c7 0c ff 00 00 00 00 ff ff ff ff ff ff ff ff", R"("1969-12-31T23:59:59.0000000Z")"},
        // Keys that are not text or bin are written, then quoted.
        {"81 c0 01", R"({"null":1})"},
        {"81 c2 01", R"({"false":1})"},
        {"81 d0 9c 01", R"({"-100":1})"},
        {"81 c4 01 00 01", R"({"AA==":1})"},
        {"81 92 01 a1 61 c0", R"({"[1,\"a\"]":null})"},
        {"82 a1 61 80 a1 62 90", R"({"a":{},"b":[]})"},
        {"de 00 01 a0 dc 00 01 01", R"({"":[1]})"},
    };
    for (auto& c : cases) {
        std::string text = WireToJsonText(Hex(c.hex));
        EXPECT_EQ(text, c.json) << c.hex;
        if (!text.empty()) {
            EXPECT_TRUE(nlohmann::json::accept(text)) << text;
        }
    }
}

TEST(WireToJsonText, Failures) {
    struct Case {
        const char* hex;
        const char* why;
    } cases[] = {
        {"92 01", "ends inside an array"},
        {"a3 61 62", "ends inside a text"},
        {"81 a1 61", "ends after a key"},
        {"cb 00 00", "ends inside a float"},
        {"dd ff ff ff ff", "claims more than it holds"},
        {"d5 ff 00 00", "a timestamp of two bytes"},
        {"c7 0c ff 77 35 94 00 00 00 00 00 00 00 00 00", "nanoseconds beyond a second"},
        {"c7 0c ff 00 00 00 00 00 00 01 00 00 00 00 00", "a year beyond 9999"},
    };
    for (auto& c : cases) EXPECT_THROW(WireToJsonText(Hex(c.hex)), Error) << c.why;

    WireBuffer deep(WireWriter::kMaxDepth, 0x91);
    deep.push_back(0xC0);
    EXPECT_EQ(WireToJsonText(deep).size(), 2 * static_cast<size_t>(WireWriter::kMaxDepth) + 4);
    deep.insert(deep.begin(), 0x91);
    EXPECT_THROW(WireToJsonText(deep), WireDepthError);
    WireBuffer deeper(100000, 0x81);
    EXPECT_THROW(WireToJsonText(deeper), WireDepthError);
}

TEST(WireToJsonText, NestedCompoundKeysCannotGrowTheTextWithoutBound) {
    // {{{…{"\\":0}…}:0}:0}: every level escapes the key inside it again, doubling its backslashes.
    auto nested = [](int levels) {
        WireBuffer key = Hex("81 a1 5c 00");
        for (int i = 0; i < levels; ++i) {
            WireBuffer outer = {0x81};
            outer.insert(outer.end(), key.begin(), key.end());
            outer.push_back(0x00);
            key = outer;
        }
        return key;
    };
    std::string shallow = WireToJsonText(nested(3));
    EXPECT_TRUE(nlohmann::json::accept(shallow)) << shallow;
    EXPECT_THROW(WireToJsonText(nested(40)), Error);
}

}  // namespace player::wire_json
