/*
 * Drives cameras through whole frames of the loop, or by a direct Render call, and compares the
 * pixels that come out. The fixture fixes a 40 by 30 screen, and its helpers make one world unit
 * equal one pixel, so a sprite's position tells which pixel to read. Each test builds its scene,
 * runs Frames so that the enabled cameras draw, and then reads the frame buffer or the target
 * texture. Changes to the scene show only after another frame or Render.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Camera.h"
#include "platform/core/FrameLoop.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/core/Screen.h"
#include "platform/graphics/SpriteRenderer.h"
#include "platform/RenderTestHelpers.h"
#include "platform/WorldFixture.h"

namespace platform {
namespace {

class CameraTest : public WorldTest {
protected:
    // The screen size matches the 40 by 30 that most tests give their camera; a different size
    // would break the equality of units and pixels.
    void SetUp() override {
        WorldTest::SetUp();
        Graphics::ResetForTests();
        Screen::SetSize(40, 30);
    }
    void TearDown() override {
        // The world's cameras and renderers go first, so that they are gone before the graphics
        // state is reset.
        WorldTest::TearDown();
        Graphics::ResetForTests();
    }

    // A camera whose world units are screen pixels, (0, 0) the lower-left corner.
    static Camera* PixelCamera(int w, int h, std::shared_ptr<RenderTexture> target = nullptr) {
        Object* o = Object::Create("Camera");
        // The orthographic size is half the visible height, so h / 2 shows exactly h units, and
        // centring at half the size puts the origin in the corner. At z -10 the camera stands in
        // front of the sprites, which the tests place at z 0 or more.
        o->transform().SetPosition({w / 2.0f, h / 2.0f, -10});
        Camera* c = o->AddComponent<Camera>();
        c->SetOrthographicSize(h / 2.0f);
        c->SetBackgroundColor({0, 0, 0, 1});
        c->SetTargetTexture(std::move(target));
        return c;
    }

    static std::shared_ptr<Sprite> Solid(Color32 color, int w = 10, int h = 10) {
        auto t = rendertest::MakeTexture(w, h, [&](int, int) { return color; });
        // The pivot in the corner and one pixel per unit make the sprite cover its position up to
        // position plus size: placed at 5 with width 10, it fills pixels 5 to 14.
        return Sprite::Create(t, {0, 0, static_cast<float>(w), static_cast<float>(h)}, {0, 0}, 1);
    }

    static SpriteRenderer* SpriteAt(Vector3 at, std::shared_ptr<Sprite> sprite, int layer = 0) {
        Object* o = Object::Create("Sprite");
        o->transform().SetPosition(at);
        o->SetLayer(layer);
        auto* r = o->AddComponent<SpriteRenderer>();
        r->SetSprite(std::move(sprite));
        return r;
    }

    // Screen pixel (x, y up from the bottom) of the frame the loop produced.
    static Color32 ScreenPixel(int x, int y) {
        const FrameBuffer& fb = FrameLoop::frameBuffer();
        // The frame's rows are stored from the top, so y is flipped: on a screen 30 high, y 0 is
        // row 29. Each pixel takes four bytes.
        const uint8_t* p = fb.Row(fb.height - 1 - y) + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(CameraTest, EnabledCamerasDrawSpritesIntoTheFrameEveryFrame) {
    PixelCamera(40, 30);
    SpriteRenderer* sprite = SpriteAt({5, 5, 0}, Solid({255, 0, 0, 255}));
    Frames(1);
    EXPECT_EQ(ScreenPixel(7, 7), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(ScreenPixel(20, 20), (Color32{0, 0, 0, 255}));
    // Tint, move and hide between frames.
    sprite->SetColor({0, 1, 1, 1});
    sprite->transform().SetPosition({25, 15, 0});
    Frames(1);
    EXPECT_EQ(ScreenPixel(7, 7), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(ScreenPixel(27, 17), (Color32{0, 0, 0, 255}));  // white texture × (0, 1, 1) × red = black
    // Tinted red came out black, the same as the background. The white sprite shows the tint
    // itself and proves that the move took effect.
    sprite->SetSprite(Solid({255, 255, 255, 255}));
    Frames(1);
    EXPECT_EQ(ScreenPixel(27, 17), (Color32{0, 255, 255, 255}));
    sprite->object()->SetActive(false);
    Frames(1);
    EXPECT_EQ(ScreenPixel(27, 17), (Color32{0, 0, 0, 255}));
    sprite->object()->SetActive(true);
    // The object is active again, so this time only the renderer's own switch hides the sprite.
    sprite->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(ScreenPixel(27, 17), (Color32{0, 0, 0, 255}));
}

TEST_F(CameraTest, CullingMaskSelectsRenderLayers) {
    Camera* cam = PixelCamera(40, 30);
    SpriteAt({0, 0, 0}, Solid({255, 0, 0, 255}), 0);
    SpriteAt({20, 0, 0}, Solid({0, 255, 0, 255}), 5);
    // The mask has one bit per layer, so this draws layer 5 alone, and the inverted mask below
    // draws everything but layer 5.
    cam->SetCullingMask(1 << 5);
    Frames(1);
    EXPECT_EQ(ScreenPixel(2, 2), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(ScreenPixel(22, 2), (Color32{0, 255, 0, 255}));
    cam->SetCullingMask(~(1 << 5));
    Frames(1);
    EXPECT_EQ(ScreenPixel(2, 2), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(ScreenPixel(22, 2), (Color32{0, 0, 0, 255}));
}

TEST_F(CameraTest, DisabledCameraDrawsIntoItsTextureOnlyWhenAsked) {
    auto target = RenderTexture::Create(20, 10);
    Camera* cam = PixelCamera(20, 10, target);
    cam->SetEnabled(false);
    cam->SetBackgroundColor({0, 0, 0, 0});
    SpriteAt({0, 0, 0}, Solid({10, 20, 30, 255}, 4, 4));
    // Filled with white first, so that a disabled camera drawing during the two frames would be
    // noticed.
    target->Clear({1, 1, 1, 1});
    Frames(2);
    EXPECT_EQ(target->GetPixel(1, 1), (Color32{255, 255, 255, 255}));
    cam->Render();
    EXPECT_EQ(target->GetPixel(1, 1), (Color32{10, 20, 30, 255}));
    EXPECT_EQ(target->GetPixel(10, 5), (Color32{0, 0, 0, 0}));
    // Read back into a texture, the way captures are kept.
    auto copy = Graphics::ReadBack(target);
    // The texture is 20 wide, so index 21 is x 1, y 1, the same pixel as read above.
    EXPECT_EQ(copy->GetPixels32()[20 + 1], (Color32{10, 20, 30, 255}));
}

TEST_F(CameraTest, MovedAndZoomedCameraFramesAnObjectInATemporaryTexture) {
    // The imposter's way: point the camera at an object's bounds, size it to them, draw once.
    Camera* cam = PixelCamera(40, 30);
    cam->SetEnabled(false);
    auto* sprite = SpriteAt({30, 20, 0}, Solid({0, 0, 255, 255}, 8, 4));
    Bounds b = sprite->bounds();
    EXPECT_EQ(b.center, (Vector3{34, 22, 0}));
    // Twice as wide as high, like the 8 by 4 sprite. With the orthographic size set to the extent
    // of 2, the view is 4 units high and 8 wide, so the sprite fills the texture up to its
    // corners.
    auto rt = RenderTexture::GetTemporary(16, 8);
    Vector3 saved = cam->transform().position();
    float savedSize = cam->orthographicSize();
    cam->transform().SetPosition({b.center.x, b.center.y, saved.z});
    cam->SetOrthographicSize(b.extents.y);
    cam->SetTargetTexture(rt);
    cam->Render();
    // The camera lets go of the texture before it is released, since a temporary may be handed out
    // again.
    cam->SetTargetTexture(nullptr);
    cam->SetOrthographicSize(savedSize);
    cam->transform().SetPosition(saved);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{15, 7}, std::pair{8, 4}}) EXPECT_EQ(rt->GetPixel(x, y).b, 255);
    RenderTexture::ReleaseTemporary(rt);
}

TEST_F(CameraTest, NearerObjectsAndHigherSortingOrdersDrawOnTop) {
    PixelCamera(40, 30);
    // In drawing by creation order the green sprite would cover this one, so red on top proves
    // that depth decides.
    SpriteAt({0, 0, 1}, Solid({255, 0, 0, 255}));  // nearer, made first
    SpriteAt({0, 0, 2}, Solid({0, 255, 0, 255}));
    auto* ordered = SpriteAt({20, 0, 5}, Solid({0, 0, 255, 255}));  // far, but a higher sorting order
    ordered->SetSortingOrder(1);
    SpriteAt({20, 0, 0}, Solid({255, 255, 0, 255}));
    Frames(1);
    EXPECT_EQ(ScreenPixel(5, 5), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(ScreenPixel(25, 5), (Color32{0, 0, 255, 255}));
}

TEST_F(CameraTest, MeshRendererDrawsEachSubMeshWithItsMaterial) {
    PixelCamera(40, 30);
    Object* o = Object::Create("Mesh");
    auto mesh = rendertest::Quad(0, 0, 10, 10);
    // The quad is split along its diagonal: the first triangle covers (1, 1) and the second (8,
    // 8), which lets one pixel stand for each submesh.
    const uint16_t lower[3] = {0, 2, 1}, upper[3] = {2, 3, 1};
    mesh->SetTriangles(lower, 0);
    mesh->SetTriangles(upper, 1);
    o->AddComponent<MeshFilter>()->SetMesh(mesh);
    auto* r = o->AddComponent<MeshRenderer>();
    auto red = Material::Create(Shader::Find(Shader::kSpritesDefault));
    red->SetColor({1, 0, 0, 1});
    auto green = Material::Create(Shader::Find(Shader::kSpritesDefault));
    green->SetColor({0, 1, 0, 1});
    // Materials pair with submeshes by index, so red goes to the lower triangle.
    r->SetSharedMaterials({red, green});
    Frames(1);
    EXPECT_EQ(ScreenPixel(1, 1), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(ScreenPixel(8, 8), (Color32{0, 255, 0, 255}));
    // The renderer's own material copy leaves the shared one alone.
    r->material()->SetColor({0, 0, 1, 1});
    EXPECT_EQ(red->color(), (Color{1, 0, 0, 1}));
    Frames(1);
    EXPECT_EQ(ScreenPixel(1, 1), (Color32{0, 0, 255, 255}));
    // A property block overrides the material for this renderer only.
    MaterialPropertyBlock block;
    block.SetColor("_Color", {1, 1, 0, 1});
    r->SetPropertyBlock(block);
    Frames(1);
    EXPECT_EQ(ScreenPixel(1, 1), (Color32{255, 255, 0, 255}));
    // Both halves turn yellow: the block applies to every submesh, over the renderer's own copy as
    // well as the shared green.
    EXPECT_EQ(ScreenPixel(8, 8), (Color32{255, 255, 0, 255}));
}

TEST_F(CameraTest, QueuedMeshDrawsLastOneFrameAndFollowTheirCamera) {
    Camera* cam = PixelCamera(40, 30);
    auto material = Material::Create(Shader::Find(Shader::kSpritesDefault));
    auto quad = rendertest::Quad(0, 0, 4, 4);
    // The draw is queued for the coming frame only and has to be repeated to stay visible, as the
    // second frame shows.
    Graphics::DrawMesh(quad, TranslationMatrix({10, 10, 0}), material, 0);
    Frames(1);
    EXPECT_EQ(ScreenPixel(11, 11), (Color32{255, 255, 255, 255}));
    Frames(1);
    EXPECT_EQ(ScreenPixel(11, 11), (Color32{0, 0, 0, 255}));
    // Only the address matters: it has to differ from cam. This draw is on layer 0, which the mask
    // below lets through, so the camera alone keeps it out; the next one is kept out by its layer.
    Graphics::DrawMesh(quad, TranslationMatrix({10, 10, 0}), material, 0, cam + 1);  // another camera's
    Graphics::DrawMesh(quad, TranslationMatrix({20, 10, 0}), material, 3);           // layer 3
    cam->SetCullingMask(1);
    Frames(1);
    EXPECT_EQ(ScreenPixel(11, 11), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(ScreenPixel(21, 11), (Color32{0, 0, 0, 255}));
}

TEST_F(CameraTest, CamerasDrawTextureTargetsFirstThenByDepth) {
    Camera* screenLow = PixelCamera(40, 30);
    Camera* screenHigh = PixelCamera(40, 30);
    screenHigh->SetDepth(-5);
    screenLow->SetDepth(3);
    Camera* toTexture = PixelCamera(40, 30, RenderTexture::Create(8, 8));
    // The highest depth of the three, so only its texture target can put this camera first in the
    // list.
    toTexture->SetDepth(10);
    auto all = Camera::allCameras();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], toTexture);
    EXPECT_EQ(all[1], screenHigh);
    EXPECT_EQ(all[2], screenLow);
    EXPECT_EQ(Camera::main(), screenLow);  // the first made that draws to the screen
    screenHigh->SetMain(true);
    EXPECT_EQ(Camera::main(), screenHigh);
    // The later camera clears over the earlier one unless told not to.
    screenLow->SetBackgroundColor({0, 0, 1, 1});
    Frames(1);
    EXPECT_EQ(ScreenPixel(1, 1), (Color32{0, 0, 255, 255}));
    screenLow->SetClearFlags(CameraClearFlags::Nothing);
    Frames(1);
    // screenHigh cleared to black, and screenLow now leaves that in place instead of painting blue
    // over it.
    EXPECT_EQ(ScreenPixel(1, 1), (Color32{0, 0, 0, 255}));
}

TEST_F(CameraTest, PointsConvertBetweenScreenAndWorld) {
    Camera* cam = PixelCamera(40, 30);
    cam->transform().SetEulerAngles({0, 0, 90});
    // Turned a quarter counter-clockwise, the camera's right is the world's up.
    Vector3 s = cam->WorldToScreenPoint({20, 25, 0});
    EXPECT_NEAR(s.x, 30, 1e-3);
    EXPECT_NEAR(s.y, 15, 1e-3);
    EXPECT_NEAR(s.z, 10, 1e-3);
    // Going back needs that distance as z, here 10, to land on the plane z 0.
    Vector3 w = cam->ScreenToWorldPoint({30, 15, 10});
    EXPECT_NEAR(w.x, 20, 1e-3);
    EXPECT_NEAR(w.y, 25, 1e-3);
    EXPECT_NEAR(w.z, 0, 1e-3);
    Vector3 v = cam->WorldToViewportPoint({20, 15, 0});
    EXPECT_NEAR(v.x, 0.5f, 1e-4);
    EXPECT_NEAR(v.y, 0.5f, 1e-4);
    EXPECT_EQ(cam->pixelWidth(), 40);
    EXPECT_EQ(cam->pixelHeight(), 30);
}

// A window smaller than the screen draws the screen at its own size: the cameras keep measuring in
// screen pixels and the frame is the full one scaled down (edges on even pixels stay sharp), and back at
// the screen's size the frame is as before.
TEST_F(CameraTest, AScreenDrawnAtHalfItsSizeShowsTheFullFrameScaledDown) {
    Screen::SetSize(80, 60);
    Camera* cam = PixelCamera(80, 60);
    auto gradient = rendertest::MakeTexture(40, 30, [](int x, int y) {
        return Color32{static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 8), static_cast<uint8_t>(200 - x * 2), 255};
    });
    // Without clamping, filtering at the edge of the magnified gradient would mix in colours from
    // the opposite side.
    gradient->SetWrapMode(TextureWrapMode::Clamp);
    SpriteAt({0, 0, 1}, Sprite::Create(gradient, {0, 0, 40, 30}, {0, 0}, 0.5f));  // the whole screen, magnified
    // Position and size are even, so at half size every edge falls between two pixels.
    SpriteAt({20, 10, 0}, Solid({250, 40, 10, 255}, 24, 16));
    FrameLoop::SetFrameBufferWanted(true);
    Frames(1);
    // Copied, because the next frame writes over the loop's buffer.
    const std::vector<uint8_t> full = FrameLoop::frameBuffer().pixels;

    Screen::SetRenderSize(40, 30);
    Frames(1);
    const FrameBuffer& small = FrameLoop::frameBuffer();
    ASSERT_EQ(small.width, 40);
    ASSERT_EQ(small.height, 30);
    EXPECT_EQ(Graphics::screen()->width(), 40);
    EXPECT_EQ(cam->pixelWidth(), 80);
    EXPECT_EQ(cam->pixelHeight(), 60);
    EXPECT_NEAR(cam->WorldToScreenPoint({20, 10, 0}).x, 20, 1e-4);
    int worst = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                // Each small pixel stands for a block of two by two in the full frame, whose rows
                // are 80 pixels long. Adding 2 before dividing rounds the mean: a sum of 42 gives
                // 11. Both frames store rows from the top, so no flip is needed.
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) sum += full[((2 * y + dy) * 80 + 2 * x + dx) * 4 + c];
                worst = std::max(worst, std::abs(small.Row(y)[x * 4 + c] - (sum + 2) / 4));
            }
    EXPECT_LE(worst, 2);

    // Zero by zero goes back to drawing at the screen's own size, and the frame must then match
    // byte for byte.
    Screen::SetRenderSize(0, 0);
    Frames(1);
    EXPECT_EQ(FrameLoop::frameBuffer().pixels, full);
    FrameLoop::SetFrameBufferWanted(false);
}

TEST_F(CameraTest, WithoutCamerasTheFrameIsLeftToOtherHooks) {
    Camera* cam = PixelCamera(40, 30);
    cam->SetBackgroundColor({1, 0, 0, 1});
    Frames(1);
    EXPECT_EQ(ScreenPixel(0, 0), (Color32{255, 0, 0, 255}));
    // The red frame before this proves that the camera was drawing, so the black one afterwards
    // cannot come from a camera that never worked.
    Destroy(cam->object());
    Frames(2);  // freed at the end of the first frame
    EXPECT_EQ(ScreenPixel(0, 0), (Color32{0, 0, 0, 255}));  // the loop's clear colour, no copy of ours
    EXPECT_TRUE(Camera::allCameras().empty());
}

}  // namespace
}  // namespace platform
