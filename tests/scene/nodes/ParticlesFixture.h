/*
 * Puts a small particle effect into the test's folder and builds scenes around it. SetUp registers
 * the node kind and writes the bundle, the atlas and the picture; after that a test either loads
 * the files directly through LoadDirect, which counts completions, or hands Particles descriptions
 * to StartWith, which plays them as the object "o". The bundle, the atlas and the descriptions are
 * tied together by file paths, the frame name "flake.png" and the emitter name "snow", so a change
 * to one needs the same change in the others.
 */
#pragma once

// A particle effect on disk for the scene tests: a hand-written bundle, an atlas in the JSON-hash
// sprite-sheet layout and its picture from ImageMagick, with the particles node kind in the scene.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "particles/ParticleEmitter.h"
#include "scene/SceneFixture.h"
#include "scene/nodes/ParticleEffect.h"
#include "scene/nodes/ParticlesLoader.h"
#include "scene/nodes/ParticlesNode.h"
#include "scene/nodes/ParticlesNodeInstance.h"
#include "scene/nodes/ShaderUniformRendrer.h"

namespace scenetest {

inline const char* kBundlePath = "fx/snow.json";
inline const char* kAtlasPath = "fx/snow.atlas.json";

// Two emitters named "snow" (the first wins) and one without a sprite.
inline const char* kBundle = R"({"name": "snow", "emitters": [
  {"id": 4, "name": "snow", "core": {"type": "box", "params": {"width": 4, "height": 60}},
   "spawnFrequencyMin": 0.1, "spawnFrequencyMax": 0.1, "spawnCountMin": 2, "spawnCountMax": 3, "infinite": true,
   "rotation": -1.5707964,
   "particleSettings": {"componentType": 0, "componentID": "flake.png", "durationMin": 3, "durationMax": 3,
                        "useMotion": true, "distanceMin": 50, "distanceMax": 50,
                        "componentParams": {"anchorX": 0.5, "anchorY": 0.5}}},
  {"id": 5, "name": "snow", "core": {"type": "ring"}, "infinite": true},
  {"id": 6, "name": "nothing", "particleSettings": {"componentID": "missing.png"}, "infinite": true}
]})";

// The image name goes in unaltered, so a test can pass a bare name, a path with a slash or nothing
// at all. The single frame covers the left 8 by 8 pixels of the 16 by 8 sheet.
inline std::string Atlas(const std::string& image) {
    return R"({"frames": {"flake.png": {"frame": {"x": 0, "y": 0, "w": 8, "h": 8}, "rotated": false, "trimmed": false,
      "spriteSourceSize": {"x": 0, "y": 0, "w": 8, "h": 8}, "sourceSize": {"w": 8, "h": 8}, "pivot": {"x": 0.5, "y": 0.5}}},
      "meta": {"app": "hand", "version": "1.0", "image": ")" +
           image + R"(", "format": "RGBA8888", "size": {"w": 16, "h": 8}, "scale": "1"}})";
}

// The defaults describe a node that gets built; a test changes one argument to break one
// condition. std::nullopt leaves the layer or path unset, which is a separate case from an empty
// string.
inline std::shared_ptr<ParticlesNode::Description> Particles(std::string id, std::string emitter = "snow",
                                                      std::optional<std::string> layer = "front",
                                                      std::optional<std::string> path = kBundlePath) {
    auto d = std::make_shared<ParticlesNode::Description>();
    d->id = std::move(id);
    d->path = std::move(path);
    d->atlasPath = kAtlasPath;
    d->emitter = std::move(emitter);
    d->layer = std::move(layer);
    d->x = 10, d->y = 30, d->scale = 1.5f, d->rotation = 0.25f;
    return d;
}

class ParticlesNodes : public SceneTest {
protected:
    void SetUp() override {
        // The base goes first, because kinds and the folder behind Path come from it.
        SceneTest::SetUp();
        kinds->AddComponent<ParticlesNode>();
        std::filesystem::create_directories(Path("fx"));
        testsupport::WriteFile(Path(kBundlePath), kBundle);
        testsupport::WriteFile(Path(kAtlasPath), Atlas("snow.png"));
        // White flakes on the left half, a red square on the right.
        MakePicture("fx/snow.png", {"-size", "16x8", "xc:none", "-fill", "white", "-draw", "rectangle 0,0 7,7", "-fill",
                                    "red", "-draw", "rectangle 8,0 15,7"});
    }

    std::shared_ptr<ParticlesLoader> LoadDirect(std::vector<std::string> paths) {
        auto loader = std::make_shared<ParticlesLoader>();
        loader->Load(paths, [this] { ++completions; });
        return loader;
    }

    void StartWith(DescriptionList descriptions, CommandList extra = {}) {
        // The front description becomes the object, so the list must not be empty, and its id is
        // read here before the list is moved into Start.
        CommandList commands{Add("o", descriptions.front()->id)};
        commands.insert(commands.end(), extra.begin(), extra.end());
        Start({LayerOf("back"), LayerOf("front")}, std::move(descriptions), std::move(commands));
        Frames(1);
    }

    int completions = 0;
};

}  // namespace scenetest
