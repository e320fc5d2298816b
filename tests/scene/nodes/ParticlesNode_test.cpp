// The particles node kind and its loader through the real build step, resource set and folder provider: a
// hand-written bundle, an atlas in the JSON-hash sprite-sheet layout and its picture from ImageMagick.

#include <gtest/gtest.h>

#include <filesystem>

#include "scene/nodes/ParticlesFixture.h"

namespace scenetest {
namespace {

// The texture is fetched while the asset exists, because Release drops the asset that leads to it.
// The picture's name is its full resource path, "fx/snow.png", although the atlas only says
// "snow.png".
TEST_F(ParticlesNodes, TheLoaderReadsBundleAtlasAndPictureAndReleasesThePicture) {
    auto loader = LoadDirect({kBundlePath, kAtlasPath});
    EXPECT_EQ(completions, 1);
    ASSERT_TRUE(loader->asset);
    EXPECT_EQ(loader->asset->bundle()->emitters.size(), 3u);
    EXPECT_TRUE(loader->asset->atlas()->FindFrame("flake.png"));
    auto texture = loader->asset->texture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(std::make_pair(texture->width(), texture->height()), std::make_pair(16, 8));
    EXPECT_EQ(texture->name(), "fx/snow.png");
    loader->Release();
    EXPECT_TRUE(texture->IsDestroyed());
    EXPECT_FALSE(loader->asset);
    // Releasing twice has to be harmless: this call finds no asset any more.
    loader->Release();
}

// A bare image name is looked up in the atlas's folder, a name with a slash from the resource
// root. "pics/sheet.png" therefore finds the copy made here, while "sheet.png" becomes
// "fx/sheet.png", which does not exist. The ImagePath checks show the same rule without files:
// "a/b/c.json" with "x.png" gives "a/b/x.png", but "p/x.png" stays as it is.
TEST_F(ParticlesNodes, ImageNamesWithASlashAreResourcePaths) {
    std::filesystem::create_directories(Path("pics"));
    std::filesystem::copy_file(Path("fx/snow.png"), Path("pics/sheet.png"));
    testsupport::WriteFile(Path("fx/slash.atlas.json"), Atlas("pics/sheet.png"));
    testsupport::WriteFile(Path("fx/bare.atlas.json"), Atlas("sheet.png"));  // not beside the atlas
    EXPECT_TRUE(LoadDirect({kBundlePath, "fx/slash.atlas.json"})->asset);
    EXPECT_FALSE(LoadDirect({kBundlePath, "fx/bare.atlas.json"})->asset);
    // One completion for the load that worked and one for the load that failed.
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(ParticlesLoader::ImagePath("a/b/c.json", "x.png"), "a/b/x.png");
    EXPECT_EQ(ParticlesLoader::ImagePath("c.json", "x.png"), "x.png");
    EXPECT_EQ(ParticlesLoader::ImagePath("a/c.json", "p/x.png"), "p/x.png");
}

TEST_F(ParticlesNodes, EveryFailureCompletesOnceWithNoResult) {
    testsupport::WriteFile(Path("fx/bad.json"), "{\"emitters\": [");
    testsupport::WriteFile(Path("fx/kind.json"), "{\"emitters\": [{\"id\": \"four\"}]}");
    testsupport::WriteFile(Path("fx/nometa.atlas.json"), "{\"frames\": {}}");
    testsupport::WriteFile(Path("fx/noimage.atlas.json"), Atlas(""));
    testsupport::WriteFile(Path("fx/lost.atlas.json"), Atlas("lost.png"));
    // This resolves to fx/snow.json, the bundle itself. The file is there, so the load has to fail
    // on its content and not on a missing file.
    testsupport::WriteFile(Path("fx/notpng.atlas.json"), Atlas("snow.json"));
    // The cases follow the load from start to end: too few or empty paths, a bundle that is
    // missing, cut off or has text for an id, then an atlas that is missing, broken, without meta,
    // without an image name, or naming a picture that is absent or is no picture.
    const std::vector<std::vector<std::string>> cases = {
        {}, {kBundlePath}, {"", kAtlasPath}, {kBundlePath, ""}, {"fx/none.json", kAtlasPath}, {"fx/bad.json", kAtlasPath},
        {"fx/kind.json", kAtlasPath}, {kBundlePath, "fx/none.json"}, {kBundlePath, "fx/bad.json"},
        {kBundlePath, "fx/nometa.atlas.json"}, {kBundlePath, "fx/noimage.atlas.json"}, {kBundlePath, "fx/lost.atlas.json"},
        {kBundlePath, "fx/notpng.atlas.json"},
    };
    for (const auto& paths : cases) {
        // Reset for each case, so that 1 means exactly one call: a forgotten callback would leave
        // 0 and a repeated one would give 2.
        completions = 0;
        auto loader = LoadDirect(paths);
        EXPECT_EQ(completions, 1) << testing::PrintToString(paths);
        EXPECT_FALSE(loader->asset) << testing::PrintToString(paths);
    }
}

TEST_F(ParticlesNodes, ANodeRunsItsEmitterOnItsLayer) {
    StartWith({Group("fx", {Particles("flakes")})});
    auto node = Node<ParticlesNodeInstance>("o", "flakes");
    ASSERT_TRUE(node);
    ParticleSimulation* sim = node->emitter();
    ASSERT_TRUE(sim);
    platform::Object* object = sim->displayObject();
    ASSERT_TRUE(object);
    // The expected parent is looked up through the group node, since the layer objects hang under
    // the group that holds the particles.
    platform::Object* front = Node<TransformNodeInstance>("o", "fx")->FindLayerObject("front");
    EXPECT_EQ(object->parent(), front);
    EXPECT_EQ(object->layer(), front->layer());
    EXPECT_EQ(object->name(), "flakes");
    EXPECT_EQ(object->transform().localPosition().x, 10);
    EXPECT_EQ(object->transform().localPosition().y, 30);
    EXPECT_EQ(object->transform().localScale(), (platform::Vector3{1.5f, 1.5f, 1}));
    // The description gives the rotation in radians and the transform reports degrees: 0.25 comes
    // back as about 14.32.
    EXPECT_NEAR(object->transform().localEulerAngles().z, 0.25f * 57.29578f, 1e-3);
    EXPECT_TRUE(object->GetComponent<ShaderUniformRendrer>());
    EXPECT_EQ(node->layer(), "front");
    auto* root = dynamic_cast<ParticleEmitter*>(sim->effects().at(0).get());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->data().id, 4) << "the first emitter of that name";
    // It runs with the scene: particles are born, age and fall.
    Frames(5);
    ASSERT_FALSE(sim->particles().empty());
    // The bundle turns the emitter by a quarter turn, -1.5707964 radians, which points its motion
    // downwards, so y has to become negative.
    EXPECT_LT(sim->particles().front().position.y, -1.0f);
    // And they are drawn: white flakes in the picture.
    auto screen = Screen("flakes");
    int white = 0;
    // All three channels must be high, which lets the white flakes through and keeps out the red
    // half of the sheet, whose green and blue are 0.
    for (const auto& px : screen) white += px.r > 200 && px.g > 200 && px.b > 200;
    EXPECT_GT(white, 20);
}

TEST_F(ParticlesNodes, NoNodeWithoutLayerEffectOrEmitter) {
    const struct {
        const char* what;
        std::shared_ptr<ParticlesNode::Description> description;
    } cases[] = {
        {"an emitter name the bundle lacks", Particles("p", "rain")},
        {"no layer", Particles("p", "snow", std::nullopt)},
        {"a layer the scene lacks", Particles("p", "snow", "sky")},
        {"an empty path", Particles("p", "snow", "front", "")},
        {"no path", Particles("p", "snow", "front", std::nullopt)},
        {"a bundle that is not there", Particles("p", "snow", "front", "fx/gone.json")},
    };
    // Each pass starts a new scene with one faulty description. The object must still be there,
    // because a node that cannot be built is left out without taking its object along.
    for (const auto& c : cases) {
        StartWith({Group("fx", {c.description})});
        EXPECT_TRUE(Object("o")) << c.what;
        EXPECT_FALSE(Node("o", "p")) << c.what;
    }
    // An empty path names no resources at all.
    StartWith({Group("fx", {Particles("p", "snow", "front", "")})});
    // The description still carries an atlas path, so a size of 0 shows that the atlas is not
    // requested on its own either.
    auto resources = Engine::instance()->currentResources();
    ASSERT_TRUE(resources);
    EXPECT_EQ(resources->size(), 0u);
    // A node whose emitter has no sprite exists and draws nothing.
    StartWith({Group("fx", {Particles("p", "nothing")})});
    auto node = Node<ParticlesNodeInstance>("o", "p");
    ASSERT_TRUE(node);
    Frames(3);
    EXPECT_TRUE(node->emitter()->particles().empty());
}

TEST_F(ParticlesNodes, AHiddenNodeDoesNotAdvance) {
    StartWith({Group("fx", {Particles("flakes")})});
    auto node = Node<ParticlesNodeInstance>("o", "flakes");
    ASSERT_TRUE(node);
    Frames(3);
    // Count, age and position are copied out before the node is hidden. They are compared exactly,
    // without a tolerance, because nothing may touch them while it is hidden.
    const size_t born = node->emitter()->particles().size();
    const float age = node->emitter()->particles().at(0).age;
    const platform::Vector2 at = node->emitter()->particles().at(0).position;
    node->SetVisible(false);
    Frames(4);
    EXPECT_EQ(node->emitter()->particles().size(), born);
    EXPECT_EQ(node->emitter()->particles().at(0).age, age);
    EXPECT_EQ(node->emitter()->particles().at(0).position, at);
    node->SetVisible(true);
    // One frame must both age the first particle and add new ones. Index 0 is the same particle as
    // before only while none has died; the duration of 3 in the bundle leaves room for that.
    Frames(1);
    EXPECT_GT(node->emitter()->particles().at(0).age, age);
    EXPECT_GT(node->emitter()->particles().size(), born);
}

TEST_F(ParticlesNodes, LayerTintsReachTheRendererWithAlpha) {
    StartWith({Group("fx", {Particles("flakes")})});
    auto node = Node<ParticlesNodeInstance>("o", "flakes");
    ASSERT_TRUE(node);
    auto* renderer = node->emitter()->displayObject()->GetComponent<ShaderUniformRendrer>();
    ASSERT_TRUE(renderer);
    // A tint of all zeros for a layer the node is not on: if the layer name were ignored, the
    // colour would no longer be white.
    node->SetLayerTint("back", {0, 0, 0, 0}, 0);
    EXPECT_EQ(renderer->material()->color(), platform::Color::White()) << "another layer";
    EXPECT_FALSE(renderer->saturationKeywordOn());
    node->SetLayerTint("front", {0.5f, 0.25f, 1, 0.4f}, 0.5f);
    // The alpha of 0.4 arrives with the colour, whereas the Spine node keeps the alpha its
    // materials already have.
    EXPECT_EQ(renderer->material()->color(), (platform::Color{0.5f, 0.25f, 1, 0.4f}));
    EXPECT_EQ(renderer->material()->GetFloat("_Saturation"), 0.5f);
    EXPECT_TRUE(renderer->saturationKeywordOn());
    // Depth and destruction.
    node->SetDepth(-0.25f);
    // Depth only replaces z; x and y keep the 10 and 30 of the description.
    EXPECT_EQ(node->emitter()->displayObject()->transform().localPosition(), (platform::Vector3{10, 30, -0.25f}));
    // Taken before Destroy, because the emitter answers null for its display object afterwards.
    platform::Object* object = node->emitter()->displayObject();
    node->Destroy();
    EXPECT_TRUE(object->destroyed());
    EXPECT_EQ(node->emitter()->displayObject(), nullptr);
}

}  // namespace
}  // namespace scenetest
