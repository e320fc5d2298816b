// The cache cipher against OpenSSL (AES is Rijndael with 128-bit blocks) and, for 256-bit blocks, against
// an independent Python peer written from the published description of Rijndael.

#include "storage/resources/CacheCipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "support/TestSupport.h"
#include "util/Rijndael.h"

namespace {

using player::CacheCipher;
using Strength = player::CacheCipher::CipherStrength;
using platform::Bytes;

// Results are compared as hex text, so a failed check prints readable digits, and the outside
// programs take keys and IVs in this form. The high half of a byte comes first: 0x1f gives "1f".
std::string Hex(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string Hex(std::string_view text) { return Hex(Bytes(text.begin(), text.end())); }

// Reads whole pairs only and ignores a lone last character, so a single newline after the peer's
// output does no harm: "1f\n" gives one byte, 0x1f.
Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Takes the low 8 bits of each draw. The tests seed the generator with fixed numbers, so a failure
// comes back with the same bytes on the next run.
Bytes RandomBytes(std::mt19937& random, size_t n) {
    Bytes out(n);
    for (auto& b : out) b = static_cast<uint8_t>(random());
    return out;
}

// Printable, as keys and IVs are texts.
std::string RandomText(std::mt19937& random, size_t n) {
    std::string out(n, ' ');
    // The range is '!' (33) to '~' (126), 94 characters without the space. Each is one byte, so n
    // characters make a key or IV of exactly n bytes.
    for (auto& c : out) c = static_cast<char>('!' + random() % 94);
    return out;
}

// Rounds the length up to whole blocks and fills with zeros. With blocks of 16, 17 bytes become
// (17 + 15) / 16 * 16 = 32, while 16 stay 16 and 0 stay 0: data that already fits gains no extra
// block.
Bytes ZeroPadded(Bytes data, size_t block) {
    data.resize((data.size() + block - 1) / block * block, 0);
    return data;
}

// `openssl enc` over the bytes (hex key and IV), without its own padding.
Bytes OpenSsl(const std::string& cipher, const Bytes& data, const std::string& key, const std::string& iv,
              bool decrypt) {
    // Input and output pass through files in a temporary folder that lasts only for this call. As
    // -nopad turns padding off, data must already be whole blocks, which is why callers pad it or
    // choose a fitting length.
    testsupport::TempDir dir;
    auto in = dir.path() / "in", out = dir.path() / "out";
    testsupport::WriteFile(in, std::string(data.begin(), data.end()));
    std::vector<std::string> argv = {"openssl", "enc", "-" + cipher, "-nopad", "-K", Hex(key), "-iv", Hex(iv),
                                     "-in", in.string(), "-out", out.string()};
    if (decrypt) argv.push_back("-d");
    auto r = testsupport::Run(argv);
    EXPECT_EQ(r.exitCode, 0) << "openssl failed";
    std::string bytes = testsupport::ReadFile(out);
    return Bytes(bytes.begin(), bytes.end());
}

// Everything crosses to the Python script as hex, the result included. The block size is given in
// bits, while the key size follows from the length of the key.
Bytes Peer(const std::string& mode, int blockBits, const Bytes& data, const std::string& key, const std::string& iv) {
    auto r = testsupport::Run({testsupport::kPython, (testsupport::SourceDir() / "tests/peers/rijndael.py").string(), mode,
                               std::to_string(blockBits), Hex(key), Hex(iv)},
                              Hex(data));
    EXPECT_EQ(r.exitCode, 0) << "the Rijndael peer failed";
    return FromHex(r.out);
}

TEST(CacheCipher, Bits128EqualsOpenSslAes128OnZeroPaddedInputs) {
    std::mt19937 random(128);
    // Lengths on both sides of the 16-byte block edge, plus a longer one that ends inside a block
    // (200 becomes 208).
    for (size_t length : {1u, 15u, 16u, 17u, 200u}) {
        SCOPED_TRACE(length);
        Bytes data = RandomBytes(random, length);
        std::string key = RandomText(random, 16), iv = RandomText(random, 16);
        auto ours = CacheCipher::Encrypt(data, iv, key, Strength::Bits128);
        ASSERT_TRUE(ours);
        // Our side gets the bare data and OpenSSL the padded data. Equal results show that Encrypt
        // itself pads with zeros.
        EXPECT_EQ(Hex(*ours), Hex(OpenSsl("aes-128-cbc", ZeroPadded(data, 16), key, iv, false)));
        auto back = CacheCipher::Decrypt(*ours, iv, key, Strength::Bits128);
        ASSERT_TRUE(back);
        // Decrypt cannot tell padding from data, so the zeros come back too.
        EXPECT_EQ(Hex(*back), Hex(ZeroPadded(data, 16)));
    }
}

TEST(CacheCipher, Bits256EqualsTheRijndaelPeerBothWays) {
    std::mt19937 random(256);
    // The same edges for 32-byte blocks. The IV is as long as a block, so it has 32 characters
    // here instead of 16.
    for (size_t length : {1u, 31u, 32u, 33u, 150u}) {
        SCOPED_TRACE(length);
        Bytes data = RandomBytes(random, length);
        std::string key = RandomText(random, 32), iv = RandomText(random, 32);
        auto ours = CacheCipher::Encrypt(data, iv, key, Strength::Bits256);
        ASSERT_TRUE(ours);
        EXPECT_EQ(Hex(*ours), Hex(Peer("encrypt", 256, data, key, iv)));
        // Random bytes serve as cipher text, because without a padding check any whole number of
        // blocks can be decrypted; 64 bytes are two. This tests Decrypt against the peer without
        // relying on Encrypt.
        Bytes cipherText = RandomBytes(random, 64);
        auto plain = CacheCipher::Decrypt(cipherText, iv, key, Strength::Bits256);
        ASSERT_TRUE(plain);
        EXPECT_EQ(Hex(*plain), Hex(Peer("decrypt", 256, cipherText, key, iv)));
    }
}

// The peer is itself checked where OpenSSL can speak: blocks of 128 bits with keys of 128 and 256 bits
// (the second runs the key schedule for Nk = 8 that the 256-bit form uses).
TEST(CacheCipher, ThePeerAndTheBlockCipherAgreeWithOpenSsl) {
    std::mt19937 random(7);
    struct Case {
        const char* openssl;
        size_t keyBytes;
    };
    for (const Case& c : {Case{"aes-128-cbc", 16}, Case{"aes-192-cbc", 24}, Case{"aes-256-cbc", 32}}) {
        SCOPED_TRACE(c.openssl);
        // Three whole blocks: nothing needs padding, and the chaining goes past the IV to real
        // cipher blocks.
        Bytes data = RandomBytes(random, 48);
        std::string key = RandomText(random, c.keyBytes), iv = RandomText(random, 16);
        Bytes expected = OpenSsl(c.openssl, data, key, iv, false);
        EXPECT_EQ(Hex(Peer("encrypt", 128, data, key, iv)), Hex(expected));

        auto cipher = player::Rijndael::Make(reinterpret_cast<const uint8_t*>(key.data()), key.size(), 16);
        ASSERT_TRUE(cipher);
        Bytes ours(data.size());
        uint8_t previous[16];
        std::memcpy(previous, iv.data(), 16);
        // The block cipher knows nothing of chaining, so CBC is done by hand: each block is XORed
        // with the cipher block before it, the first with the IV, and then encrypted. previous
        // must be updated after the encryption, from the output.
        for (size_t at = 0; at < data.size(); at += 16) {
            uint8_t block[16];
            for (int i = 0; i < 16; ++i) block[i] = data[at + i] ^ previous[i];
            cipher->EncryptBlock(block, ours.data() + at);
            std::memcpy(previous, ours.data() + at, 16);
        }
        EXPECT_EQ(Hex(ours), Hex(expected));
        uint8_t round[16];
        // The way back for the first block only: decrypt, then XOR with the IV to get the first 16
        // bytes of data.
        cipher->DecryptBlock(ours.data(), round);
        for (int i = 0; i < 16; ++i) round[i] ^= static_cast<uint8_t>(iv[i]);
        EXPECT_EQ(Hex(Bytes(round, round + 16)), Hex(Bytes(data.begin(), data.begin() + 16)));
    }
}

TEST(CacheCipher, TenBytesBecomeOneBlockAndComeBackWithTheirPadding) {
    const std::string key = "0123456789abcdefghijklmnopqrstuv";
    Bytes ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    auto sealed = CacheCipher::Encrypt(ten, CacheCipher::kCacheIv, key, Strength::Bits256);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->size(), 32u);
    auto opened = CacheCipher::Decrypt(*sealed, CacheCipher::kCacheIv, key, Strength::Bits256);
    ASSERT_TRUE(opened);
    // The ten bytes return followed by 22 zeros. A caller who needs the exact length has to keep
    // it elsewhere.
    Bytes expected = ten;
    expected.resize(32, 0);
    EXPECT_EQ(*opened, expected);
    // Empty input is a success with no bytes, not a refusal: an optional without a value would not
    // equal Bytes().
    EXPECT_EQ(CacheCipher::Encrypt({}, CacheCipher::kCacheIv, key, Strength::Bits256), Bytes());
}

TEST(CacheCipher, TheCacheIvHasItsForm) {
    std::string_view iv = CacheCipher::kCacheIv;
    ASSERT_EQ(iv.size(), 32u);
    for (size_t i = 0; i < iv.size(); ++i) {
        // Hyphens at 8, 17 and 26 split the 32 characters into groups of 8, 8, 8 and 5. The full
        // length matters, as 256-bit strength takes an IV of 32 bytes.
        bool hyphen = i == 8 || i == 17 || i == 26;
        EXPECT_EQ(iv[i] == '-', hyphen) << i;
        if (!hyphen) {
            EXPECT_TRUE((iv[i] >= 'A' && iv[i] <= 'Z') || (iv[i] >= '0' && iv[i] <= '9')) << i;
        }
    }
}

TEST(CacheCipher, RefusesWrongLengthsWithNothing) {
    const std::string key16 = "0123456789abcdef", key32 = key16 + key16;
    struct Case {
        const char* what;
        std::string key, iv;
        Strength strength;
        size_t input;
    };
    // Each case breaks one rule and keeps the others valid, so a refusal can be put down to that
    // rule. Bits128 takes a key and an IV of 16 bytes, Bits256 takes 32 of each.
    const Case cases[] = {
        {"a short key", "short", key32, Strength::Bits256, 32},
        {"a 128-bit key for 256 bits", key16, key32, Strength::Bits256, 32},
        {"a 256-bit IV for 128 bits", key16, key32, Strength::Bits128, 16},
        {"an empty IV", key32, "", Strength::Bits256, 32},
        {"an unknown strength", key32, key32, static_cast<Strength>(2), 32},
        {"input that is not whole blocks", key32, key32, Strength::Bits256, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes input(c.input, 7);
        EXPECT_FALSE(CacheCipher::Decrypt(input, c.iv, c.key, c.strength));
        // Encrypt pads its input, so a length of 33 is no reason for it to refuse. The other cases
        // have 16 or 32 bytes and are wrong in key, IV or strength, which must stop both
        // directions.
        if (c.input % 16 == 0) {
            EXPECT_FALSE(CacheCipher::Encrypt(input, c.iv, c.key, c.strength));
        }
    }
}

}  // namespace
