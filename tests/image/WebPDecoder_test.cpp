/*
 * Checks the WebP loader against the dwebp tool and against hand-built RIFF files. Real files come
 * from cwebp and img2webp, run as child processes, while Chunk and Riff assemble headers that
 * those tools would not write. Size lookup and decoding are tested apart, because a size can be
 * read from a header that has no picture behind it. The loader opens libwebp by a name that is
 * shared state, so the test that changes the name also sets a working one at its end.
 */
#include "image/WebPDecoder.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "image/ImageFixtures.h"
#include "platform/services/Log.h"

using namespace player;
using imagetest::Bytes;

namespace {

// libwebp's own reference decoder: dwebp writes a PAM file (RGBA, top row first) after a text header.
Bytes DwebpRgba(const std::filesystem::path& file, int& width, int& height) {
    // The final "-" sends the picture to standard output, so text header and pixels arrive
    // together in result.out.
    auto result = testsupport::Run({"dwebp", "-quiet", "-pam", file.string(), "-o", "-"});
    EXPECT_EQ(result.exitCode, 0);
    const std::string& pam = result.out;
    size_t end = pam.find("ENDHDR\n");
    // An empty result leaves width and height as the caller set them, so the caller's size
    // comparisons fail too.
    if (end == std::string::npos) return {};
    sscanf(pam.c_str() + pam.find("WIDTH"), "WIDTH %d", &width);
    sscanf(pam.c_str() + pam.find("HEIGHT"), "HEIGHT %d", &height);
    // "ENDHDR\n" is seven characters long, so the pixels begin at end + 7.
    return Bytes(pam.begin() + ptrdiff_t(end + 7), pam.end());
}

// Reads exactly four characters from code, which is why the lossy name is passed as "VP8 " with
// its space. The size field counts the payload without padding: seven bytes are stored as size 7
// but take up eight.
Bytes Chunk(const char* code, Bytes payload) {
    Bytes b(code, code + 4);
    uint32_t size = uint32_t(payload.size());
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(size >> (8 * i)));
    b.insert(b.end(), payload.begin(), payload.end());
    // RIFF chunks start at even offsets, so an odd payload is followed by one zero byte.
    if (size & 1) b.push_back(0);
    return b;
}

// The size at bytes 4 to 7 leaves out the first eight bytes. With a single five-byte payload the
// file is 12 + 8 + 5 + 1 = 26 bytes and the field holds 18.
Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
    uint32_t size = uint32_t(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[size_t(4 + i)] = uint8_t(size >> (8 * i));
    return b;
}

}  // namespace

TEST(WebPDecoder, DecodesLikeDwebp) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool opaque;
    } cases[] = {
        {"lossy", {"-q", "70"}, true},
        {"lossless", {"-lossless"}, false},
        {"lossy with alpha", {"-q", "60", "-alpha_q", "90"}, false},
    };
    testsupport::TempDir dir;
    uint32_t seed = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are odd, so the half-size colour planes of lossy files have to round up, here
        // to 19 x 12.
        const int w = 37, h = 23;
        imagetest::MakeImage(dir.path(), "source.png", imagetest::RandomRgba(w, h, seed++, c.opaque), w, h, {});
        std::vector<std::string> args = {"cwebp", "-quiet"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        for (std::string a : {(dir.path() / "source.png").string(), std::string("-o"), (dir.path() / "t.webp").string()})
            args.push_back(a);
        ASSERT_EQ(testsupport::Run(args).exitCode, 0);
        Bytes file = imagetest::ToBytes(testsupport::ReadFile(dir.path() / "t.webp"));
        int refW = 0, refH = 0;
        Bytes reference = DwebpRgba(dir.path() / "t.webp", refW, refH);
        ASSERT_TRUE(WebPDecoder::IsWebP(file));
        auto size = WebPDecoder::GetWebPSize(file);
        EXPECT_TRUE(size.found);
        EXPECT_EQ(size.width, w);
        EXPECT_EQ(size.height, h);
        auto texture = WebPDecoder::LoadWebP(file);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->format, platform::TextureFormat::RGBA32);
        EXPECT_EQ(refW, w);
        EXPECT_EQ(refH, h);
        // Compared with dwebp's reading of the same file and not with the source pixels, since
        // lossy coding changes those. The loader puts the bottom row first and dwebp the top row,
        // hence the flip.
        EXPECT_EQ(imagetest::FirstDifference(imagetest::FlipRows(texture->data, size_t(w) * 4), reference), -1);

        for (size_t cut = 16; cut < file.size(); cut += 11)
            EXPECT_FALSE(WebPDecoder::LoadWebP(Bytes(file.begin(), file.begin() + ptrdiff_t(cut)))) << cut;
    }
}

