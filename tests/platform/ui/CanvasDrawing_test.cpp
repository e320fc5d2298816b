/*
 * Builds small UI scenes on a 400 × 300 canvas, draws them and checks single pixels or counts of
 * pixels. Elements are placed by the offset of their centre from the middle of the canvas, with y
 * upwards, so an offset (x, y) lands on pixel (200 + x, 150 + y). Most checks sit just inside or
 * just outside an expected edge. A scene is changed and then drawn again, because a drawn picture
 * shows only what was set before it.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Camera.h"
#include "platform/graphics/Sprite.h"
#include "platform/RenderTestHelpers.h"
#include "UiFixture.h"

namespace {

using namespace platform;
using namespace platform::ui;

class CanvasDrawingTest : public UiTest {};

Color32 At(const std::shared_ptr<RenderTexture>& t, int x, int y) { return t->GetPixel(x, y); }

TEST_F(CanvasDrawingTest, ElementsDrawInHierarchyOrderInsideTheirRectangles) {
    auto* back = MakeRect("Back", root(), {200, 100});
    back->object()->AddComponent<Image>()->SetColor({1, 0, 0, 1});
    auto* front = MakeRect("Front", root(), {100, 50}, {50, 25});
    // Size 100 × 50 at offset (50, 25) covers x 200..300 and y 150..200.
    front->object()->AddComponent<Image>()->SetColor({0, 0, 1, 1});
    auto* half = MakeRect("Half", root(), {40, 40}, {-80, 0});
    half->object()->AddComponent<Image>()->SetColor({1, 1, 1, 0.5f});
    auto t = Draw();
    // The back spans x 100..300 and y 100..200 on the 400 × 300 screen; the front its upper right part.
    EXPECT_EQ(At(t, 101, 101), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(At(t, 298, 198), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(At(t, 99, 150), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(At(t, 301, 150), (Color32{0, 0, 0, 255}));
    // Half-transparent white over red leaves red at 255 and lifts green to about 128; the
    // tolerance of 1 allows for rounding.
    Color32 blended = At(t, 120, 150);
    EXPECT_NEAR(blended.r, 255, 1);
    EXPECT_NEAR(blended.g, 128, 1);
    // Moving the front element first draws it under the back one.
    front->transform().SetAsFirstSibling();
    EXPECT_EQ(At(Draw(), 298, 198), (Color32{255, 0, 0, 255}));
    // Inactive elements and disabled graphics draw nothing.
    back->object()->SetActive(false);
    front->object()->GetComponent<Image>()->SetEnabled(false);
    EXPECT_EQ(At(Draw(), 298, 198), (Color32{0, 0, 0, 255}));
}

TEST_F(CanvasDrawingTest, SpritesAndRawImagesKeepTheirPicture) {
    // A 2 × 2 picture: red, green along the bottom; blue, white along the top.
    auto tex = rendertest::MakeTexture(2, 2, [](int x, int y) {
        // Row 0 is the bottom one, so the first two colours are the lower half of the picture.
        const Color32 c[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
        return c[y * 2 + x];
    });
    // Point filtering keeps four flat quarters; smoothing would mix the colours between texel
    // centres and spoil exact comparisons.
    tex->SetFilterMode(FilterMode::Point);
    auto* img = MakeRect("Picture", root(), {100, 100}, {-100, 0})->object()->AddComponent<Image>();
    // The element covers x 50..150 and y 100..200, so the samples at 60 or 140 and 110 or 190 fall
    // in different quarters.
    img->SetSprite(Sprite::Create(tex, {0, 0, 2, 2}, {0.5f, 0.5f}, 100));
    auto* raw = MakeRect("Raw", root(), {100, 100}, {100, 0})->object()->AddComponent<RawImage>();
    raw->SetTexture(tex);
    raw->SetUVRect({0.5f, 0.5f, 0.5f, 0.5f});  // only the white texel
    auto t = Draw();
    EXPECT_EQ(At(t, 60, 110), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(At(t, 140, 110), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(At(t, 60, 190), (Color32{0, 0, 255, 255}));
    // This is the lower left corner of the raw image, which would be red if the whole texture were
    // shown.
    EXPECT_EQ(At(t, 260, 110), (Color32{255, 255, 255, 255}));
    // Keeping the aspect ratio of a 2 × 1 sprite in a square draws it 100 × 50, centred.
    img->SetSprite(Sprite::Create(tex, {0, 0, 2, 1}, {0.5f, 0.5f}, 100));
    // The 100 × 50 picture covers y 125..175, so 185 is now empty while 130 still shows the bottom
    // row's red.
    img->SetPreserveAspect(true);
    t = Draw();
    EXPECT_EQ(At(t, 60, 185), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(At(t, 60, 130), (Color32{255, 0, 0, 255}));
    // The preferred width comes from the sprite's 2 texels, not from the 100 wide rectangle.
    EXPECT_EQ(img->preferredWidth(), 2.0f);
}

// The viewport covers x 150..250 and y 100..200, while its content reaches 100 pixels further on
// every side; only the mask can stop it there.
TEST_F(CanvasDrawingTest, MasksClipDrawingAndPointers) {
    auto* view = MakeRect("Viewport", root(), {100, 100});
    view->object()->AddComponent<RectMask2D>();
    auto* big = MakeRect("Content", view->object(), {300, 300}, {0, 0});
    big->object()->AddComponent<Image>()->SetColor({0, 1, 0, 1});
    auto t = Draw();
    EXPECT_EQ(At(t, 151, 101), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(At(t, 249, 199), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(At(t, 149, 150), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(At(t, 200, 201), (Color32{0, 0, 0, 255}));
    InputFeed::PointerMove({120, 150});
    // The event system needs a frame to take in the new pointer position before it is asked.
    Frames(1);
    // x = 120 lies on the content but outside the viewport, so the mask has to cut pointer hits as
    // well as pixels.
    EXPECT_FALSE(events->IsPointerOverGameObject(-1));
    InputFeed::PointerMove({200, 150});
    Frames(1);
    EXPECT_TRUE(events->IsPointerOverGameObject(-1));
}

// An outline draws the glyphs' shapes in its own colour around them, as wide as asked, under the glyphs
// themselves; at alpha 0 it draws nothing.
TEST_F(CanvasDrawingTest, ATextOutlineRingsItsGlyphsInItsColour) {
    auto* rt = MakeRect("Label", root(), {300, 60});
    auto* text = rt->object()->AddComponent<Text>();
    text->SetFontSize(40);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor({0, 0, 1, 1});
    text->SetText("Old Mara");
    // Counts clearly blue pixels (glyphs) and clearly red ones (outline). Blended edge pixels may
    // fall in neither group.
    auto count = [&](const std::shared_ptr<RenderTexture>& t) {
        std::pair<int, int> blueRed{0, 0};
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                Color32 c = At(t, x, y);
                if (c.b > 200 && c.r < 50) ++blueRed.first;
                if (c.r > 200 && c.b < 50) ++blueRed.second;
            }
        return blueRed;
    };
    auto plain = count(Draw());
    text->SetOutline({1, 0, 0, 0}, 3);
    EXPECT_EQ(count(Draw()), plain) << "alpha 0: no outline";
    text->SetOutline({1, 0, 0, 1}, 3);
    auto outlined = count(Draw());
    // A tenth may be lost at the edges, which now blend with red instead of black: a pixel 79%
    // covered has blue 201 but red 54, over the limit of 50.
    EXPECT_GE(outlined.first, plain.first * 9 / 10) << "the glyphs stay on top";
    EXPECT_GT(outlined.second, plain.first / 2) << "a ring round every glyph";
    auto* copy = Object::Instantiate(rt->object(), root());
    // A cloned object must carry the outline setting along.
    EXPECT_EQ(copy->GetComponent<Text>()->outlineDistance(), 3.0f);
}

TEST_F(CanvasDrawingTest, TextDrawsItsGlyphsInItsRectangle) {
    auto* rt = MakeRect("Label", root(), {300, 40});
    auto* text = rt->object()->AddComponent<Text>();
    text->SetFontSize(24);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetText("Hello <color=#ff0000>red</color>");
    auto t = Draw();
    int white = 0, red = 0, outside = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            Color32 c = At(t, x, y);
            // The 300 × 40 rectangle centred on the canvas, with the right and upper ends
            // exclusive.
            bool inside = x >= 50 && x < 350 && y >= 130 && y < 170;
            // The three channels are joined bitwise, so even the faintest light in one of them
            // counts as drawing outside.
            if (!inside && (c.r | c.g | c.b)) ++outside;
            // White needs green as well as red, while the tagged word has almost no green, so no
            // pixel counts as both.
            if (c.r > 200 && c.g > 200) ++white;
            if (c.r > 200 && c.g < 50) ++red;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(white, 100);
    EXPECT_GT(red, 50);
    // The same canvas in front of a camera, drawn once into a render texture, gives the same pixels.
    auto* cam = Object::Create("UICamera")->AddComponent<Camera>();
    cam->SetBackgroundColor({0, 0, 0, 1});
    auto target = RenderTexture::Create(400, 300);
    cam->SetTargetTexture(target);
    // Disabled, the camera takes no part in ordinary frames; the explicit Render call below still
    // draws.
    cam->SetEnabled(false);
    // The picture in t was drawn before this switch, so it serves as the reference for the
    // camera's picture.
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(cam);
    cam->Render();
    // Pixels may differ by up to 2 levels before they count, which leaves room for rounding
    // between the two paths.
    int differ = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (rendertest::MaxDiff(rendertest::At(*target, x, y), rendertest::At(*t, x, y)) > 2) ++differ;
    EXPECT_EQ(differ, 0);
}

// Both images cover the centre pixel (200, 150), so its colour tells which canvas was drawn last.
TEST_F(CanvasDrawingTest, CanvasesDrawInSortingOrder) {
    auto* a = MakeRect("A", root(), {100, 100});
    a->object()->AddComponent<Image>()->SetColor({1, 0, 0, 1});
    auto* o = Object::Create("Second");
    auto* second = o->AddComponent<Canvas>();
    auto* b = MakeRect("B", o, {100, 100});
    b->object()->AddComponent<Image>()->SetColor({0, 0, 1, 1});
    // Neither canvas has been given an order yet, and the one created later ends up on top.
    EXPECT_EQ(At(Draw(), 200, 150), (Color32{0, 0, 255, 255}));
    canvas->SetSortingOrder(5);
    EXPECT_EQ(At(Draw(), 200, 150), (Color32{255, 0, 0, 255}));
    // 6 beats the first canvas's 5, so the order on screen flips back.
    second->SetSortingOrder(6);
    EXPECT_EQ(At(Draw(), 200, 150), (Color32{0, 0, 255, 255}));
}

}  // namespace
