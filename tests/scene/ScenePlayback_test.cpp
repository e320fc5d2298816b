// A chapter and its scene description written by the packed data writer, pictures made by ImageMagick, read
// through the folder provider and the chapter loader and played headless by a real engine with the scene and
// its node kinds: the frames match what ImageMagick composes from the same sources.

#include <gtest/gtest.h>

#include "scene/SceneFixture.h"

namespace scenetest {
namespace {

// ImageMagick's colour matrix for a tint of a picture moved toward its luma by s, the way the image shader
// applies saturation before the tint.
std::string TintMatrix(float r, float g, float b, float s) {
    const float luma[3] = {0.299f, 0.587f, 0.114f}, tint[3] = {r, g, b};
    std::string m;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            float v = tint[row] * (luma[col] * (1 - s) + (row == col ? s : 0));
            m += FormatFloat(v) + " ";
        }
    return m;
}

// An IM geometry of a picture w × h whose lower-left corner is at canvas (x, y).
std::string Geometry(int x, int y, int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h) + "!+" + std::to_string(x) + "+" +
           std::to_string(kHeight - (y + h));
}

class ScenePlayback : public SceneTest {
protected:
    void MakePictures() {
        MakePicture("images/bg.png", {"-size", "160x120", "gradient:rgb(20,60,160)-rgb(240,200,120)"});
        MakePicture("images/overlay.png", {"-size", "60x40", "gradient:white-black"});
        MakePicture("images/red.png", {"-size", "20x20", "xc:rgb(220,40,40)"});
        MakePicture("images/green.png", {"-size", "30x30", "xc:rgba(40,200,90,0.8)"});
        MakePicture("images/blue.png", {"-size", "30x30", "xc:rgb(60,90,230)"});
    }

    // An IM step: the picture resized to the geometry, optionally recoloured, composed with the operator.
    std::vector<std::string> Layer(const std::string& picture, const std::string& geometry, const std::string& compose,
                                   std::vector<std::string> recolour = {}) {
        std::vector<std::string> a = {"(", Path("images/" + picture).string(), "-filter", "point", "-resize",
                                      geometry.substr(0, geometry.find('+'))};
        a.insert(a.end(), recolour.begin(), recolour.end());
        a.insert(a.end(), {")", "-geometry", geometry.substr(geometry.find('+')), "-compose", compose, "-composite"});
        return a;
    }
};

TEST_F(ScenePlayback, FramesMatchWhatImageMagickComposesFromTheSameSources) {
    MakePictures();
    Scene2DData data;
    data.width = kWidth;
    data.height = kHeight;
    data.layers = {LayerOf("far", 0), LayerOf(""), LayerOf("mid", 0.5), LayerOf("near", 1)};
    auto overlay = Image("overlay", "images/overlay.png", "far", 10, 70, 60, 40);
    overlay->blendMode = ImageNode::BlendMode::Overlay;
    auto green = Image("green", "images/green.png", "near", 0, 0, 30, 30);
    green->a = 0.5f;
    auto blue = Image("blue", "images/blue.png", "near", 0, 0, 30, 30);
    blue->blendMode = ImageNode::BlendMode::Multiply;
    data.descriptions = DescriptionList{Group("backdrop", {Image("bg", "images/bg.png", "far", 0, 0, 160, 120), overlay}),
                                        Image("red", "images/red.png", "mid", 0, 0, 20, 20), green, blue};

    auto tint = At<SetObjectColor>("tint", 0);
    tint->objectID = "b";
    tint->r = 0.5f, tint->g = 1, tint->b = 0.8f, tint->saturation = 0.5f;
    auto camera = At<MoveCameraXY>("camera", 0.5f);
    camera->x = -20, camera->y = -10, camera->scale = 2;
    auto push = At<PushObjectFront>("push", 1.0f);
    push->objectID = "b";
    auto layerTint = At<CameraColor>("layer-tint", 1.1f);
    layerTint->layers = {"near", "elsewhere"};
    layerTint->r = 1, layerTint->g = 0.6f, layerTint->b = 0.6f;
    Chapter chapter;
    chapter.states = {StateOf("s", {Add("backdrop", "backdrop"), Add("a", "red"), Add("b", "green"), Add("c", "blue"),
                                    Move("a", 40, 30), Move("b", 70, 40), Move("c", 85, 50), tint, camera, push,
                                    layerTint})};
    Play(data, chapter);
    Frames(4);  // the two frames after a jump do not move the timeline: 0.2 s

    std::vector<std::string> backdrop = {Path("images/bg.png").string()};
    auto overlayStep = Layer("overlay.png", Geometry(10, 70, 60, 40), "Overlay");
    backdrop.insert(backdrop.end(), overlayStep.begin(), overlayStep.end());
    auto step = [&](std::vector<std::string> args, std::vector<std::string> more) {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    std::vector<std::string> greenTint = {"-color-matrix", TintMatrix(0.5f, 1, 0.8f, 0.5f), "-channel", "A", "-evaluate",
                                          "multiply", "0.5", "+channel"};
    auto atRest = step(step(step(backdrop, Layer("red.png", Geometry(40, 30, 20, 20), "Over")),
                            Layer("green.png", Geometry(70, 40, 30, 30), "Over", greenTint)),
                       Layer("blue.png", Geometry(85, 50, 30, 30), "Multiply"));
    auto d = Compare(Screen("at-rest"), Composed(atRest));
    EXPECT_LE(d.most, 2) << "at (" << d.x << ", " << d.y << ")";

    // Zoom 2 about (−20, −10): far stays, mid moves half way and scales 1.5, near follows fully.
    Frames(5);
    auto zoomed = step(step(step(backdrop, Layer("red.png", Geometry(40, 25, 30, 30), "Over")),
                            Layer("green.png", Geometry(100, 40, 60, 60), "Over", greenTint)),
                       Layer("blue.png", Geometry(130, 60, 60, 60), "Multiply"));
    d = Compare(Screen("zoomed"), Composed(zoomed));
    EXPECT_LE(d.most, 2) << "at (" << d.x << ", " << d.y << ")";

    // b pushed in front of c, and the near layer tinted.
    Frames(5);
    std::vector<std::string> pushedTint = {"-color-matrix", TintMatrix(0.5f, 0.6f, 0.48f, 0.5f), "-channel", "A",
                                           "-evaluate", "multiply", "0.5", "+channel"};
    auto pushed = step(step(step(backdrop, Layer("red.png", Geometry(40, 25, 30, 30), "Over")),
                            Layer("blue.png", Geometry(130, 60, 60, 60), "Multiply", {"-color-matrix", TintMatrix(1, 0.6f, 0.6f, 1)})),
                       Layer("green.png", Geometry(100, 40, 60, 60), "Over", pushedTint));
    d = Compare(Screen("pushed"), Composed(pushed));
    EXPECT_LE(d.most, 2) << "at (" << d.x << ", " << d.y << ")";
}

}  // namespace
}  // namespace scenetest
