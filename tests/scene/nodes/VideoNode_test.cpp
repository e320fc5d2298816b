// The video node in a real 2D scene, playing clips made by ffmpeg: the frames on screen against ffmpeg's own
// decode of the frame due (placed 1:1, through the Video command scaled by ImageMagick, and with the mask
// of an hstack or vstack layout), the rectangle sized from the frame and its texture-coordinate trims, the
// layer tint, and what a failed load leaves behind.

#include <gtest/gtest.h>

#include <cmath>

#include "commands/SceneCommands.h"
#include "platform/graphics/MeshRenderer.h"
#include "scene/SceneFixture.h"
#include "scene/nodes/NativeVideoPlayer.h"
#include "scene/nodes/NativeVideoPlayer_Vantor.h"
#include "scene/nodes/VideoNode.h"
#include "scene/nodes/VideoNodeInstance.h"
#include "scene/shaders/VideoShader.h"
#include "support/VideoClips.h"

namespace scenetest {
namespace {

namespace fs = std::filesystem;
constexpr float kDt = 1.0f / videotest::kRate;

std::shared_ptr<VideoNode::Description> VideoOf(std::string id, std::string path, float x, float y, float w, float h) {
    auto d = std::make_shared<VideoNode::Description>();
    d->id = std::move(id);
    d->path = std::move(path);
    d->layer = "screen";
    d->x = x, d->y = y, d->w = w, d->h = h;
    return d;
}

class VideoNodeTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        NativeVideoPlayer::ResetForTests();
        platform::Paths::SetTemporaryCachePath((dir.path() / "cache").string());
        kinds->AddComponent<VideoNode>()->_shader = VideoShader::Get();
    }
    void TearDown() override {
        SceneTest::TearDown();
        NativeVideoPlayer::ResetForTests();
        platform::Paths::Reset();
    }

    // A new world, engine and scene for the next case of a table (the story folder stays).
    void Fresh() {
        TearDown();
        SetUp();
    }
    // The clip as a resource of the story folder.
    std::string Resource(const fs::path& clip, const std::string& name) {
        fs::create_directories(Path("videos"));
        fs::copy_file(clip, Path("videos/" + name), fs::copy_options::overwrite_existing);
        return "videos/" + name;
    }

    std::shared_ptr<VideoNodeInstance> VideoNodeOf(const std::string& object, const std::string& id) {
        return Node<VideoNodeInstance>(object, id);
    }
    // The frame the node's player shows now (the last one due by its clock).
    static int FrameShown(const VideoNodeInstance& node) {
        auto* impl = dynamic_cast<NativeVideoPlayer_Vantor*>(node.player->impl().get());
        EXPECT_NE(impl, nullptr);
        if (!impl || !impl->player()) return -1;
        return static_cast<int>(std::floor(impl->player()->time() * videotest::kRate + 1e-3));
    }

    // ffmpeg's frame n of the clip placed with its lower-left corner at (x, y) of a black screen, bottom row
    // first; `alpha` (a frame of the same size) masks it with its red channel.
    static std::vector<rendertest::Px> Placed(const std::string& rgba, int w, int h, int x, int y,
                                              const std::string* mask = nullptr) {
        std::vector<rendertest::Px> out(static_cast<size_t>(kWidth) * kHeight, {0, 0, 0, 255});
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const size_t at = (static_cast<size_t>(row) * w + col) * 4;
                const int sy = y + h - 1 - row, sx = x + col;
                if (sx < 0 || sy < 0 || sx >= kWidth || sy >= kHeight) continue;
                auto ch = [&](size_t i) { return static_cast<int>(static_cast<uint8_t>(rgba[at + i])); };
                const int a = mask ? static_cast<uint8_t>((*mask)[at]) : 255;
                out[static_cast<size_t>(sy) * kWidth + sx] = {(ch(0) * a + 127) / 255, (ch(1) * a + 127) / 255,
                                                             (ch(2) * a + 127) / 255, 255};
            }
        return out;
    }
    // A part of a top-row-first RGBA picture.
    static std::string Crop(const std::string& rgba, int width, int x, int y, int w, int h) {
        std::string out;
        for (int row = y; row < y + h; ++row)
            out.append(rgba, (static_cast<size_t>(row) * width + x) * 4, static_cast<size_t>(w) * 4);
        return out;
    }
};

