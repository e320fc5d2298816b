#include "platform/graphics/ImageDecoder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include "image/ImageFixtures.h"
#include "platform/services/Log.h"

using platform::ImageDecoder;
using imagetest::Bytes;

TEST(ImageDecoder, DecodesPngAndJpegLikeImageMagick) {
    struct Case {
        const char* name;
        const char* output;
        bool opaque;
        std::vector<std::string> options;
    } cases[] = {
        {"PNG RGBA", "PNG32:a.png", false, {}},
        {"PNG RGB", "PNG24:b.png", true, {}},
        {"PNG palette", "PNG8:c.png", true, {}},
        {"PNG grey", "d.png", true, {"-colorspace", "Gray"}},
        {"PNG 16 bits a channel", "PNG64:e.png", false, {}},
        {"PNG interlaced", "PNG32:f.png", false, {"-interlace", "PNG"}},
        {"JPEG baseline", "g.jpg", true, {"-quality", "85"}},
        {"JPEG progressive", "h.jpg", true, {"-quality", "70", "-interlace", "JPEG"}},
        {"JPEG grey", "i.jpg", true, {"-colorspace", "Gray"}},
        {"JPEG 4:2:0", "j.jpg", true, {"-sampling-factor", "2x2"}},
    };
    testsupport::TempDir dir;
    uint32_t seed = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = 19, h = 11;
        Bytes source = imagetest::RandomRgba(w, h, seed++, c.opaque);
        Bytes file = imagetest::MakeImage(dir.path(), c.output, source, w, h, c.options);
        std::string name = std::string(c.output).substr(std::string(c.output).find(':') + 1);
        Bytes reference = imagetest::ReferenceRgba(dir.path() / name);
        auto image = ImageDecoder::Decode(file);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, w);
        EXPECT_EQ(image->height, h);
        EXPECT_EQ(imagetest::FirstDifference(imagetest::FlipRows(image->pixels, size_t(w) * 4), reference), -1);
        int rw = 0, rh = 0;
        EXPECT_TRUE(ImageDecoder::GetResolution(file, rw, rh));
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);

        // A cut file gives nothing, unless only chunks after the pixel data were lost.
        for (size_t cut = 0; cut + 1 < file.size(); cut += file.size() / 9 + 1) {
            auto part = ImageDecoder::Decode(Bytes(file.begin(), file.begin() + ptrdiff_t(cut)));
            if (part) {
                EXPECT_EQ(part->pixels, image->pixels) << cut;
            }
        }
        EXPECT_FALSE(ImageDecoder::Decode(Bytes(file.begin(), file.begin() + ptrdiff_t(file.size() * 2 / 3))));
    }
}

TEST(ImageDecoder, RefusesOtherAndDamagedData) {
    EXPECT_FALSE(ImageDecoder::Decode(Bytes(16, 0)));
    EXPECT_FALSE(ImageDecoder::Decode(imagetest::ToBytes("\x89PNG\r\n\x1a\n garbage that is not a png")));
    EXPECT_FALSE(ImageDecoder::Decode(imagetest::ToBytes("\xFF\xD8\xFF\xE0 garbage that is not a jpeg")));
    EXPECT_TRUE(ImageDecoder::IsPng(imagetest::ToBytes("\x89PNG")));
    EXPECT_TRUE(ImageDecoder::IsJpeg(imagetest::ToBytes("\xFF\xD8\xFF")));
    // A header claiming 100000 x 100000 pixels is refused before anything is allocated.
    testsupport::TempDir dir;
    Bytes png = imagetest::MakeImage(dir.path(), "PNG32:x.png", imagetest::RandomRgba(2, 2, 1), 2, 2, {});
    png[16] = 0;
    png[17] = 1;
    png[18] = 0x86;
    png[19] = 0xA0;
    EXPECT_FALSE(ImageDecoder::Decode(png));
}

TEST(ImageDecoder, ResolutionFromHeadersOnly) {
    testsupport::TempDir dir;
    Bytes progressive = imagetest::MakeImage(dir.path(), "p.jpg", imagetest::RandomRgba(40, 30, 2, true), 40, 30,
                                             {"-interlace", "JPEG"});
    int w = 0, h = 0;
    ASSERT_TRUE(ImageDecoder::GetResolution(progressive, w, h));  // frame marker C2
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    Bytes png = imagetest::MakeImage(dir.path(), "p.png", imagetest::RandomRgba(8, 8, 2), 8, 8, {});
    ASSERT_TRUE(ImageDecoder::GetResolution(png, w, h));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    EXPECT_FALSE(ImageDecoder::GetResolution(Bytes(png.begin(), png.begin() + 23), w, h));
    EXPECT_EQ(w, 0);
    EXPECT_FALSE(ImageDecoder::GetResolution(Bytes(30, 0), w, h));
    Bytes zeroSegment = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0};
    zeroSegment.resize(40, 0);
    EXPECT_FALSE(ImageDecoder::GetResolution(zeroSegment, w, h));
}

namespace {

// A grey progressive JPEG of the size with that many scans, made by tests/platform/graphics/jpeg_scans.py.
Bytes ScansJpeg(const std::filesystem::path& dir, int width, int height, int scans) {
    auto out = dir / ("scans" + std::to_string(scans) + ".jpg");
    auto made = testsupport::Run({testsupport::kPython,
                                  (testsupport::SourceDir() / "tests/platform/graphics/jpeg_scans.py").string(),
                                  std::to_string(width), std::to_string(height), std::to_string(scans), out.string()});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return imagetest::ToBytes(testsupport::ReadFile(out));
}

// The largest resident size of this process so far (each test runs in a process of its own).
size_t PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return size_t(usage.ru_maxrss) * 1024;
}

}  // namespace

