// The MessagePack primitives on their own: failures with their messages, bounds, buffer growth.

#include "wire/WireWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace player::wire_writer {

WireBuffer Hex(std::string_view hex) {
    WireBuffer out;
    std::string digits;
    for (char c : hex)
        if (c != ' ') digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

using Read = std::function<std::string(WireBytes)>;

std::string Outcome(const Read& read, WireBytes bytes) {
    try {
        return read(bytes);
    } catch (const WireOverflowError& e) {
        return std::string("overflow: ") + e.what();
    } catch (const WireEndOfInputError&) {
        return "end of input";
    } catch (const WireFormatError& e) {
        return std::string("format: ") + e.what();
    } catch (const Error& e) {
        return std::string("error: ") + e.what();
    }
}

Read MapHeader() {
    return [](WireBytes b) {
        int32_t size = 0;
        int32_t count = WireWriter::ReadMapHeader(b, 0, size);
        return std::to_string(count) + "/" + std::to_string(size);
    };
}
Read ArrayHeader() {
    return [](WireBytes b) {
        int32_t size = 0;
        int32_t count = WireWriter::ReadArrayHeader(b, 0, size);
        return std::to_string(count) + "/" + std::to_string(size);
    };
}
Read Int32() {
    return [](WireBytes b) {
        int32_t size = 0;
        int32_t v = WireWriter::ReadInt32(b, 0, size);
        return std::to_string(v) + "/" + std::to_string(size);
    };
}
Read Boolean() {
    return [](WireBytes b) {
        int32_t size = 0;
        bool v = WireWriter::ReadBoolean(b, 0, size);
        return std::string(v ? "true" : "false") + "/" + std::to_string(size);
    };
}
Read Segment() {
    return [](WireBytes b) {
        int32_t size = 0;
        ByteSegment s = WireWriter::ReadStringSegment(b, 0, size);
        return std::to_string(s.offset) + "+" + std::to_string(s.length) + "/" + std::to_string(size);
    };
}
Read Text() {
    return [](WireBytes b) {
        int32_t size = 0;
        std::string v = WireWriter::ReadString(b, 0, size);
        return v + "/" + std::to_string(size);
    };
}
Read Skip() {
    return [](WireBytes b) { return std::to_string(WireWriter::SkipValue(b, 0)); };
}

TEST(WireWriter, ReadsAndTheirFailures) {
    struct Case {
        const char* hex;
        Read read;
        std::string expected;
    } cases[] = {
        {"8f", MapHeader(), "15/1"},
        {"90", MapHeader(), "0/1"},
        {"de 01 00", MapHeader(), "256/3"},
        {"df 7f ff ff ff", MapHeader(), "2147483647/5"},
        {"df 80 00 00 00", MapHeader(), "overflow: Arithmetic operation resulted in an overflow."},
        {"91", MapHeader(), "format: code is invalid. code:145 format:fixarray"},
        {"c0", MapHeader(), "format: code is invalid. code:192 format:nil"},
        {"de 00", MapHeader(), "end of input"},
        {"", MapHeader(), "end of input"},
        {"9f", ArrayHeader(), "15/1"},
        {"dc 00 10", ArrayHeader(), "16/3"},
        {"dd 80 00 00 00", ArrayHeader(), "overflow: Arithmetic operation resulted in an overflow."},
        {"80", ArrayHeader(), "format: code is invalid. code:128 format:fixmap"},
        {"dd 00 00 00", ArrayHeader(), "end of input"},
        // Floats into int32: truncated toward zero; nothing to give for NaN, infinities or out of range.
        {"ca 7f c0 00 00", Int32(), "overflow: Arithmetic operation resulted in an overflow."},
        {"ca 7f 80 00 00", Int32(), "overflow: Arithmetic operation resulted in an overflow."},
        {"cb ff f0 00 00 00 00 00 00", Int32(), "overflow: Arithmetic operation resulted in an overflow."},
        {"ca 4f 00 00 00", Int32(), "overflow: Arithmetic operation resulted in an overflow."},  // 2^31
        {"cb 41 df ff ff ff f9 99 9a", Int32(), "2147483647/9"},   // 2147483647.9
        {"cb c1 e0 00 00 00 1c cc cd", Int32(), "-2147483648/9"},  // -2147483648.9
        {"cb c1 e0 00 00 00 20 00 00", Int32(), "overflow: Arithmetic operation resulted in an overflow."},
        {"ca bf 00 00 00", Int32(), "0/5"},  // -0.5
        {"ca 40 20 00", Int32(), "end of input"},
        {"ce 7f ff ff ff", Int32(), "2147483647/5"},
        {"d2 80 00 00 00", Int32(), "-2147483648/5"},
        {"d0 80", Int32(), "-128/2"},
        {"c3", Int32(), "format: code is invalid. code:195 format:true"},
        {"c3", Boolean(), "true/1"},
        {"c2", Boolean(), "false/1"},
        {"01", Boolean(), "format: code is invalid."},
        {"c0", Boolean(), "format: code is invalid."},
        // Keys and texts.
        {"a3 61 62 63", Segment(), "1+3/4"},
        {"d9 02 61 62", Segment(), "2+2/4"},
        {"da 00 01 61", Segment(), "3+1/4"},
        {"db 00 00 00 01 61", Segment(), "5+1/6"},
        {"c0", Segment(), "0+1/1"},
        {"c4 01 61", Segment(), "format: code is invalid. code:196 format:bin 8"},
        {"a3 61 62", Segment(), "end of input"},
        {"db ff ff ff ff 61", Segment(), "end of input"},
        {"a2 c3 a9", Text(), "\xC3\xA9/3"},
        {"a2 ff 61", Text(),
         "\xEF\xBF\xBD"
         "a/3"},  // ill-formed UTF-8 becomes U+FFFD
        {"c0", Text(), "format: code is invalid. code:192 format:nil"},
        // Skipping: whole values, nested ones included; C1 begins no value.
        {"c1", Skip(), "format: code is invalid. code:193 format:(never used)"},
        {"92 01 c1", Skip(), "format: code is invalid. code:193 format:(never used)"},
        {"82 a1 61 92 01 02 a1 62 c7 02 05 01 02", Skip(), "13"},
        {"d8 01 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f", Skip(), "18"},
        {"c9 00 00 00 01 05 01", Skip(), "7"},
        {"dd ff ff ff ff", Skip(), "end of input"},
        {"df ff ff ff ff 01", Skip(), "end of input"},
        {"92 01", Skip(), "end of input"},
        {"c6 ff ff ff ff", Skip(), "end of input"},
    };
    for (auto& c : cases) EXPECT_EQ(Outcome(c.read, Hex(c.hex)), c.expected) << c.hex;
}

TEST(WireWriter, EveryPrefixOfAValueEndsInsideIt) {
    WireBuffer whole = Hex(
        "83 a1 61 dc 00 02 cb 40 00 00 00 00 00 00 00 c4 02 01 02 a1 62 d7 ff 00 00 00 00 00 00 00 01 a1 63"
        " 81 d9 03 6b 65 79 db 00 00 00 02 68 69");
    ASSERT_EQ(WireWriter::SkipValue(whole, 0), static_cast<int32_t>(whole.size()));
    for (size_t n = 0; n < whole.size(); ++n) {
        WireBuffer cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(n));
        EXPECT_THROW(WireWriter::SkipValue(cut, 0), WireEndOfInputError) << n;
    }
}