TEST_F(VideoNodeTest, TheScreenShowsFfmpegsDecodeOfTheFrameDue) {
    // 160 × 112 fills the screen's width at one texel a pixel, and both sides are whole 16-pixel blocks, so
    // nothing is trimmed. The looping node plays from its bytes (a cache copy), the other from its file.
    fs::path clip = videotest::Clip(160, 112, 1.0);
    const std::string path = Resource(clip, "clip.mp4");
    struct Case {
        bool loop;
        int frames;  // scene frames after the start
    };
    for (const Case& c : {Case{false, 4}, Case{false, 17}, Case{true, 40}}) {
        SCOPED_TRACE("loop " + std::to_string(c.loop) + ", frame " + std::to_string(c.frames));
        auto video = VideoOf("clip", path, 0, 4, 160, 112);
        video->loop = c.loop;
        Start({LayerOf("screen")}, {Group("film", {video})}, {Add("film", "film")});
        Frames(c.frames, kDt);
        auto node = VideoNodeOf("film", "clip");
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->nodeObject->GetComponent<platform::MeshRenderer>(), nullptr);
        const int shown = FrameShown(*node);
        EXPECT_GE(shown, c.frames - 4);
        EXPECT_LE(shown, c.frames);
        const int inClip = shown % videotest::kRate;
        auto screen = Screen("frame-" + std::to_string(c.frames));
        auto d = Compare(screen, Placed(videotest::FfmpegFrame(clip, inClip), 160, 112, 0, 4));
        EXPECT_LE(d.most, 2) << "frame " << inClip << " at (" << d.x << ", " << d.y << ")";
        // The counter and the pattern move every frame: a neighbour would not pass.
        EXPECT_GT(Compare(screen, Placed(videotest::FfmpegFrame(clip, inClip + 1), 160, 112, 0, 4)).most, 40);
        Fresh();
    }
}

TEST_F(VideoNodeTest, TheVideoCommandShowsTheClipAtCanvasHeightCentred) {
    // 320 × 240 on the 160 × 120 canvas: w = 120 / 240 × 320 = 160, x = 80 − 80; each pixel is the mean of
    // 2 × 2 texels, as ImageMagick's box filter halves the picture.
    fs::path clip = videotest::Clip(320, 240, 1.0);
    auto video = At<Video>("film", 0);
    video->path = Resource(clip, "command.mp4");
    video->layer = "screen";
    Start({LayerOf("screen")}, {}, {video});
    Frames(12, kDt);
    // The command's object has a generated id beginning "video_"; its node is the root's one child.
    std::shared_ptr<VideoNodeInstance> node;
    for (const auto& [id, object] : *scene->objects())
        if (id.starts_with("video_"))
            for (const auto& child : object->rootNode->Children())
                if (auto n = std::dynamic_pointer_cast<VideoNodeInstance>(child)) node = n;
    ASSERT_NE(node, nullptr);
    const int shown = FrameShown(*node);
    auto screen = Screen("command");
    auto expected = [&](int n) {
        fs::path raw = dir.path() / ("frame" + std::to_string(n) + ".rgba");
        testsupport::WriteFile(raw, videotest::FfmpegFrame(clip, n));
        return Composed({"-size", "320x240", "-depth", "8", "rgba:" + raw.string(), "-filter", "box", "-resize",
                         "160x120"});
    };
    auto d = Compare(screen, expected(shown));
    EXPECT_LE(d.most, 3) << "frame " << shown << " at (" << d.x << ", " << d.y << ")";
    EXPECT_GT(Compare(screen, expected(shown + 1)).most, 40);
}

