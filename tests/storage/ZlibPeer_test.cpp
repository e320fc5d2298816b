// Python's zlib as the peer: it inflates what we compress, computes the same CRC-32, and what it
// compresses (at other levels and strategies than ours) is read by us.

#include <gtest/gtest.h>

#include "storage/DataLoader.h"
#include "storage/LocalStorage.h"
#include "storage/PackedBytes.h"
#include "support/TestSupport.h"

namespace player {
namespace {

using platform::Bytes;

std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Reads a container on stdin; prints "ok" or "bad", then the inflated payload in hex.
const char* kInflateContainer = R"(
import sys, zlib
d = sys.stdin.buffer.read()
comp = d[5]
n = int.from_bytes(d[6:10], 'little', signed=True)
crc = int.from_bytes(d[10:14], 'little')
body = d[14:]
p = zlib.decompress(body) if comp == 1 else zlib.decompress(body, -15) if comp == 2 else body
ok = len(p) == n and (zlib.crc32(p) & 0xffffffff) == crc
sys.stdout.write(('ok ' if ok else 'bad ') + p.hex())
)";

// Makes a container of the payload on stdin: argv[1] "zlib" or "raw", argv[2] the level.
const char* kMakeContainer = R"(
import sys, zlib
p = sys.stdin.buffer.read()
level = int(sys.argv[2])
if sys.argv[1] == 'zlib':
    body, c = zlib.compress(p, level), 1
else:
    co = zlib.compressobj(level, zlib.DEFLATED, -15)
    body, c = co.compress(p) + co.flush(), 2
head = b'TBSD' + bytes([2, c]) + len(p).to_bytes(4, 'little') + (zlib.crc32(p) & 0xffffffff).to_bytes(4, 'little')
sys.stdout.buffer.write(head + body)
)";

// The stored-file envelope of local storage, both ways.
const char* kStorageEnvelope = R"(
import sys, zlib
d = sys.stdin.buffer.read()
if sys.argv[1] == 'decode':
    cl = int.from_bytes(d[0:4], 'little', signed=True)
    ul = int.from_bytes(d[4:8], 'little', signed=True)
    crc = int.from_bytes(d[8:12], 'little')
    p = zlib.decompress(d[12:12 + cl], -15)
    ok = len(p) == ul and (zlib.crc32(p) & 0xffffffff) == crc and 12 + cl == len(d)
    sys.stdout.write(('ok ' if ok else 'bad ') + p.hex())
else:
    co = zlib.compressobj(1, zlib.DEFLATED, -15)
    body = co.compress(d) + co.flush()
    head = len(body).to_bytes(4, 'little') + len(d).to_bytes(4, 'little') + (zlib.crc32(d) & 0xffffffff).to_bytes(4, 'little')
    sys.stdout.buffer.write(head + body)
)";

std::string HexLower(const Bytes& b) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

// A payload with some bulk and repetition, so the compressors have work to do.
std::vector<std::string> SampleWords() {
    std::vector<std::string> words;
    for (int i = 0; i < 3000; ++i) words.push_back("line " + std::to_string(i % 97) + " of the story \xE2\x80\x94 " + std::to_string(i));
    return words;
}

TEST(ZlibPeer, PythonInflatesOurPayloadsAndAgreesOnTheChecksum) {
    auto words = SampleWords();
    WriteOptions plain;
    plain.compression = Compression::None;
    auto raw = *DataLoader::Serialize(words, plain);
    std::string expected = HexLower(Bytes(raw.begin() + 14, raw.end()));
    for (auto c : {Compression::None, Compression::Zlib, Compression::Deflate}) {
        WriteOptions o;
        o.compression = c;
        auto bytes = DataLoader::Serialize(words, o);
        ASSERT_TRUE(bytes);
        auto r = testsupport::Run({testsupport::kPython, "-c", kInflateContainer}, AsText(*bytes));
        ASSERT_EQ(r.exitCode, 0) << static_cast<int>(c);
        EXPECT_EQ(r.out, "ok " + expected) << static_cast<int>(c);
    }
}

