/*
 * Encodes random RGBA pixels to PNG and has ImageMagick read them back, comparing the bytes with
 * the top-row-first original. It covers writing to a path, encoding a raw buffer in either row
 * order, and encoding an Image.
 */
#include "platform/graphics/PngWriter.h"

#include <gtest/gtest.h>

#include "image/ImageFixtures.h"

using platform::PngWriter;
using imagetest::Bytes;

TEST(PngWriter, ImageMagickReadsWhatWasWritten) {
    testsupport::TempDir dir;
    const int w = 23, h = 9;
    Bytes topFirst = imagetest::RandomRgba(w, h, 70);
    Bytes bottomFirst = imagetest::FlipRows(topFirst, size_t(w) * 4);
    std::string path = (dir.path() / "out.png").string();
    // Without the last argument, rows are taken as bottom first.
    ASSERT_TRUE(PngWriter::Write(path, bottomFirst.data(), bottomFirst.size(), w, h));
    auto identify = testsupport::Run({"identify", "-format", "%m %w %h %[channels]", path});
    EXPECT_EQ(identify.exitCode, 0);
    EXPECT_EQ(identify.out.substr(0, 9), "PNG 23 9 ");
    EXPECT_NE(identify.out.find("rgba"), std::string::npos) << identify.out;
    EXPECT_EQ(imagetest::ReferenceRgba(path), topFirst);

    // Passing false says the rows already run from the top, so the unflipped buffer must give the
    // same picture.
    auto encoded = PngWriter::Encode(topFirst.data(), topFirst.size(), w, h, false);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(imagetest::WriteAndReference(dir.path(), "top.png", *encoded), topFirst);

    platform::Image image{w, h, bottomFirst};
    auto fromImage = PngWriter::Encode(image);
    ASSERT_TRUE(fromImage);
    EXPECT_EQ(imagetest::WriteAndReference(dir.path(), "image.png", *fromImage), topFirst);
}

TEST(PngWriter, RefusesMismatchedSizes) {
    Bytes pixels(16, 0);
    // 3 x 1 RGBA needs 12 bytes, not 16; below, a zero width is refused.
    EXPECT_FALSE(PngWriter::Encode(pixels.data(), pixels.size(), 3, 1));
    EXPECT_FALSE(PngWriter::Encode(pixels.data(), pixels.size(), 0, 4));
}