TEST_F(VideoNodeTest, AlphaLayoutsTakeTheMaskFromTheNamedHalf) {
    // The mask is white in a 60 × 40 box of the picture, black elsewhere: the picture shows there only.
    struct Case {
        VideoNode::SeparateAlpha layout;
        bool right;
    };
    for (const Case& c : {Case{VideoNode::SeparateAlpha::AlphaOnRight, true}, Case{VideoNode::SeparateAlpha::AlphaOnBottom, false}}) {
        SCOPED_TRACE(c.right ? "right" : "bottom");
        fs::path clip = videotest::AlphaLayout(c.right, 160, 112, 30, 20, 60, 40);
        auto video = VideoOf("masked", Resource(clip, c.right ? "right.mp4" : "bottom.mp4"), 0, 4, 160, 112);
        video->separateAlpha = c.layout;
        Start({LayerOf("screen")}, {Group("film", {video})}, {Add("film", "film")});
        Frames(6, kDt);
        auto node = VideoNodeOf("film", "masked");
        ASSERT_NE(node, nullptr);
        const int shown = FrameShown(*node);
        const std::string frame = videotest::FfmpegFrame(clip, shown);
        const int fw = c.right ? 320 : 160;
        const std::string picture = Crop(frame, fw, 0, 0, 160, 112);
        const std::string mask = c.right ? Crop(frame, fw, 160, 0, 160, 112) : Crop(frame, fw, 0, 112, 160, 112);
        auto screen = Screen(c.right ? "alpha-right" : "alpha-bottom");
        auto d = Compare(screen, Placed(picture, 160, 112, 0, 4, &mask));
        EXPECT_LE(d.most, 3) << "at (" << d.x << ", " << d.y << ")";
        // Outside the box nothing is drawn.
        EXPECT_EQ(screen[static_cast<size_t>(10) * kWidth + 10].r, 0);
        Fresh();
    }
}

TEST_F(VideoNodeTest, AMaskDrawnLargerThanItsFrameTakesNoColourFromAcrossTheSeam) {
    // Drawn at twice its size, the quad's first column (or row) falls between the mask's first texels and
    // the picture's last; the mask there is black, so nothing may show along the quad's edges. Encoded
    // losslessly, the mask's first texels are black as drawn.
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "right" : "bottom");
        fs::path clip = videotest::AlphaLayout(right, 64, 48, 16, 12, 32, 24, true);
        auto video = VideoOf("masked", Resource(clip, right ? "right2x.mp4" : "bottom2x.mp4"), 0, 4, 128, 96);
        video->separateAlpha = right ? VideoNode::SeparateAlpha::AlphaOnRight : VideoNode::SeparateAlpha::AlphaOnBottom;
        Start({LayerOf("screen")}, {Group("film", {video})}, {Add("film", "film")});
        Frames(6, kDt);
        auto screen = Screen(right ? "seam-right" : "seam-bottom");
        int most = 0, atX = 0, atY = 0;
        for (int y = 4; y < 4 + 96; ++y)
            for (int x = 0; x < 128; ++x) {
                if (x > 2 && x < 125 && y > 6 && y < 97) continue;  // the quad's edges only
                const auto& p = screen[static_cast<size_t>(y) * kWidth + x];
                const int m = std::max({p.r, p.g, p.b});
                if (m > most) most = m, atX = x, atY = y;
            }
        EXPECT_LE(most, 8) << "at (" << atX << ", " << atY << ")";
        Fresh();
    }
}