TEST(WebPDecoder, AnimationsAreNotDecoded) {
    testsupport::TempDir dir;
    const int w = 8, h = 8;
    imagetest::MakeImage(dir.path(), "a.png", imagetest::RandomRgba(w, h, 1, true), w, h, {});
    imagetest::MakeImage(dir.path(), "b.png", imagetest::RandomRgba(w, h, 2, true), w, h, {});
    ASSERT_EQ(testsupport::Run({"img2webp", "-q", "50", (dir.path() / "a.png").string(), (dir.path() / "b.png").string(),
                                "-o", (dir.path() / "anim.webp").string()})
                  .exitCode,
              0);
    Bytes file = imagetest::ToBytes(testsupport::ReadFile(dir.path() / "anim.webp"));
    EXPECT_TRUE(WebPDecoder::IsWebP(file));
    // The file is recognised as WebP, yet no size is reported, so a caller cannot take an
    // animation for a still picture.
    EXPECT_FALSE(WebPDecoder::GetWebPSize(file).found);
    platform::LogCapture log;
    EXPECT_FALSE(WebPDecoder::LoadWebP(file));
    EXPECT_TRUE(log.HasLine("Animated WebP images are not supported"));
}

TEST(WebPDecoder, SizesFromTheImageChunk) {
    // Lossless header fields of 0 mean 1 x 1; all bits set give 16384 x 16384.
    EXPECT_EQ(WebPDecoder::GetWebPSize(Riff({Chunk("VP8L", {0x2F, 0, 0, 0, 0})})).width, 1);
    // After the 0x2F byte come 14 bits of width less one and 14 bits of height less one. These 28
    // set bits give 16383 + 1 on both sides.
    auto big = WebPDecoder::GetWebPSize(Riff({Chunk("VP8L", {0x2F, 0xFF, 0xFF, 0xFF, 0x0F})}));
    EXPECT_TRUE(big.found);
    EXPECT_EQ(big.width, 16384);
    EXPECT_EQ(big.height, 16384);
    // Lossy sizes are 14 bits; the two scale bits above them are dropped.
    Bytes lossy = {0, 0, 0, 0x9D, 0x01, 0x2A, 0x34, 0xC1, 0x12, 0xFF};
    // The sizes follow the three bytes 0x9D 0x01 0x2A, low byte first: 0xC134 & 0x3FFF is 0x0134,
    // and 0xFF12 & 0x3FFF is 0x3F12.
    auto size = WebPDecoder::GetWebPSize(Riff({Chunk("VP8 ", lossy)}));
    EXPECT_EQ(size.width, 0x0134);
    EXPECT_EQ(size.height, 0x3F12);
    // An extended still picture: VP8X and ALPH come before the image chunk.
    auto extended = WebPDecoder::GetWebPSize(
        Riff({Chunk("VP8X", Bytes(10, 0)), Chunk("ALPH", Bytes(7, 1)), Chunk("VP8 ", lossy)}));
    // The seven-byte ALPH payload is followed by a padding byte; a walk that stepped over seven
    // bytes would miss the start of the image chunk.
    EXPECT_TRUE(extended.found);
    EXPECT_EQ(extended.width, 0x0134);
    // A chunk whose size runs past the end ends the walk.
    Bytes runaway = Riff({Chunk("ICCP", Bytes(4, 0)), Chunk("VP8 ", lossy)});
    // Bytes 16 to 19 hold the first chunk's size, which becomes 0x7F0000FF. The image chunk behind
    // it is still well formed, so finding a size here would mean the bad length had been ignored.
    runaway[16] = 0xFF;
    runaway[19] = 0x7F;
    EXPECT_FALSE(WebPDecoder::GetWebPSize(runaway).found);

    // Sixteen bytes, the same length as the shortest prefix tried above, so the form name WAVE
    // decides; the next array has the right names but is one byte shorter.
    Bytes wave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    EXPECT_FALSE(WebPDecoder::IsWebP(wave));
    Bytes fifteen = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 0, 0, 0};
    EXPECT_FALSE(WebPDecoder::IsWebP(fifteen));
}