TEST(ZlibPeer, WeReadWhatPythonCompresses) {
    auto words = SampleWords();
    WriteOptions plain;
    plain.compression = Compression::None;
    auto raw = *DataLoader::Serialize(words, plain);
    std::string payload(raw.begin() + 14, raw.end());
    for (const char* framing : {"zlib", "raw"}) {
        for (const char* level : {"0", "1", "9"}) {
            auto r = testsupport::Run({testsupport::kPython, "-c", kMakeContainer, framing, level}, payload);
            ASSERT_EQ(r.exitCode, 0);
            auto back = DataLoader::Deserialize<std::vector<std::string>>(AsBytes(r.out));
            ASSERT_TRUE(back) << framing << " " << level;
            EXPECT_EQ(*back, words) << framing << " " << level;
        }
    }
}

TEST(ZlibPeer, StoredFileEnvelopeAgreesWithPython) {
    for (const Bytes& content : {Bytes{}, AsBytes("x"), AsBytes(std::string(100000, 'z') + "tail")}) {
        auto stored = LocalStorage::Encode(content);
        ASSERT_TRUE(stored);
        auto r = testsupport::Run({testsupport::kPython, "-c", kStorageEnvelope, "decode"}, AsText(*stored));
        ASSERT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, "ok " + HexLower(content)) << content.size();

        auto made = testsupport::Run({testsupport::kPython, "-c", kStorageEnvelope, "encode"}, AsText(content));
        ASSERT_EQ(made.exitCode, 0);
        auto decoded = LocalStorage::Decode(AsBytes(made.out));
        ASSERT_TRUE(decoded) << content.size();
        EXPECT_EQ(*decoded, content);
    }
}

// Saves larger than a megabyte, as Python stores them: the plain ones are read back whole, and a declared
// length one off, another checksum or a cut stream is refused. Mostly zeros is more than the stream
// plausibly gives, so it is counted before it is inflated.
TEST(ZlibPeer, StoredFilesOverAMegabyteFromPythonReadBackAndTheirFaultsAreRefused) {
    std::string text;
    for (int i = 0; text.size() < (3u << 20); ++i)
        text += "line " + std::to_string(i) + " of a long save \xE2\x80\x94 " + std::to_string(i * 7919 % 10007) + "\n";
    std::string zeros(5u << 20, '\0');
    zeros.replace(4000000, 7, "a note.");
    for (const std::string& content : {text, zeros}) {
        auto made = testsupport::Run({testsupport::kPython, "-c", kStorageEnvelope, "encode"}, content);
        ASSERT_EQ(made.exitCode, 0);
        Bytes stored = AsBytes(made.out);
        auto decoded = LocalStorage::Decode(stored);
        ASSERT_TRUE(decoded) << content.size();
        EXPECT_TRUE(*decoded == AsBytes(content)) << content.size();

        auto patched = [&](size_t at, uint32_t value) {
            Bytes b = stored;
            for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
            return b;
        };
        auto i32 = [&](size_t at) {
            return static_cast<uint32_t>(stored[at] | stored[at + 1] << 8 | stored[at + 2] << 16 | stored[at + 3] << 24);
        };
        Bytes cut(stored.begin(), stored.end() - 9);
        for (int i = 0; i < 4; ++i) cut[i] = static_cast<uint8_t>((i32(0) - 9) >> (8 * i));
        struct Case {
            const char* what;
            Bytes bytes;
        };
        for (const Case& c : {Case{"one byte more declared", patched(4, i32(4) + 1)},
                              Case{"one byte less declared", patched(4, i32(4) - 1)},
                              Case{"another checksum", patched(8, i32(8) ^ 0x100)},
                              Case{"stream cut short", cut}})
            EXPECT_FALSE(LocalStorage::Decode(c.bytes)) << c.what << " " << content.size();
    }
}

}  // namespace
}  // namespace player
