// The text engine against programs nobody here wrote: HarfBuzz's own hb-shape for advances, ImageMagick's
// label: (FreeType through another path) for the drawn glyphs.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "platform/core/Object.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/text/Font.h"
#include "platform/text/TextLayout.h"
#include "platform/text/TextMesh.h"
#include "platform/RenderTestHelpers.h"
#include "platform/WorldFixture.h"
#include "support/TestSupport.h"

namespace {

using namespace platform;

// Both fonts must be installed at these paths, since the outside programs are given the same files
// as the engine.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kNoto = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// The list holds a single family with only its first path filled in, so no second listed family
// can supply a glyph or an advance.
std::shared_ptr<Font> OnlyFont(const std::string& path) { return std::make_shared<Font>(std::vector<FontFamilyFiles>{{path, "", "", "", 0}}); }

// hb-shape's advances of a text at `size` pixels per em, in 1/64 pixel as the engine scales its fonts.
double HbShapeWidth(const std::string& font, const std::string& text, int size) {
    // The size is passed times 64, so hb-shape's units are 1/64 pixel: at 16 pixels one em is
    // 1024.
    auto r = testsupport::Run({"hb-shape", "--font-size=" + std::to_string(size * 64), "--output-format=json",
                               "--no-glyph-names", font, text});
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_EQ(r.exitCode, 0) << r.out;
    double total = 0;
    // Searches for the key as text instead of parsing the JSON. The 5 skips the key with its
    // quotes and colon, and stod stops at the first character after the number.
    for (size_t at = r.out.find("\"ax\":"); at != std::string::npos; at = r.out.find("\"ax\":", at + 1))
        total += std::stod(r.out.substr(at + 5));
    return total / 64.0;
}

TEST(TextPeers, LineAdvancesEqualHbShape) {
    struct Case {
        const std::string& font;
        std::string text;
    };
    // Pairs such as "AV" and the "ffi" in "office" are where fonts usually kern or join letters,
    // which a plain sum of single advances would miss.
    const Case cases[] = {
        {kDejaVu, "AVATAR Wave, office fluff: Tokyo 1999."},
        {kDejaVu, "Where do you want to go today?"},
        {kNoto, "吾輩は猫である。名前はまだ無い。"},
        {kNoto, "「ちょっと待って！」と彼女は言った。ABC"},
    };
    for (const Case& c : cases)
        for (int size : {16, 32}) {
            TextSettings s;
            s.font = OnlyFont(c.font);
            s.fontSize = static_cast<float>(size);
            // The tolerance is far below 1/64 pixel (about 0.0156), so even one unit of difference
            // fails.
            EXPECT_NEAR(PreferredWidth(c.text, s), HbShapeWidth(c.font, c.text, size), 1e-4) << c.text << " at " << size;
        }
}

// A glyph drawn white on black through a mesh text and a camera, one pixel per unit.
class GlyphPeer : public WorldTest {
protected:
    // Returns the coverage of each pixel from 0 to 1, row by row, and sets w and h to three ems to
    // leave room around the glyph. The camera and the text object stay in the world afterwards.
    std::vector<float> Draw(const std::string& font, const std::string& ch, int size, int& w, int& h) {
        w = h = size * 3;
        auto target = RenderTexture::Create(w, h);
        auto* cam = Object::Create("Camera")->AddComponent<Camera>();
        cam->transform().SetPosition({w / 2.0f, h / 2.0f, -10});
        // The orthographic size is half the visible height: at size 16 the target is 48 pixels
        // high and 24 shows 48 units.
        cam->SetOrthographicSize(h / 2.0f);
        cam->SetBackgroundColor(Color::Black());
        cam->SetTargetTexture(target);
        auto* text = Object::Create("Text")->AddComponent<TextMesh>();
        text->SetFont(OnlyFont(font));
        text->SetFontSize(size);
        text->SetCharacterSize(1.0f / TextMesh::kUnitsPerPoint);  // one em = size pixels
        text->SetAnchor(TextAnchor::MiddleCenter);
        text->SetText(ch);
        text->transform().SetPosition({w / 2.0f, h / 2.0f, 0});
        cam->Render();
        // White on black makes the red channel alone equal to the coverage.
        std::vector<float> out(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = target->GetPixel(x, y).r / 255.0f;
        return out;
    }
};

// The size of the box around the lit pixels and the mean coverage inside it; all zero when nothing
// was drawn.
struct Ink {
    int w = 0, h = 0;
    double mean = 0;
};

Ink InkOf(const std::vector<float>& px, int w, int h) {
    // The box starts inside out, so the first lit pixel sets all four sides.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[static_cast<size_t>(y) * w + x] > 0) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    Ink ink;
    // Without a lit pixel x1 is still -1; returning here avoids a division by zero below.
    if (x1 < 0) return ink;
    ink.w = x1 - x0 + 1;
    ink.h = y1 - y0 + 1;
    double sum = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) sum += px[static_cast<size_t>(y) * w + x];
    ink.mean = sum / (ink.w * ink.h);
    return ink;
}

// -trim cuts the image to the glyph's box before it is measured, so the three printed numbers
// match the fields of Ink. The point size equals pixels at ImageMagick's default 72 dots per inch.
Ink ImageMagickInk(const std::string& font, const std::string& ch, int size) {
    auto r = testsupport::Run({"convert", "-background", "black", "-fill", "white", "-font", font, "-pointsize",
                               std::to_string(size), "label:" + ch, "-trim", "-format", "%w %h %[fx:mean]", "info:"});
    EXPECT_EQ(r.exitCode, 0);
    std::istringstream in(r.out);
    Ink ink;
    in >> ink.w >> ink.h >> ink.mean;
    return ink;
}

TEST_F(GlyphPeer, GlyphsMatchImageMagickOneByOne) {
    // The mean coverage over the ink box may differ this much (of full coverage): both draw with FreeType
    // and light hinting, so only where the outline falls inside the pixel grid may differ a little.
    constexpr double kCoverageBound = 0.01;
    struct Case {
        const std::string& font;
        std::string ch;
    };
    const Case cases[] = {{kDejaVu, "A"}, {kDejaVu, "g"}, {kDejaVu, "W"}, {kDejaVu, "@"}, {kDejaVu, "8"},
                          {kNoto, "あ"},  {kNoto, "漢"}, {kNoto, "語"}, {kNoto, "。"}};
    for (const Case& c : cases)
        for (int size : {16, 32}) {
            int w, h;
            std::vector<float> drawn = Draw(c.font, c.ch, size, w, h);
            Ink ours = InkOf(drawn, w, h);
            Ink theirs = ImageMagickInk(c.font, c.ch, size);
            SCOPED_TRACE(c.ch + " at " + std::to_string(size));
            // The box may be one pixel off each way, since a faint edge pixel can be lit in one
            // drawing and not in the other.
            EXPECT_LE(std::abs(ours.w - theirs.w), 1) << ours.w << " vs " << theirs.w;
            EXPECT_LE(std::abs(ours.h - theirs.h), 1) << ours.h << " vs " << theirs.h;
            EXPECT_LE(std::abs(ours.mean - theirs.mean), kCoverageBound) << ours.mean << " vs " << theirs.mean;
            // Clears away this round's camera and text, or the next glyph would be drawn over this
            // one.
            World::Reset();
        }
}

}  // namespace
