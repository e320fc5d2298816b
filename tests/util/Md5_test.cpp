/*
 * Compares the MD5 functions with Python's hashlib, both for whole texts and for a digest fed in
 * parts.
 */
#include "util/Md5.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

// Python's hashlib is the reference.
std::string PythonMd5(const std::string& bytes) {
    // The bytes go in through standard input, so zero bytes and line breaks arrive unchanged; the
    // empty end keeps a newline out of the result.
    auto r = testsupport::Run({testsupport::kPython, "-c",
                               "import sys,hashlib;print(hashlib.md5(sys.stdin.buffer.read()).hexdigest(),end='')"},
                              bytes);
    EXPECT_EQ(r.exitCode, 0);
    return r.out;
}

TEST(Md5Test, DigestsEqualPythonsHashlib) {
    for (const std::string& text : {std::string(), std::string("abc"), std::string("Grüße, 日本語"),
                                    std::string("a\0b", 3), std::string(100000, 'x')}) {
        std::string hex = player::Md5Hex(text);
        EXPECT_EQ(hex.size(), 32u);
        EXPECT_EQ(hex, PythonMd5(text)) << text.size();
    }
    EXPECT_EQ(player::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    // The raw form holds 16 bytes; the first and last are checked.
    auto raw = player::Md5("abc");
    EXPECT_EQ(raw[0], 0x90);
    EXPECT_EQ(raw[15], 0x72);
}

TEST(Md5Test, ADigestFedInPartsEqualsTheWholeOnes) {
    const std::string text = std::string(70000, 'q') + "tail";
    player::Md5Hasher hasher;
    // 4093 is no multiple of MD5's 64-byte block, so parts end inside blocks. The 70004 bytes make
    // 17 full parts and one of 423.
    for (size_t at = 0; at < text.size(); at += 4093)
        hasher.Update(reinterpret_cast<const uint8_t*>(text.data()) + at, std::min<size_t>(4093, text.size() - at));
    EXPECT_EQ(hasher.FinishHex(), PythonMd5(text));
    EXPECT_EQ(hasher.FinishHex(), player::Md5Hex("")) << "afresh after finishing";
}

}  // namespace
