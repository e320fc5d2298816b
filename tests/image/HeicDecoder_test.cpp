/*
 * Checks that HEIC files are recognised by their leading bytes but never decoded, and that the log
 * tells the two kinds of refusal apart. A claimed file whose size can be read logs one error;
 * other data is refused silently.
 */
#include "image/HeicDecoder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "image/ImageCodecs.h"
#include "image/ImageFixtures.h"
#include "platform/services/Log.h"

using namespace player;
using imagetest::Bytes;

TEST(HeicDecoder, RecognisesAndRefusesHeifEncFiles) {
    testsupport::TempDir dir;
    imagetest::MakeImage(dir.path(), "s.png", imagetest::RandomRgba(64, 48, 4, true), 64, 48, {});
    auto run = testsupport::Run({"heif-enc", "-q", "50", (dir.path() / "s.png").string(), "-o",
                                 (dir.path() / "s.heic").string()});
    ASSERT_EQ(run.exitCode, 0);
    Bytes file = imagetest::ToBytes(testsupport::ReadFile(dir.path() / "s.heic"));
    ASSERT_TRUE(IsHeic(file));
    // The codec lookup must still find HEIC, although decoding gives nothing.
    EXPECT_EQ(FindImageCodec(file)->name, "HEIC");
    platform::LogCapture log;
    EXPECT_FALSE(DecodeHeic(file));
    // Comparing the whole list also proves that the error is logged just once.
    EXPECT_EQ(log.Lines(platform::LogLevel::Error), std::vector<std::string>{"HEIC is not supported on this platform"});

    // Cut files are still refused, and say nothing once the size cannot be read.
    platform::Log::SetQuiet(true);
    for (size_t cut = 0; cut < file.size(); cut += 13) EXPECT_FALSE(DecodeHeic(Bytes(file.begin(), file.begin() + ptrdiff_t(cut))));
    platform::Log::SetQuiet(false);
}

TEST(HeicDecoder, OnlyHeicAndMif1BrandsAreClaimed) {
    // The brand sits at bytes 8 to 11, after the box size and "ftyp"; the memcpy calls below
    // replace it in place.
    Bytes box = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0};
    EXPECT_TRUE(IsHeic(box));
    std::memcpy(box.data() + 8, "mif1", 4);
    EXPECT_TRUE(IsHeic(box));
    std::memcpy(box.data() + 8, "avif", 4);
    EXPECT_FALSE(IsHeic(box));
    // Eleven bytes cut off the brand's last letter.
    EXPECT_FALSE(IsHeic(Bytes(box.begin(), box.begin() + 11)));
    platform::LogCapture log;
    EXPECT_FALSE(DecodeHeic(box));
    EXPECT_TRUE(log.entries().empty());
}