TEST(ImageDecoder, AProgressiveJpegOfManyScansDecodesUpToTheLimitAndIsRefusedPastIt) {
    testsupport::TempDir dir;
    platform::LogCapture log;
    const std::string refusal = "Refused a JPEG of more than 100 scans";
    Bytes hundred = ScansJpeg(dir.path(), 320, 240, ImageDecoder::kMaxJpegScans);
    auto image = ImageDecoder::Decode(hundred);
    ASSERT_TRUE(image) << "100 scans are still a picture";
    testsupport::WriteFile(dir.path() / "hundred.jpg", imagetest::ToString(hundred));
    EXPECT_EQ(imagetest::FirstDifference(imagetest::FlipRows(image->pixels, 320 * 4),
                                         imagetest::ReferenceRgba(dir.path() / "hundred.jpg")),
              -1);
    EXPECT_FALSE(log.HasLine(refusal));
    for (int scans : {101, 1500}) {
        log.Clear();
        EXPECT_FALSE(ImageDecoder::Decode(ScansJpeg(dir.path(), 320, 240, scans))) << scans;
        EXPECT_TRUE(log.HasLine(refusal)) << scans;
    }
}

TEST(ImageDecoder, AScanBombStopsAtTheLimitBeforeThePictureIsAllocated) {
    // 4096 x 2048 grey: libjpeg keeps 16 MiB of coefficients, the picture would take 32 MiB more.
    testsupport::TempDir dir;
    Bytes bomb = ScansJpeg(dir.path(), 4096, 2048, 200);
    platform::LogCapture log;
    const size_t before = PeakResidentBytes();
    EXPECT_FALSE(ImageDecoder::Decode(bomb));
    const size_t grown = PeakResidentBytes() - before;
    EXPECT_TRUE(log.HasLine("Refused a JPEG of more than 100 scans"));
    EXPECT_LT(grown, size_t{28} << 20) << "only libjpeg's coefficients were ever held";
}

// Fewer scans over a larger picture cost as much as many over a small one: the scans are weighed by the
// samples they cover before anything is decoded, so the bomb never reaches libjpeg, while ordinary
// progressions of the same size and a small picture of the full hundred scans decode.
TEST(ImageDecoder, AJpegIsRefusedBeforeDecodingWhenItsScansCoverMoreThanTheBudget) {
    testsupport::TempDir dir;
    const std::string budget = "Refused a JPEG of 4096 x 4096 in 30 scans: more decoding work than allowed";
    Bytes bomb = ScansJpeg(dir.path(), 4096, 4096, 30);  // 30 passes over 16 Mi samples
    {
        platform::LogCapture log;
        const size_t before = PeakResidentBytes();
        EXPECT_FALSE(ImageDecoder::Decode(bomb));
        EXPECT_TRUE(log.HasLine(budget)) << testing::PrintToString(log.Lines());
        // Neither libjpeg's 32 MiB of coefficients nor the 64 MiB picture was ever held.
        EXPECT_LT(PeakResidentBytes() - before, size_t{16} << 20);
    }
    struct Case {
        const char* what;
        Bytes file;
        int width;
    } kept[] = {
        {"a hundred scans of 2048 x 2048, the budget itself", ScansJpeg(dir.path(), 2048, 2048, 100), 2048},
        {"an ordinary grey progression of 4096 x 4096", {}, 4096},
        {"an ordinary colour progression of 4096 x 4096", {}, 4096},
    };
    imagetest::Convert({"-size", "4096x4096", "gradient:", "-colorspace", "Gray", "-interlace", "JPEG",
                        (dir.path() / "grey.jpg").string()});
    imagetest::Convert({"-size", "4096x4096", "gradient:red-blue", "-interlace", "JPEG", (dir.path() / "colour.jpg").string()});
    kept[1].file = imagetest::ToBytes(testsupport::ReadFile(dir.path() / "grey.jpg"));
    kept[2].file = imagetest::ToBytes(testsupport::ReadFile(dir.path() / "colour.jpg"));
    for (const auto& c : kept) {
        platform::LogCapture log;
        auto image = ImageDecoder::Decode(c.file);
        ASSERT_TRUE(image) << c.what << ": " << testing::PrintToString(log.Lines());
        EXPECT_EQ(image->width, c.width) << c.what;
        EXPECT_TRUE(log.Lines(platform::LogLevel::Warning).empty()) << c.what;
    }
}

TEST(ImageDecoder, AProgressiveJpegNeedingMoreWorkingMemoryThanTheCapIsRefused) {
    // 8192 x 6000 in full colour without subsampling: within the picture limit (188 MiB as RGBA), but a
    // progressive decode keeps 2 bytes of coefficient a sample, 281 MiB.
    testsupport::TempDir dir;
    imagetest::Convert({"-size", "8192x6000", "gradient:red-blue", "-interlace", "JPEG", "-sampling-factor", "1x1",
                        "-quality", "40", (dir.path() / "wide.jpg").string()});
    Bytes wide = imagetest::ToBytes(testsupport::ReadFile(dir.path() / "wide.jpg"));
    platform::LogCapture log;
    EXPECT_FALSE(ImageDecoder::Decode(wide));
    EXPECT_TRUE(log.HasLine("Refused a JPEG that needs more than 256 MiB of working memory"));
    // The same picture as a baseline file needs next to no working memory and decodes.
    imagetest::Convert({"-size", "8192x6000", "gradient:red-blue", "-sampling-factor", "1x1", "-quality", "40",
                        (dir.path() / "baseline.jpg").string()});
    auto baseline = ImageDecoder::Decode(imagetest::ToBytes(testsupport::ReadFile(dir.path() / "baseline.jpg")));
    ASSERT_TRUE(baseline);
    EXPECT_EQ(baseline->width, 8192);
}