// 29 bytes whose lossless header claims 8192 x 8192 but hold no bitstream behind it: libwebp refuses it
// before any pixel memory exists, so the load costs nothing near the 256 MiB it claims.
TEST(WebPDecoder, ASizeClaimWithoutABitstreamAllocatesNothing) {
    // The lengths agree with each other: 12 + 8 + 9 = 29 bytes in total, and 29 - 8 = 21. The size
    // bits are 0x1FFF twice, which is 8191 + 1 for both sides.
    Bytes file = {'R', 'I', 'F', 'F', 21, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 9, 0, 0, 0,
                  0x2F, 0xFF, 0xDF, 0xFF, 0x07, 0, 0, 0, 0};
    ASSERT_EQ(file.size(), 29u);
    auto size = WebPDecoder::GetWebPSize(file);
    ASSERT_TRUE(size.found);
    EXPECT_EQ(size.width, 8192);
    EXPECT_EQ(size.height, 8192);
    // Linux reports ru_maxrss in kilobytes. It is a high-water mark that does not fall, so the
    // unsigned subtraction below cannot wrap.
    auto peak = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<size_t>(usage.ru_maxrss) * 1024;
    };
    size_t before = peak();
    EXPECT_FALSE(WebPDecoder::LoadWebP(file));
    EXPECT_LT(peak() - before, size_t{32} << 20);
}

// The second argument is the row length in bytes and the third the number of rows. With three rows
// the middle one stays in place; with four, both pairs are exchanged.
TEST(WebPDecoder, FlipRowsTurnsRowsOver) {
    Bytes pixels = {1, 1, 2, 2, 3, 3};
    WebPDecoder::FlipRows(pixels, 2, 3);
    EXPECT_EQ(pixels, (Bytes{3, 3, 2, 2, 1, 1}));
    Bytes even = {1, 2, 3, 4};
    WebPDecoder::FlipRows(even, 1, 4);
    EXPECT_EQ(even, (Bytes{4, 3, 2, 1}));
}

TEST(WebPDecoder, MissingLibraryIsLoggedOnEveryLoad) {
    testsupport::TempDir dir;
    imagetest::MakeImage(dir.path(), "s.png", imagetest::RandomRgba(4, 4, 3), 4, 4, {});
    ASSERT_EQ(testsupport::Run({"cwebp", "-quiet", "-lossless", (dir.path() / "s.png").string(), "-o",
                                (dir.path() / "s.webp").string()})
                  .exitCode,
              0);
    Bytes file = imagetest::ToBytes(testsupport::ReadFile(dir.path() / "s.webp"));
    WebPDecoder::SetLibraryName("libwebp-missing.so.99");
    platform::LogCapture log;
    EXPECT_FALSE(WebPDecoder::LoadWebP(file));
    EXPECT_FALSE(WebPDecoder::LoadWebP(file));
    auto errors = log.Lines(platform::LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    // rfind with position 0 looks at the start of the text only, so this tests for a prefix; the
    // rest of the message is left open.
    EXPECT_EQ(errors[0].rfind("WebP Library not found: ", 0), 0u);
    // A library without the entry point.
    WebPDecoder::SetLibraryName("libz.so.1");
    // Cleared so that the check below cannot be met by lines from the two loads before.
    log.Clear();
    EXPECT_FALSE(WebPDecoder::LoadWebP(file));
    EXPECT_TRUE(log.Contains("LoadWebP function not found in WebP library: "));
    // Loading now succeeds in the same process, which shows that the earlier failures are not
    // remembered.
    WebPDecoder::SetLibraryName("libwebp.so.7");
    EXPECT_TRUE(WebPDecoder::LoadWebP(file));
}
