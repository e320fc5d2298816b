/*
 * Sets up a scene in which single DragonBones descriptions can be built and examined without
 * playback. SetUp clears the state that outlives a test, starts the node kinds, writes the hero's
 * files and makes an empty object root. Build then takes a description through preload, load and
 * build under that root, and Find fetches the resulting instance by id. Builds within a test share
 * one resource set and one root, so later nodes can find earlier ones.
 */
#pragma once

// The 2D scene with the DragonBones node kinds and their hit-test camera, and the hero character on disk:
// its skeleton and atlas JSON from tests/fixtures/dragonbones, its atlas pictures drawn by ImageMagick.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/dragonbones/Factory.h"
#include "scene/ObjectRootNode.h"
#include "scene/SceneFixture.h"
#include "scene/nodes/DragonBonesLoader.h"
#include "scene/nodes/DragonbonesNode.h"
#include "scene/nodes/DragonbonesNodeInstance.h"
#include "scene/nodes/DragonbonesSkinNode.h"
#include "scene/nodes/DragonbonesTagsNode.h"
#include "scene/nodes/DragonbonesVariantsNode.h"

namespace scenetest {

constexpr int kHitTestLayer = 29;

// Without an armature name the node takes the skeleton's first armature; an empty name is not the
// same and builds nothing. The layer must be one that SetUp declares, "front" or "back".
inline std::shared_ptr<DragonbonesNode::Description> Hero(std::string id, std::string layer = "front",
                                                          std::optional<std::string> armature = std::nullopt) {
    auto d = std::make_shared<DragonbonesNode::Description>();
    d->id = std::move(id);
    d->path = "chars/hero_ske.json";
    d->layer = std::move(layer);
    d->armature = std::move(armature);
    return d;
}

inline std::shared_ptr<DragonbonesSkinNode::Description> HeroSkin(std::string id, std::string target) {
    auto d = std::make_shared<DragonbonesSkinNode::Description>();
    d->id = std::move(id);
    d->dragonbonesID = std::move(target);
    d->path = "chars/hero_skin_ske.json";
    return d;
}

class DragonbonesTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        platform::dragonbones::Factory::ResetForTests();
        DragonbonesNode::ResetForTests();
        DragonbonesNodeInstance::touchDevice = false;
        // The mask has only bit 29 set, so the camera sees nothing but objects on the hit-test
        // layer.
        hitCamera = MakeCamera("DragonBonesHitTestCamera", scene->object(), 1 << kHitTestLayer, {0, 0, 0, 0});
        hitCamera->object()->SetLayer(kHitTestLayer);
        hitCamera->SetEnabled(false);
        dbKind = kinds->AddComponent<DragonbonesNode>();
        // Must be set before the frame below, in which the kind starts and lends its camera to the
        // hit test.
        dbKind->_hitTestCamera = platform::Ref<platform::Camera>(hitCamera);
        kinds->AddComponent<DragonbonesSkinNode>();
        kinds->AddComponent<DragonbonesVariantsNode>();
        kinds->AddComponent<DragonbonesTagsNode>();
        Frames(1);  // the node kinds start
        WriteHero();
        Scene2D::SetCanvasSize(kWidth, kHeight);
        Scene2D::SetLayerDescriptions(std::vector{LayerOf("front"), LayerOf("back")});
        Scene2D::SetDescriptions(DescriptionList{}, nullptr);
        root = MakeNode<ObjectRootNode>(scene->cameraNode(), "Object<test>");
    }
    void TearDown() override {
        // The nodes go first, while the scene and the factory they were built with still exist.
        root = nullptr;
        SceneTest::TearDown();
        platform::dragonbones::Factory::ResetForTests();
        DragonbonesNode::ResetForTests();
        DragonbonesNodeInstance::touchDevice = false;
    }

    // Overwrites, so a test may copy the same fixture more than once.
    void CopyFixture(const std::string& name, const std::string& to) {
        std::filesystem::create_directories(Path(to).parent_path());
        std::filesystem::copy_file(dbFixtures / name, Path(to), std::filesystem::copy_options::overwrite_existing);
    }

    // The body's left half is opaque red and its right half transparent; the other regions are opaque.
    void WriteHero() {
        CopyFixture("hero_ske.json", "chars/hero_ske.json");
        CopyFixture("hero_tex.json", "chars/hero_tex.json");
        CopyFixture("hero_skin_ske.json", "chars/hero_skin_ske.json");
        CopyFixture("hero_skin_tex.json", "chars/hero_skin_tex.json");
        // Corners are inclusive: red fills columns 0 to 15 of the body's 32, and columns 16 to 31
        // stay transparent for the hit test.
        MakePicture("chars/hero_tex.png", {"-size", "64x64", "xc:none", "-fill", "red", "-draw", "rectangle 0,0 15,31", "-fill",
                                           "lime", "-draw", "rectangle 32,0 47,23", "-fill", "blue", "-draw",
                                           "rectangle 48,0 63,23", "-fill", "yellow", "-draw", "rectangle 0,32 31,39"});
        MakePicture("chars/hero_skin_tex.png", {"-size", "16x16", "xc:magenta"});
    }

    // The description's tree built under the test object through the scene's own preload, load and build.
    void Build(const std::shared_ptr<NodeDescription>& d, const NodeVariables& variables = {}) {
        // Preload and build get the same variables, so what is loaded matches what is built.
        Scene2D::PreloadNodes(&resources, nullptr, d, variables);
        resources.Load(nullptr);
        Scene2D::BuildNodes(&resources, d, root, variables);
    }

    template <class T = DragonbonesNodeInstance>
    std::shared_ptr<T> Find(const std::string& id) {
        // Null both for an unknown id and for a node of another type.
        return std::dynamic_pointer_cast<T>(root->FindNode(id));
    }

    // The live materials of an atlas texture: every material holds its texture.
    static long Holders(const std::shared_ptr<platform::Texture2D>& texture) { return texture.use_count(); }

    const std::filesystem::path dbFixtures = testsupport::SourceDir() / "tests/fixtures/dragonbones";
    // Keeps the loaded data for the whole test, so it accounts for one holder of each atlas
    // texture in the counts.
    ResourceSet resources;
    std::shared_ptr<ObjectRootNode> root;
    DragonbonesNode* dbKind = nullptr;
    platform::Camera* hitCamera = nullptr;
};

}  // namespace scenetest