TEST_F(VideoNodeTest, TheRectangleIsSizedFromTheFrameAndTrimmedOffBlockPadding) {
    struct Case {
        int vw, vh;
        float x, y, w, h;
        float wantX, wantY, wantW, wantH;
        float uMax, vMin;
    };
    const Case cases[] = {
        // 1080 is not a whole number of 16-pixel blocks either.
        {1920, 1080, 100, 50, 0, 720, 100 - 640, 50, 1280, 720, 1, 1.5f / 1080},
        {1920, 1080, 100, 50, 960, 0, 100, 50 - 270, 960, 540, 1, 1.5f / 1080},
        {1920, 1080, 100, 50, 0, 0, 100, 50, 0, 0, 1, 1.5f / 1080},
        {1918, 1080, 0, 0, 959, 540, 0, 0, 959, 540, 1 - 1.5f / 1918, 1.5f / 1080},
        {1920, 1088, 0, 0, 960, 544, 0, 0, 960, 544, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vw) + "x" + std::to_string(c.vh) + " w " + FormatFloat(c.w) + " h " + FormatFloat(c.h));
        fs::path clip = videotest::SilentClip(c.vw, c.vh, 0.2);
        auto video = VideoOf("v", Resource(clip, std::to_string(c.vw) + "x" + std::to_string(c.vh) + ".mp4"), c.x, c.y, c.w, c.h);
        Start({LayerOf("screen")}, {Group("film", {video})}, {Add("film", "film")});
        Frames(3, kDt);
        auto node = VideoNodeOf("film", "v");
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->player->GetWidth(), c.vw);
        auto* filter = node->nodeObject->GetComponent<platform::MeshFilter>();
        ASSERT_NE(filter, nullptr);
        const auto& mesh = *filter->sharedMesh();
        ASSERT_EQ(mesh.vertexCount(), 4);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, maxU = 0, minV = 1;
        for (int i = 0; i < 4; ++i) {
            minX = std::min(minX, mesh.vertices()[i].x), maxX = std::max(maxX, mesh.vertices()[i].x);
            minY = std::min(minY, mesh.vertices()[i].y), maxY = std::max(maxY, mesh.vertices()[i].y);
            maxU = std::max(maxU, mesh.uv()[i].x), minV = std::min(minV, mesh.uv()[i].y);
        }
        EXPECT_NEAR(minX, 0, 1e-3);
        EXPECT_NEAR(minY, 0, 1e-3);
        EXPECT_NEAR(maxX, c.wantW, 1e-2);
        EXPECT_NEAR(maxY, c.wantH, 1e-2);
        EXPECT_FLOAT_EQ(maxU, c.uMax);
        EXPECT_FLOAT_EQ(minV, c.vMin);
        const auto p = node->nodeObject->transform().localPosition();
        EXPECT_NEAR(p.x, c.wantX, 1e-2);
        EXPECT_NEAR(p.y, c.wantY, 1e-2);
        Fresh();
    }
}

TEST_F(VideoNodeTest, LayerTintReachesOnlyItsOwnLayerAndFailedLoadsLeaveNothing) {
    fs::path clip = videotest::SilentClip(160, 112, 0.2);
    auto video = VideoOf("v", Resource(clip, "tint.mp4"), 0, 0, 160, 112);
    video->layer = "near";
    video->r = 0.5f;
    // An empty ".mov" cannot be copied for the player, and a missing resource never loads: neither makes a
    // node, and nothing of theirs stays under the layer.
    testsupport::WriteFile(Path("videos/empty.mov"), "");
    auto empty = VideoOf("empty", "videos/empty.mov", 0, 0, 10, 10);
    empty->layer = "near";
    auto missing = VideoOf("missing", "videos/none.mp4", 0, 0, 10, 10);
    missing->layer = "near";
    Start({LayerOf("near"), LayerOf("far")}, {Group("film", {video, empty, missing})}, {Add("film", "film")});
    Frames(3, kDt);
    auto node = VideoNodeOf("film", "v");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(VideoNodeOf("film", "empty"), nullptr);
    EXPECT_EQ(VideoNodeOf("film", "missing"), nullptr);
    EXPECT_EQ(platform::World::Find("empty"), nullptr);
    EXPECT_EQ(platform::World::Find("missing"), nullptr);

    node->SetLayerTint("far", {0.2f, 0.2f, 0.2f, 1}, 0.3f);
    EXPECT_FLOAT_EQ(node->material->color().r, 0.5f);
    EXPECT_FLOAT_EQ(node->material->GetFloat("_Saturation"), 1.0f);
    node->SetLayerTint("near", {0.5f, 1, 1, 1}, 1);
    EXPECT_FLOAT_EQ(node->material->color().r, 0.25f);
    EXPECT_FLOAT_EQ(node->material->color().g, 1);
    EXPECT_FLOAT_EQ(node->material->color().a, 1);

    // Hidden, the node pauses its video and reports no bounds; shown, it plays on.
    platform::Bounds bounds;
    EXPECT_TRUE(node->GetBounds(bounds));
    EXPECT_TRUE(node->HitTest({80, 50}));
    node->SetVisible(false);
    EXPECT_FALSE(node->player->playRequested());
    EXPECT_FALSE(node->GetBounds(bounds));
    node->SetVisible(true);
    EXPECT_TRUE(node->player->playRequested());
}

}  // namespace
}  // namespace scenetest
