// The Particles command through the real engine and scene: an object of its own per command, once.

#include <gtest/gtest.h>

#include "scene/nodes/ParticlesFixture.h"

namespace scenetest {
namespace {

// Plays Particles commands as a one-state chapter and looks at what they leave in the scene. Each
// test hands Command() results to Start, steps some frames, gathers the objects with
// ParticleObjects and checks their nodes. The later part of the first test applies a command to a
// local timeline instead, so that the same event can be run twice.
class ParticlesCommands : public ParticlesNodes {};

// Only the id has no default, so Command("a") and Command("b") agree in every other field set
// here. The placement is chosen once for all callers: the first test reads -20, 15, scale 2 and 90
// degrees back from the emitter's transform.
std::shared_ptr<player::Particles> Command(std::string id, std::string emitter = "snow", std::string layer = "front",
                                           std::string path = kBundlePath) {
    auto c = At<player::Particles>(std::move(id), 0);
    c->path = std::move(path);
    c->atlasPath = kAtlasPath;
    c->emitter = std::move(emitter);
    c->layer = std::move(layer);
    c->x = -20, c->y = 15, c->scale = 2, c->rotation = 90;
    return c;
}

// Needs a scene whose objects() holds a value. Ids are appended in step with the returned objects
// and the list is not cleared here, so a caller that reuses it must clear it first.
std::vector<std::shared_ptr<SceneObject>> ParticleObjects(const Scene2D& scene, std::vector<std::string>* ids = nullptr) {
    std::vector<std::shared_ptr<SceneObject>> found;
    for (const auto& [id, object] : *scene.objects())
        if (id.rfind("particle_", 0) == 0) {
            found.push_back(object);
            if (ids) ids->push_back(id);
        }
    return found;
}

TEST_F(ParticlesCommands, EachParticlesCommandStartsAnObjectOfItsOwnOnce) {
    Start({LayerOf("back"), LayerOf("front")}, {}, {Command("a"), Command("b")});
    auto resources = Engine::instance()->currentResources();
    ASSERT_TRUE(resources);
    // The key is made from the bundle and atlas paths, without emitter or layer, so two commands
    // that name the same files need one entry.
    EXPECT_EQ(resources->keys(), std::vector<std::string>{ResourceSet::MakeKey({kBundlePath, kAtlasPath})})
        << "one effect for both";
    Frames(4);
    std::vector<std::string> ids;
    auto objects = ParticleObjects(*scene, &ids);
    ASSERT_EQ(objects.size(), 2u) << "the same fields, two objects";
    EXPECT_NE(ids[0], ids[1]);
    for (const auto& id : ids) EXPECT_EQ(id.size(), std::string("particle_").size() + 36) << id;
    for (const auto& object : objects) {
        ASSERT_TRUE(object->rootNode->HasChildList());
        ASSERT_EQ(object->rootNode->Children().size(), 1u);
        auto node = std::dynamic_pointer_cast<ParticlesNodeInstance>(object->rootNode->Children()[0]);
        ASSERT_TRUE(node);
        platform::Object* o = node->emitter()->displayObject();
        EXPECT_EQ(o->parent(), object->rootNode->FindLayerObject("front"));
        EXPECT_EQ(o->transform().localPosition().x, -20);
        EXPECT_EQ(o->transform().localPosition().y, 15);
        EXPECT_EQ(o->transform().localScale(), (platform::Vector3{2, 2, 1}));
        EXPECT_NEAR(o->transform().localEulerAngles().z, 90, 1e-3) << "degrees in the command";
        EXPECT_FALSE(node->emitter()->particles().empty()) << "running";
    }
    EXPECT_NE(objects[0]->drawOrder, objects[1]->drawOrder);
    // An event run a second time on its timeline finds its object and changes nothing.
    TimelineAnimator timeline;
    ASSERT_TRUE(scene->Apply(timeline, Command("c"), *resources));
    timeline.Tick(0.1f);
    ids.clear();
    auto three = ParticleObjects(*scene, &ids);
    ASSERT_EQ(three.size(), 3u);
    // Holding this pointer keeps the node alive, so a rebuilt node could not take over its address
    // and pass the identity check below.
    auto node = three[2]->rootNode->Children().at(0);
    timeline.Jump(std::nullopt, true);
    Frames(1);
    auto again = ParticleObjects(*scene);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[2], three[2]);
    EXPECT_EQ(again[2]->rootNode->Children().size(), 1u);
    EXPECT_EQ(again[2]->rootNode->Children()[0], node);
    // The next batch has no such object: it is gone.
    Start({LayerOf("back"), LayerOf("front")}, {}, {});
    Frames(1);
    EXPECT_TRUE(ParticleObjects(*scene).empty());
}

TEST_F(ParticlesCommands, AParticlesCommandThatCannotRunLeavesAtMostAnEmptyObject) {
    const struct {
        const char* what;
        std::shared_ptr<player::Particles> command;
        // False when the command must make no object at all; true when the object appears but its
        // root node stays without children.
        bool object;
    } cases[] = {
        {"an effect that did not load", Command("a", "snow", "front", "fx/gone.json"), false},
        {"a layer the scene lacks", Command("a", "snow", "sky"), true},
        {"an emitter the bundle lacks", Command("a", "rain"), true},
    };
    for (const auto& c : cases) {
        Start({LayerOf("back"), LayerOf("front")}, {}, {c.command});
        Frames(1);
        auto objects = ParticleObjects(*scene);
        ASSERT_EQ(objects.size(), c.object ? 1u : 0u) << c.what;
        if (c.object) {
            EXPECT_TRUE(objects[0]->rootNode->Children().empty()) << c.what;
        }
    }
}

}  // namespace
}  // namespace scenetest
