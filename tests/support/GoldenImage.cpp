/*
 * Turns the loop's last frame into a picture and compares pictures pixel by pixel with stored
 * golden PNG files. MatchesGolden copies the picture into a byte buffer, writes it as a candidate
 * if asked, then checks that the golden image exists, decodes and has the same size before it
 * counts differing pixels. Its failures go through one lambda that saves the evidence and builds
 * the message. FramePicture supplies a picture for this comparison by a round trip through a
 * temporary PNG.
 */
#include "support/GoldenImage.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/Texture.h"
#include "platform/graphics/PngWriter.h"
#include "support/TestSupport.h"

namespace testsupport {

namespace {

namespace fs = std::filesystem;

// Without PLAYER_BUILD_DIR the folder is relative to the working directory.
fs::path DiffFolder() {
    const char* build = std::getenv("PLAYER_BUILD_DIR");
    return fs::path(build ? build : "build/test") / "golden-diff";
}

// Packs the picture as 4 bytes a pixel in RGBA order, row after row from y = 0 without padding. In
// a picture 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
std::vector<uint8_t> PixelsOf(const platform::RenderTexture& picture) {
    std::vector<uint8_t> out(static_cast<size_t>(picture.width()) * picture.height() * 4);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            platform::Color32 c = picture.GetPixel(x, y);
            uint8_t* p = &out[(static_cast<size_t>(y) * picture.width() + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return out;
}

}  // namespace

// Returns null when the PNG cannot be written or decoded, so check the result before dereferencing
// it for MatchesGolden. The temporary folder goes on return, after the file has been read into
// memory.
std::shared_ptr<platform::RenderTexture> FramePicture() {
    const platform::FrameBuffer& frame = platform::FrameLoop::frameBuffer();
    TempDir dir;
    fs::path png = dir.path() / "frame.png";
    if (!platform::PngWriter::Write(png.string(), frame.pixels.data(), frame.pixels.size(), frame.width, frame.height,
                                    false))
        return nullptr;
    // The span below only views these bytes, so the string has to live until the decode is done.
    std::string bytes = ReadFile(png);
    auto image = platform::ImageDecoder::Decode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (!image) return nullptr;
    auto texture = platform::Texture2D::Create(image->width, image->height);
    texture->LoadRawTextureData(image->pixels);
    texture->Apply(false);
    auto picture = platform::RenderTexture::Create(image->width, image->height);
    platform::Graphics::Blit(texture, picture);
    return picture;
}

::testing::AssertionResult MatchesGolden(const platform::RenderTexture& picture, const std::string& name,
                                         GoldenTolerance tolerance) {
    const int w = picture.width(), h = picture.height();
    std::vector<uint8_t> actual = PixelsOf(picture);
    // This comes before the golden image is looked up, so a candidate is written for a match, a
    // mismatch and a missing golden image alike. An empty variable counts as unset.
    if (const char* candidates = std::getenv("PLAYER_GOLDEN_CANDIDATES"); candidates && *candidates) {
        fs::create_directories(candidates);
        platform::PngWriter::Write((fs::path(candidates) / (name + ".png")).string(), actual.data(), actual.size(), w, h, true);
    }
    // `diff` is null when the failure comes before any pixels were compared; then only the actual
    // picture is saved.
    auto fail = [&](const std::string& why, const std::vector<uint8_t>* diff) {
        fs::create_directories(DiffFolder());
        fs::path actualPath = DiffFolder() / (name + ".actual.png");
        platform::PngWriter::Write(actualPath.string(), actual.data(), actual.size(), w, h, true);
        std::ostringstream msg;
        msg << "golden image " << name << ": " << why << "; the picture is at " << actualPath.string();
        if (diff) {
            fs::path diffPath = DiffFolder() / (name + ".diff.png");
            platform::PngWriter::Write(diffPath.string(), diff->data(), diff->size(), w, h, true);
            msg << ", the differences at " << diffPath.string();
        }
        msg << " (PLAYER_GOLDEN_CANDIDATES=<folder> writes candidates to review)";
        return ::testing::AssertionFailure() << msg.str();
    };

    fs::path goldenPath = SourceDir() / "tests" / "golden" / (name + ".png");
    if (!fs::exists(goldenPath)) return fail("no golden image at " + goldenPath.string(), nullptr);
    std::string bytes = ReadFile(goldenPath);
    auto golden = platform::ImageDecoder::DecodePng(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (!golden) return fail("the golden image does not decode", nullptr);
    // The loop below indexes both pixel buffers with the same offset, so the sizes have to agree
    // first.
    if (golden->width != w || golden->height != h)
        return fail("the golden image is " + std::to_string(golden->width) + "x" + std::to_string(golden->height) +
                        ", the picture " + std::to_string(w) + "x" + std::to_string(h),
                    nullptr);
    std::vector<uint8_t> diff(actual.size());
    size_t differing = 0;
    // Used only in the message: a single pixel that is off by 255 does not fail the picture while
    // the share stays within tolerance.
    int worst = 0;
    for (size_t i = 0; i < actual.size(); i += 4) {
        int d = 0;
        // A pixel counts by its worst channel, alpha included. With (10, 20, 30, 255) against (10,
        // 28, 30, 255) d is 8, which differs under the default tolerance of 6; a d of exactly 6
        // does not.
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(actual[i + c]) - int(golden->pixels[i + c])));
        worst = std::max(worst, d);
        bool bad = d > tolerance.channel;
        if (bad) ++differing;
        // Red where the pixels differ, the golden picture dimmed elsewhere.
        diff[i] = bad ? 255 : golden->pixels[i] / 4;
        diff[i + 1] = bad ? 0 : golden->pixels[i + 1] / 4;
        diff[i + 2] = bad ? 0 : golden->pixels[i + 2] / 4;
        // Opaque whatever the golden alpha is, so the marks stay visible over transparent areas.
        diff[i + 3] = 255;
    }
    // With the default fraction of 0.002, a 100x100 picture passes with 20 differing pixels and
    // fails with 21.
    double share = static_cast<double>(differing) / (static_cast<double>(w) * h);
    if (share > tolerance.fraction) {
        std::ostringstream why;
        why << differing << " pixels (" << share * 100 << "%) differ by more than " << tolerance.channel
            << " levels, at most " << worst;
        return fail(why.str(), &diff);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace testsupport