TEST(WireWriter, SkippingNeedsNoStackForDeepNesting) {
    WireBuffer deep(200000, 0x91);
    deep.push_back(0xC0);
    EXPECT_EQ(WireWriter::SkipValue(deep, 0), static_cast<int32_t>(deep.size()));
    deep.pop_back();
    EXPECT_THROW(WireWriter::SkipValue(deep, 0), WireEndOfInputError);
}

TEST(WireWriter, WritingGrowsTheBufferAndKeepsWhatIsBeforeTheOffset) {
    WireBuffer buffer = {1, 2, 3};
    EXPECT_EQ(WireWriter::WriteInt32(buffer, 3, 65536), 5);
    EXPECT_EQ(buffer, (WireBuffer{1, 2, 3, 0xCE, 0, 1, 0, 0}));
    EXPECT_EQ(WireWriter::WriteNil(buffer, 1), 1);  // in place, nothing after it lost
    EXPECT_EQ(buffer, (WireBuffer{1, 0xC0, 3, 0xCE, 0, 1, 0, 0}));
    std::vector<uint8_t> key = WireWriter::EncodeKeyBytes("drama_id");
    EXPECT_EQ(WireWriter::WriteRawBytes(buffer, 8, key), 9);
    EXPECT_EQ(buffer.size(), 17u);
    EXPECT_EQ(WireWriter::WriteSingle(buffer, 17, 1.5f), 5);
    EXPECT_EQ(WireBuffer(buffer.begin() + 17, buffer.end()), (WireBuffer{0xCA, 0x3F, 0xC0, 0, 0}));
    int32_t size = 0;
    EXPECT_EQ(WireWriter::ReadSingle(buffer, 17, size), 1.5f);

    // One-byte headers hold 0 to 15; the buffer never grows past its limit; offsets are never negative.
    EXPECT_THROW(WireWriter::WriteFixMapHeader(buffer, 0, 16), Error);
    EXPECT_THROW(WireWriter::WriteFixArrayHeader(buffer, 0, -1), Error);
    EXPECT_THROW(WireWriter::WriteNil(buffer, WireWriter::kMaxBufferSize), Error);
    EXPECT_THROW(WireWriter::WriteNil(buffer, -1), Error);
    EXPECT_EQ(buffer.size(), 22u);
}

TEST(WireWriter, FormatNamesFollowMessagePack) {
    struct Case {
        uint8_t code;
        const char* name;
    } cases[] = {{0x00, "positive fixint"}, {0x85, "fixmap"},    {0x9A, "fixarray"},
                 {0xA5, "fixstr"},          {0xC0, "nil"},       {0xC1, "(never used)"},
                 {0xC7, "ext 8"},           {0xCA, "float 32"},  {0xCF, "uint 64"},
                 {0xD3, "int 64"},          {0xD8, "fixext 16"}, {0xDB, "str 32"},
                 {0xDD, "array 32"},        {0xDF, "map 32"},    {0xE0, "negative fixint"}};
    for (auto& c : cases) EXPECT_EQ(WireWriter::FormatName(c.code), c.name) << int(c.code);
}

}  // namespace player::wire_writer
