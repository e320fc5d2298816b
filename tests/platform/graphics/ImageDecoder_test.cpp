#include "platform/graphics/ImageDecoder.h"

#include <gtest/gtest.h>

#include "image/ImageFixtures.h"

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
