/*
 * Draws small scenes through the graphics layer on the CPU-readable path and compares the
 * resulting pixels with values worked out independently. Scenes come in two ways: as draw items
 * submitted to a view or drawn immediately, and as world objects with renderers seen by a camera.
 * A quad description feeds both the renderer and a reference canvas, which repeats the blending in
 * plain arithmetic, so the two sides must be given the same draw order. Other tests compare two
 * renders with each other, or with an external image tool. The fixtures reset global graphics
 * state around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <tuple>

#include "platform/graphics/Camera.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/SpriteRenderer.h"
#include "platform/graphics/Rasterizer.h"
#include "platform/graphics/Sprite.h"
#include "platform/RenderTestHelpers.h"
#include "support/TestSupport.h"
#include "platform/WorldFixture.h"

namespace platform {
namespace {

using rendertest::At;
using rendertest::MaxDiff;
using rendertest::Px;

constexpr int kW = 96, kH = 64;

// What one textured quad of the scene is: placement in whole pixels, its texture (sampled 1:1, so each
// pixel centre sits on a texel centre), tint and blend codes.
struct QuadSpec {
    // Tests fill this struct by position in braces, so the order of the fields is part of how it
    // is used. x and y give the lower-left corner.
    int x, y, w, h;
    float z;
    std::shared_ptr<Texture2D> texture;
    Color tint{1, 1, 1, 1};
    // These defaults are the codes that the blend table lists as Normal, so a spec that stops
    // after the tint is drawn as ordinary alpha blending.
    int src = 5, dst = 10, op = 0;
    int sortingOrder = 0;
    bool textureInBlock = false;
};

struct ExpectedCanvas {
    // The canvas starts as transparent black, the same colour the scene test gives its camera as
    // background.
    std::vector<Px> px = std::vector<Px>(static_cast<size_t>(kW) * kH, Px{0, 0, 0, 0});
    // Pixels are stored row by row. For example, (3, 2) is element 2 * 96 + 3 = 195.
    Px& at(int x, int y) { return px[static_cast<size_t>(y) * kW + x]; }

    // Sprites/Default: colour = texel × tint; colour blend from the codes, alpha One/OneMinusSrcAlpha.
    void Draw(const QuadSpec& q, const std::function<Color(int, int)>& shade) {
        for (int j = 0; j < q.h; ++j)
            for (int i = 0; i < q.w; ++i) {
                Color c = shade(i, j);
                double src[4] = {c.r, c.g, c.b, c.a};
                Px& d = at(q.x + i, q.y + j);
                // The blended pixel is written back and becomes the destination of the next quad.
                // Drawing is therefore cumulative, and the calls must come in the order the
                // renderer is expected to use. The source goes in as doubles, without being
                // rounded to bytes first.
                d = rendertest::RefBlend(src, d, q.src, q.dst, q.op, 1, 10, 0);
            }
    }
    // Texel (i, j) goes straight to pixel (x + i, y + j) with no filtering, so this overload needs
    // a texture at least w by h in size. A quad without a texture has to use the overload that
    // takes a shading function.
    void Draw(const QuadSpec& q) {
        auto pixels = q.texture->GetPixels32();
        Draw(q, [&](int i, int j) {
            Color32 t = pixels[static_cast<size_t>(j) * q.texture->width() + i];
            return ToColor(t) * q.tint;
        });
    }
};

// A new material is made for each quad, so the tint and blend codes of one quad cannot change
// another that is waiting in the same view.
std::shared_ptr<Material> SpriteMaterial(const QuadSpec& q) {
    auto m = Material::Create(Shader::Find(Shader::kSpritesDefault));
    m->SetColor(q.tint);
    m->SetInt("_SrcBlend", q.src);
    m->SetInt("_DstBlend", q.dst);
    m->SetInt("_BlendOp", q.op);
    if (!q.textureInBlock) m->SetMainTexture(q.texture);
    return m;
}

DrawItem ItemFor(const QuadSpec& q) {
    DrawItem item;
    // The mesh starts at the local origin and the matrix carries the position. z ends up only in
    // the matrix, where it decides the depth order.
    item.mesh = rendertest::Quad(0, 0, static_cast<float>(q.w), static_cast<float>(q.h));
    item.objectToWorld = TranslationMatrix({static_cast<float>(q.x), static_cast<float>(q.y), q.z});
    item.material = SpriteMaterial(q);
    item.sortingOrder = q.sortingOrder;
    if (q.textureInBlock) {
        auto block = std::make_shared<MaterialPropertyBlock>();
        block->SetTexture("_MainTex", q.texture);
        item.properties = block;
    }
    return item;
}

class SceneRender : public ::testing::Test {
protected:
    void SetUp() override { Graphics::ResetForTests(); }
    void TearDown() override {
        // The thread-count test leaves the count at 7. Setting it here keeps that choice from
        // reaching the tests that run afterwards.
        DrawList::SetThreadCount(0);
        Graphics::ResetForTests();
    }
};

// The image node's blend table (single-pass columns) plus the two subtracting operations.
struct BlendCase {
    const char* name;
    int src, dst, op;
};
// The scene test uses a row's index as the column of its swatch: Normal starts at x = 2, Darken at
// 9, Multiply at 16. Reordering rows moves swatches but changes no expected value, because the
// reference reads the same table.
const BlendCase kBlendCases[] = {
    {"Normal", 5, 10, 0},     {"Darken", 1, 1, 3},      {"Multiply", 2, 10, 0},    {"ColorBurn", 1, 6, 0},
    {"LinearBurn", 1, 1, 0},  {"Lighten", 1, 1, 4},     {"Screen", 1, 6, 0},       {"ColorDodge", 2, 0, 0},
    {"LinearDodge", 5, 1, 0}, {"Subtract", 1, 1, 1},    {"ReverseSubtract", 1, 1, 2}, {"SrcColor", 3, 4, 0},
    {"DstAlpha", 7, 8, 0},    {"Saturate", 9, 1, 0},
};

// The whole path of a scene: objects with sprite and mesh renderers, an orthographic camera drawing
// once into a render texture, read back into a texture, against expectations computed here.
class SceneThroughCamera : public WorldTest {
protected:
    void SetUp() override {
        // GoogleTest calls only the most derived override, so the base fixture's set-up and
        // tear-down have to be called by hand.
        WorldTest::SetUp();
        Graphics::ResetForTests();
    }
    void TearDown() override {
        WorldTest::TearDown();
        Graphics::ResetForTests();
    }

    // This is the world-object counterpart of ItemFor. The same spec must give the same picture,
    // but the texture arrives through the sprite and the tint through the renderer's colour, while
    // ItemFor puts the tint on the material.
    static void AddSprite(const QuadSpec& q) {
        Object* o = Object::Create("Sprite");
        o->transform().SetPosition({static_cast<float>(q.x), static_cast<float>(q.y), q.z});
        auto* r = o->AddComponent<SpriteRenderer>();
        // One texture pixel per unit, pivot at the lower-left corner: texels land on pixel centres.
        r->SetSprite(Sprite::Create(q.texture, {0, 0, static_cast<float>(q.w), static_cast<float>(q.h)}, {0, 0}, 1));
        r->SetColor(q.tint);
        auto m = Material::Create(Shader::Find(Shader::kSpritesDefault));
        m->SetInt("_SrcBlend", q.src);
        m->SetInt("_DstBlend", q.dst);
        m->SetInt("_BlendOp", q.op);
        r->SetSharedMaterial(m);
        r->SetSortingOrder(q.sortingOrder);
    }
};

TEST_F(SceneThroughCamera, SpritesMeshesTintsAndBlendModesMatchTheReference) {
    // The background is opaque and covers the whole target, so the quads above it blend with a
    // destination that differs from pixel to pixel. No channel wraps: the largest values are 190,
    // 252 and 191.
    auto background = rendertest::MakeTexture(kW, kH, [](int x, int y) {
        return Color32{static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 4), static_cast<uint8_t>(128 + ((x ^ y) & 63)), 255};
    });
    // Alpha climbs from 0 in the lower-left corner to (15 + 15) * 8 = 240 in the upper-right one,
    // so one sprite covers fully transparent to nearly opaque texels.
    auto alphaSprite = rendertest::MakeTexture(16, 16, [](int x, int y) {
        return Color32{static_cast<uint8_t>(255 - x * 8), static_cast<uint8_t>(y * 16), 40, static_cast<uint8_t>((x + y) * 8)};
    });
    auto swatch = rendertest::MakeTexture(6, 6, [](int x, int y) {
        return Color32{static_cast<uint8_t>(40 * x + 20), static_cast<uint8_t>(255 - 30 * y), static_cast<uint8_t>(100 + 20 * x),
                       static_cast<uint8_t>(150 + 15 * y)};
    });

    std::vector<QuadSpec> quads;
    quads.push_back({0, 0, kW, kH, 10, background});
    quads.push_back({4, 4, 16, 16, 5, alphaSprite, {1, 0.5f, 0.25f, 0.8f}});
    int i = 0;
    for (const auto& bc : kBlendCases) {
        quads.push_back({2 + 7 * i, 40, 6, 6, 4, swatch, {0.9f, 1, 0.8f, 1}, bc.src, bc.dst, bc.op});
        ++i;
    }
    // Depth order: the near one is made first; the farther one must still be drawn first.
    auto red = rendertest::MakeTexture(8, 8, [](int, int) { return Color32{255, 0, 0, 128}; });
    auto blue = rendertest::MakeTexture(8, 8, [](int, int) { return Color32{0, 0, 255, 128}; });
    // The two squares share only the 4 by 4 block from (64, 14) to (67, 17). Both are half
    // transparent, so that block shows which one was drawn last; everywhere else the order makes
    // no difference.
    QuadSpec nearRed{60, 10, 8, 8, 1, red}, farBlue{64, 14, 8, 8, 2, blue};
    // Sorting order goes before depth.
    QuadSpec frontByOrder{76, 10, 8, 8, 3, red, {1, 1, 1, 1}, 5, 10, 0, 1}, backByOrder{80, 14, 8, 8, 0, blue};
    for (const auto& q : quads) AddSprite(q);
    // In the second pair depth and sorting order disagree: frontByOrder is farther away (z 3
    // against 0) but has order 1, so it must still be drawn last where the two overlap.
    for (const auto* q : {&nearRed, &farBlue, &frontByOrder, &backByOrder}) AddSprite(*q);

    // A mesh with a colour per corner over a white texture (set on the material): colours interpolate.
    auto mesh = rendertest::Quad(0, 0, 16, 16);
    // The corners run lower-left, lower-right, upper-left, upper-right. The interpolation further
    // down relies on this numbering.
    const Color corners[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0.5f}};
    mesh->SetColors(corners);
    Object* meshObject = Object::Create("Mesh");
    meshObject->transform().SetPosition({28, 4, 3});
    meshObject->AddComponent<MeshFilter>()->SetMesh(mesh);
    auto meshMaterial = Material::Create(Shader::Find(Shader::kSpritesDefault));
    meshMaterial->SetMainTexture(Texture2D::whiteTexture());
    meshObject->AddComponent<MeshRenderer>()->SetSharedMaterial(meshMaterial);

    Object* camObject = Object::Create("Camera");
    // An orthographic size of 32 shows 64 units of height, and the 96 by 64 target makes that 96
    // units of width. Centred on (48, 32), the view spans exactly 0..96 by 0..64, so one world
    // unit is one pixel and the specs can be used as pixel positions.
    camObject->transform().SetPosition({kW / 2.0f, kH / 2.0f, -10});
    auto* cam = camObject->AddComponent<Camera>();
    cam->SetOrthographicSize(kH / 2.0f);
    cam->SetBackgroundColor({0, 0, 0, 0});
    cam->SetTargetTexture(RenderTexture::Create(kW, kH));
    // Switching the camera off does not stop an explicit Render call. The picture read back below
    // comes from that one call.
    cam->SetEnabled(false);
    cam->Render();
    auto pixels = Graphics::ReadBack(cam->targetTexture())->GetPixels32();

    ExpectedCanvas expected;
    // Draw order: farthest first. Background (10), alpha sprite (5), swatches (4), mesh (3), blue (2),
    // red (1); then the sorting-order quad after everything of sorting order 0.
    for (const auto& q : quads) expected.Draw(q);
    // The null texture is fine here because this overload never reads it; the colours come from
    // the shading function. The blend codes stay at their defaults, which matters at the corner
    // whose alpha is 0.5.
    expected.Draw({28, 4, 16, 16, 3, nullptr}, [&](int i, int j) {
        // Pixel centre in the quad's unit square, interpolated linearly within its triangle.
        double u = (i + 0.5) / 16.0, v = (j + 0.5) / 16.0;
        // Blends three corner colours by barycentric weights. The weights must add up to 1, and
        // each must be passed in the same position as its corner index.
        auto mix = [&](double w0, double w1, double w2, int a, int b, int c) {
            const Color &p = corners[a], &q = corners[b], &r = corners[c];
            return Color{static_cast<float>(w0 * p.r + w1 * q.r + w2 * r.r), static_cast<float>(w0 * p.g + w1 * q.g + w2 * r.g),
                         static_cast<float>(w0 * p.b + w1 * q.b + w2 * r.b), static_cast<float>(w0 * p.a + w1 * q.a + w2 * r.a)};
        };
        // Lower-left triangle (0, 1, 2) below the diagonal u + v = 1; upper-right (3, 2, 1) above.
        if (u + v <= 1) return mix(1 - u - v, u, v, 0, 1, 2);
        // Each weight is 1 at its own corner and 0 on the opposite edge. For i = 12, j = 10, u is
        // 0.78125 and v is 0.65625, giving 0.4375, 0.21875 and 0.34375 for corners 3, 2 and 1. On
        // the diagonal both formulas give the same colour, so it does not matter which branch
        // takes it.
        return mix(u + v - 1, 1 - u, 1 - v, 3, 2, 1);
    });
    expected.Draw(farBlue);
    expected.Draw(nearRed);
    expected.Draw(backByOrder);
    expected.Draw(frontByOrder);

    // The position stays at (-1, -1) when every pixel matches exactly. Otherwise it names the
    // first pixel, in row order, that has the largest difference.
    int worst = 0, wx = -1, wy = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Color32 c = pixels[static_cast<size_t>(y) * kW + x];
            int d = MaxDiff(Px{c.r, c.g, c.b, c.a}, expected.at(x, y));
            if (d > worst) worst = d, wx = x, wy = y;
        }
    // A difference of one level out of 255 is accepted, which leaves room for rounding between the
    // renderer and the floating-point reference.
    EXPECT_LE(worst, 1) << "at (" << wx << ", " << wy << ")";
}

// ImageMagick composes the same two pictures; its operators agree with the blend settings that name
// them (for an opaque foreground where its operator weighs alpha differently).
TEST_F(SceneRender, BlendModesAgreeWithImageMagickComposition) {
    const char* kConvert = "/usr/bin/convert";
    // The comparison needs an external program, so a machine without it reports the test as
    // skipped and not as failed.
    if (!std::filesystem::exists(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    constexpr int n = 32;
    auto bgTex = rendertest::MakeTexture(n, n, [](int x, int y) {
        return Color32{static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8), static_cast<uint8_t>(255 - x * 4), 255};
    });
    auto fgTex = [](bool opaque) {
        return rendertest::MakeTexture(n, n, [opaque](int x, int y) {
            // In the non-opaque variant alpha runs from 3 to 251 across the picture, so it reaches
            // neither end of the range.
            return Color32{static_cast<uint8_t>(255 - y * 8), static_cast<uint8_t>(x * 5 + 60), static_cast<uint8_t>(x * y % 256),
                           static_cast<uint8_t>(opaque ? 255 : x * 8 + 3)};
        });
    };
    struct Case {
        const char* compose;
        int src, dst, op;
        bool opaque;
    } cases[] = {// ImageMagick's Minus_Dst takes the destination from the source; Minus_Src the reverse.
                 {"Over", 5, 10, 0, false},   {"Plus", 5, 1, 0, false},     {"Multiply", 2, 10, 0, true},
                 {"Screen", 1, 6, 0, true},   {"Darken", 1, 1, 3, true},    {"Lighten", 1, 1, 4, true},
                 {"Minus_Dst", 1, 1, 1, true}, {"Minus_Src", 1, 1, 2, true}};
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        auto fg = fgTex(c.opaque);
        auto bgOnly = RenderTexture::Create(n, n), fgOnly = RenderTexture::Create(n, n);
        // Both pictures are first copied into render textures, because those are what gets written
        // out as the tool's input files.
        Graphics::Blit(bgTex, bgOnly);
        Graphics::Blit(fg, fgOnly);
        rendertest::WritePam(*bgOnly, dir.path() / "bg.pam");
        rendertest::WritePam(*fgOnly, dir.path() / "fg.pam");
        auto out = dir.path() / "out.pam";
        // The tool takes the first picture as the destination and the second as the source laid
        // over it, so swapping them would reverse the two Minus operators. The PAM: prefix fixes
        // the output format.
        auto r = testsupport::Run({kConvert, (dir.path() / "bg.pam").string(), (dir.path() / "fg.pam").string(), "-compose",
                                   c.compose, "-composite", "PAM:" + out.string()});
        // The file names are reused for every case. Stopping on a failed run keeps the previous
        // case's out.pam from being compared as if it were this one's result.
        ASSERT_EQ(r.exitCode, 0) << c.compose;
        int w = 0, h = 0;
        std::vector<Px> peer;
        ASSERT_TRUE(rendertest::ReadPam(out, w, h, peer)) << c.compose;
        // The peer pixels are indexed below with n as the row length, so the width has to be
        // confirmed first.
        ASSERT_EQ(w, n);

        RenderView view(RenderTexture::Create(n, n), rendertest::PixelView(n, n));
        // Codes 1 and 0 replace the destination, so this item simply copies the background. Its z
        // of 1 puts it behind the foreground at 0 and makes it draw first.
        view.Submit(ItemFor({0, 0, n, n, 1, bgTex, {1, 1, 1, 1}, 1, 0, 0}));
        view.Submit(ItemFor({0, 0, n, n, 0, fg, {1, 1, 1, 1}, c.src, c.dst, c.op}));
        view.Render();
        int worst = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                Px ours = At(*view.target(), x, y), theirs = peer[static_cast<size_t>(y) * n + x];
                // Only the colour channels are compared. The blend codes under test apply to
                // colour, while the reference canvas treats alpha with a fixed equation.
                worst = std::max(worst, std::max({std::abs(ours.r - theirs.r), std::abs(ours.g - theirs.g), std::abs(ours.b - theirs.b)}));
            }
        EXPECT_LE(worst, 1) << c.compose;
    }
}

// Premultiplied pictures (a captured render texture, say) drawn with the straight shader and One,
// OneMinusSrcAlpha: a texel of alpha 0 with colour still adds its light, whichever path draws it.
TEST_F(SceneRender, PremultipliedOverAddsTheColourOfTransparentTexels) {
    constexpr int n = 16;
    auto bg = rendertest::MakeTexture(n, n, [](int x, int y) {
        return Color32{static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 7), 60, 255};
    });
    auto glow = rendertest::MakeTexture(n, n, [](int x, int y) {
        // Columns 0 to 8 have alpha 0 but keep their colour. At (4, 2) the texel (110, 6, 16) is
        // added to the background (36, 14, 60), which then stays at full strength, giving (146,
        // 20, 76) with the white tint.
        uint8_t a = static_cast<uint8_t>(x < 8 ? 0 : (x - 8) * 30);
        return Color32{static_cast<uint8_t>(100 + y * 5), static_cast<uint8_t>(y * 3), static_cast<uint8_t>(x * 4), a};
    });
    for (Color tint : {Color{1, 1, 1, 1}, Color{0.8f, 1, 0.5f, 1}}) {
        RenderView view(RenderTexture::Create(n, n), rendertest::PixelView(n, n));
        view.Submit(ItemFor({0, 0, n, n, 1, bg, {1, 1, 1, 1}, 1, 0, 0}));
        // One spec feeds both the submitted item and the reference, so the two cannot drift apart.
        QuadSpec q{0, 0, n, n, 0, glow, tint, 1, 10, 0};
        view.Submit(ItemFor(q));
        view.Render();
        // The canvas is still 96 by 64; only its lower-left 16 by 16 pixels are drawn and compared
        // here.
        ExpectedCanvas expected;
        expected.Draw({0, 0, n, n, 1, bg, {1, 1, 1, 1}, 1, 0, 0});
        expected.Draw(q);
        int worst = 0, wx = -1, wy = -1;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                int d = MaxDiff(At(*view.target(), x, y), expected.at(x, y));
                if (d > worst) worst = d, wx = x, wy = y;
            }
        EXPECT_LE(worst, 1) << "at (" << wx << ", " << wy << ") tint blue " << tint.b;
    }
}

// The sprite shaders have a fast integer path for one tint and the usual blends, and the general path
// (taken here by the saturation keyword at 1, which changes no colour). Both must draw the same picture.
TEST_F(SceneRender, FastAndGeneralSpritePathsAgree) {
    constexpr int n = 64;
    auto tex = rendertest::MakeTexture(n, n, [](int x, int y) {
        // The lowest four rows have alpha 0 while their colours are not black, so a path that
        // skips transparent texels would differ under the blends whose source code is 1.
        return Color32{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(255 - y * 3), static_cast<uint8_t>((x * 7 + y) & 255),
                       static_cast<uint8_t>(y < 4 ? 0 : y * 4)};
    });
    auto bg = rendertest::MakeTexture(n, n, [](int x, int y) {
        // The destination alpha also varies, from 0 on the left to 252 on the right, so the paths
        // have to agree on alpha as well as colour.
        return Color32{static_cast<uint8_t>(x * 3 + y), static_cast<uint8_t>(y * 2), static_cast<uint8_t>(x ^ y),
                       static_cast<uint8_t>(x * 4)};
    });
    const int blends[][2] = {{1, 0}, {5, 10}, {1, 10}, {5, 1}};
    // The components above 1 push some products past the top of the range, for example 2.0 times a
    // blue of 200, so both paths have to limit them in the same way.
    const Color tints[] = {{1, 1, 1, 1}, {0.7f, 1.2f, 0.3f, 0.6f}, {1.5f, 0.5f, 2.0f, 1.3f}};
    for (const char* shader : {Shader::kSpritesDefault, Shader::kPremultiplied})
        for (const auto& b : blends)
            for (const Color& tint : tints) {
                // Each call starts from a new target holding the same background. Blending depends
                // on what is already there, so reusing one target would compare different inputs.
                auto draw = [&](bool general) {
                    auto rt = RenderTexture::Create(n, n);
                    Graphics::Blit(bg, rt);
                    Material m(Shader::Find(shader));
                    m.SetMainTexture(tex);
                    m.SetColor(tint);
                    m.SetInt("_SrcBlend", b[0]);
                    m.SetInt("_DstBlend", b[1]);
                    if (general) m.EnableKeyword("SATURATION");
                    Graphics::DrawMeshNow(*rendertest::Quad(0, 0, n, n), Matrix4x4{}, m, rt);
                    return rt;
                };
                auto fast = draw(false), general = draw(true);
                int worst = 0;
                for (int y = 0; y < n; ++y)
                    for (int x = 0; x < n; ++x) worst = std::max(worst, MaxDiff(At(*fast, x, y), At(*general, x, y)));
                EXPECT_LE(worst, 1) << shader << " " << b[0] << "/" << b[1] << " tint " << tint.r << "," << tint.g;
            }
}

// The fast path works on several pixels at once and finishes a run one by one: runs of every length and
// start, magnified and minified, still agree with the general path.
TEST_F(SceneRender, FastSpritePathAgreesForEveryRunLength) {
    // The odd size of 23 by 17 keeps texel steps from lining up with pixels. Column 3 is fully
    // transparent, which puts a gap inside runs that are otherwise visible.
    auto tex = rendertest::MakeTexture(23, 17, [](int x, int y) {
        return Color32{static_cast<uint8_t>(x * 11), static_cast<uint8_t>(y * 15), static_cast<uint8_t>(x * y),
                       static_cast<uint8_t>(x == 3 ? 0 : 40 + x * 9)};
    });
    auto bg = rendertest::MakeTexture(8, 8, [](int x, int y) {
        return Color32{static_cast<uint8_t>(x * 30), static_cast<uint8_t>(200 - y * 20), 90, static_cast<uint8_t>(y * 30)};
    });
    const Color tints[] = {{1, 1, 1, 1}, {0.6f, 0.9f, 0.4f, 0.7f}};
    // The quad is always 8 pixels high, so the 17 texture rows are always minified. Across, widths
    // up to 9 minify the 23 columns and 47 magnifies them about twice. The largest right edge is 6
    // + 47 = 53, inside the 64-pixel target.
    for (int dstBlend : {10, 1})  // alpha over, additive
        for (const Color& tint : tints)
            for (int width : {1, 2, 3, 5, 8, 9, 47})
                for (int x : {0, 1, 6}) {
                    auto draw = [&](bool general) {
                        auto rt = RenderTexture::Create(64, 8);
                        Graphics::Blit(bg, rt);
                        Material m(Shader::Find(Shader::kSpritesDefault));
                        m.SetMainTexture(tex);
                        m.SetColor(tint);
                        m.SetInt("_DstBlend", dstBlend);
                        if (general) m.EnableKeyword("SATURATION");
                        Graphics::DrawMeshNow(*rendertest::Quad(static_cast<float>(x), 0, static_cast<float>(width), 8),
                                              Matrix4x4{}, m, rt);
                        return rt;
                    };
                    auto fast = draw(false), general = draw(true);
                    int worst = 0;
                    // The whole target is compared, not just the quad, so a run that writes past
                    // its end is noticed too.
                    for (int py = 0; py < 8; ++py)
                        for (int px = 0; px < 64; ++px)
                            worst = std::max(worst, MaxDiff(At(*fast, px, py), At(*general, px, py)));
                    EXPECT_LE(worst, 1) << "blend " << dstBlend << " width " << width << " at " << x << " tint " << tint.r;
                }
}

TEST_F(SceneRender, MagnifiedTextureIsFilteredBilinearlyOrByPoint) {
    auto small = rendertest::MakeTexture(4, 4, [](int x, int y) {
        return Color32{static_cast<uint8_t>(x * 80), static_cast<uint8_t>(y * 80), static_cast<uint8_t>((x + y) * 30), 255};
    });
    // Bilinear sampling near the border reaches one texel outside the picture. Clamping repeats
    // the edge texel there, and the texel helper below does the same.
    small->SetWrapMode(TextureWrapMode::Clamp);
    auto pixels = small->GetPixels32();
    auto texel = [&](int x, int y) {
        x = std::clamp(x, 0, 3), y = std::clamp(y, 0, 3);
        return pixels[static_cast<size_t>(y) * 4 + x];
    };

    for (FilterMode mode : {FilterMode::Bilinear, FilterMode::Point}) {
        small->SetFilterMode(mode);
        RenderView view(RenderTexture::Create(32, 32), rendertest::PixelView(32, 32));
        QuadSpec q{0, 0, 32, 32, 0, small, {1, 1, 1, 1}, 1, 0, 0};
        view.Submit(ItemFor(q));
        view.Render();
        int worst = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Converts a pixel centre into texel units, with whole numbers on texel centres.
                // Pixel 5 gives 5.5 / 8 - 0.5 = 0.1875, so red is 0 * 0.8125 + 80 * 0.1875 = 15 on
                // the way from texel 0 to texel 1.
                double tx = (x + 0.5) / 32.0 * 4 - 0.5, ty = (y + 0.5) / 32.0 * 4 - 0.5;
                Px want{};
                if (mode == FilterMode::Point) {
                    Color32 c = texel(x / 8, y / 8);
                    want = {c.r, c.g, c.b, c.a};
                } else {
                    // floor is needed because the first pixels lie left of the first texel centre.
                    // Pixel 0 gives -0.4375, so x0 is -1 and the weight 0.5625; a plain cast would
                    // give 0 and a negative weight.
                    int x0 = static_cast<int>(std::floor(tx)), y0 = static_cast<int>(std::floor(ty));
                    double fx = tx - x0, fy = ty - y0;
                    auto ch = [&](auto get) {
                        double top = get(texel(x0, y0)) * (1 - fx) + get(texel(x0 + 1, y0)) * fx;
                        double bottom = get(texel(x0, y0 + 1)) * (1 - fx) + get(texel(x0 + 1, y0 + 1)) * fx;
                        return static_cast<int>(std::lround(top * (1 - fy) + bottom * fy));
                    };
                    want = {ch([](Color32 c) { return c.r; }), ch([](Color32 c) { return c.g; }),
                            ch([](Color32 c) { return c.b; }), 255};
                }
                worst = std::max(worst, MaxDiff(At(*view.target(), x, y), want));
            }
        // Bilinear weights carry 8 bits, as on graphics hardware: a step of at most one or two levels.
        EXPECT_LE(worst, mode == FilterMode::Point ? 0 : 2) << static_cast<int>(mode);
    }
}

TEST_F(SceneRender, ResultIsTheSameForAnyNumberOfRenderThreads) {
    auto tex = rendertest::MakeTexture(37, 23, [](int x, int y) {
        return Color32{static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 11), static_cast<uint8_t>(x * y), static_cast<uint8_t>(90 + x)};
    });
    auto render = [&] {
        RenderView view(RenderTexture::Create(300, 200), rendertest::PixelView(300, 200, {0.1f, 0.2f, 0.3f, 1}));
        for (int k = 0; k < 40; ++k) {
            DrawItem item;
            item.mesh = rendertest::Quad(-20, -15, 40, 30);
            // The depth repeats every five items, so eight quads share each depth. They overlap
            // and are translucent, so a draw order that changed with the number of threads would
            // change the pixels. The later ones move off the target.
            item.objectToWorld = TRS2D({13.7f * k, 7.3f * k, static_cast<float>(k % 5)}, 0.37f * k,
                                                  {1.0f + 0.05f * k, 1.3f, 1});
            auto m = Material::Create(Shader::Find(Shader::kSpritesDefault));
            m->SetMainTexture(tex);
            m->SetColor({1, 1 - 0.02f * k, 0.5f, 0.9f});
            m->SetInt("_DstBlend", k % 3 == 0 ? 1 : 10);
            item.material = m;
            view.Submit(item);
        }
        view.Render();
        return Graphics::ReadBack(view.target())->GetPixels32();
    };
    DrawList::SetThreadCount(1);
    auto single = render();
    DrawList::SetThreadCount(7);
    auto several = render();
    ASSERT_EQ(single.size(), several.size());
    // No tolerance here: both runs perform the same drawing, so the pixels have to be identical.
    EXPECT_TRUE(single == several);
}

TEST_F(SceneRender, AdjacentTrianglesCoverEveryPixelOnce) {
    // Additive quarter-intensity quads that share edges and a diagonal: any pixel drawn twice shows up.
    RenderView view(RenderTexture::Create(64, 64), rendertest::PixelView(64, 64));
    auto m = Material::Create(Shader::Find(Shader::kSpritesDefault));
    // The material is given no texture, so the tint alone sets the colour: 0.25 * 255 = 63.75,
    // stored as 64. With blend codes 1 and 1, every further layer adds the same amount again.
    m->SetColor({0.25f, 0.25f, 0.25f, 1});
    m->SetInt("_SrcBlend", 1);
    m->SetInt("_DstBlend", 1);
    for (int k = 0; k < 4; ++k) {
        DrawItem item;
        // Quads at fractional positions, rotated about a common corner: they tile around (32.3, 31.7).
        item.mesh = rendertest::Quad(0, 0, 40, 40);
        // Quarter turns plus 0.2 radians join the four quads into a square of 80 by 80 around the
        // shared corner. Measured along its sides, the target's corners lie at most about 38 units
        // from that point, within the 40 available.
        item.objectToWorld = TRS2D({32.3f, 31.7f, 0}, 1.5707964f * k + 0.2f, {1, 1, 1});
        item.material = m;
        view.Submit(item);
    }
    view.Render();
    // Counts pixels by red level. Requiring all 4096 in bucket 64 means a gap in one place cannot
    // be balanced by a double hit in another, as it could be in a sum.
    int seen[256] = {};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ++seen[At(*view.target(), x, y).r];
    // Every pixel is covered exactly once (quarter grey, 64), none twice (128) and none missed (0).
    EXPECT_EQ(seen[64], 64 * 64);
}

TEST_F(SceneRender, HugeTrianglesAreClippedAndStillCoverEveryPixelOnce) {
    // Corners a million pixels away go through the guard-band clipping; the diagonal crosses the target.
    RenderView view(RenderTexture::Create(50, 40), rendertest::PixelView(50, 40));
    auto m = Material::Create(Shader::Find(Shader::kSpritesDefault));
    m->SetColor({0.25f, 0.25f, 0.25f, 1});
    m->SetInt("_SrcBlend", 1);
    m->SetInt("_DstBlend", 1);
    DrawItem item;
    item.mesh = rendertest::Quad(-1.0e6f, -0.7e6f, 2.0e6f, 1.4e6f);
    // The quad's centre, and with it the diagonal between its two triangles, lands at (25.3,
    // 19.9), close to the middle of the 50 by 40 target.
    item.objectToWorld = TranslationMatrix({25.3f, 19.9f, 0});
    item.material = m;
    view.Submit(item);
    // Render returns the number of items drawn. The single item has to survive culling even though
    // all its corners are far outside the target.
    EXPECT_EQ(view.Render(), 1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) ASSERT_EQ(At(*view.target(), x, y).r, 64) << x << "," << y;
}

TEST_F(SceneRender, CullingViewportAndClearFlags) {
    auto rt = RenderTexture::Create(40, 20);
    // Filling the target with green first makes it possible to tell pixels the view cleared from
    // pixels it never touched.
    rt->Clear({0, 1, 0, 1});
    ViewSettings s = rendertest::PixelView(40, 20, {1, 0, 0, 1});
    s.viewport = {0.5f, 0, 0.5f, 1};  // right half only: world x 0..40 squeezes into pixels 20..40
    {
        RenderView view(rt, s);
        EXPECT_EQ(view.pixelRect(), (RectInt{20, 0, 20, 20}));
        DrawItem behind;  // behind the camera: culled
        behind.mesh = rendertest::Quad(0, 0, 40, 20);
        behind.objectToWorld = TranslationMatrix({0, 0, -20});
        behind.material = Material::Create(Shader::Find(Shader::kSpritesDefault));
        view.Submit(behind);
        // Nothing is drawn, yet the view must still clear its own rectangle, as the red pixel
        // checked below shows.
        EXPECT_EQ(view.Render(), 0);
    }
    EXPECT_EQ(At(*rt, 5, 5).g, 255);   // left half untouched
    EXPECT_EQ(At(*rt, 25, 5).r, 255);  // right half cleared to the background
    // The settings are changed before the second view is built from them. That view has no items,
    // so only an unwanted clear could replace the blue.
    s.clearFlags = CameraClearFlags::Nothing;
    rt->Clear({0, 0, 1, 1});
    RenderView keep(rt, s);
    keep.Render();
    EXPECT_EQ(At(*rt, 25, 5).b, 255);
}

TEST_F(SceneRender, ScreenAndWorldPointsConvertBothWays) {
    ViewSettings s;
    s.cameraToWorld = TRS2D({3, -2, -10}, 0.3f, {1, 1, 1});
    s.orthographicSize = 4;
    RenderView view(RenderTexture::Create(200, 100), s);
    Vector3 centre = view.WorldToScreenPoint({3, -2, 0});
    // The camera stands at (3, -2), so that point lands in the middle of the 200 by 100 target.
    // Screen z is the distance from the camera: 0 - (-10) = 10.
    EXPECT_NEAR(centre.x, 100, 1e-3);
    EXPECT_NEAR(centre.y, 50, 1e-3);
    EXPECT_NEAR(centre.z, 10, 1e-4);
    // The last two points lie outside the visible area, so the conversion has to be reversible
    // there too, without clamping to the screen.
    for (Vector3 p : {Vector3{0, 0, 5}, Vector3{-7.5f, 3.25f, 1}, Vector3{12, 9, 0}}) {
        Vector3 back = view.ScreenToWorldPoint(view.WorldToScreenPoint(p));
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
        EXPECT_NEAR(back.z, p.z, 1e-3);
    }
    // One orthographic size is half the view's height: the top edge is 4 units above the centre.
    Vector3 top = view.ScreenToWorldPoint({100, 100, 10});
    // The camera is turned by 0.3 radians, so the top edge is not straight above the centre in
    // world axes. Measuring the distance keeps the check independent of that turn.
    EXPECT_NEAR(std::hypot(top.x - 3, top.y + 2), 4, 1e-4);
}

}  // namespace
}  // namespace platform
