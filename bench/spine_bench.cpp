// Spine characters stepped, applied and meshed per frame the way the frame loop does it (SkeletonAnimation's
// Update, then its mesh rebuild).
//
// BM_SpineAgainstDragonBones: 20 of the largest Spine fixture (tests/fixtures/spine/hero.json: 12 bones,
// 39 vertices drawn, a walk and a deforming bend on two tracks) against the DragonBones runtime in the same
// run advancing and meshing 20 armatures of its largest fixture (cloth: 6 bones, 48 vertices); the counter
// "ratio" is our Spine time per frame over the DragonBones time (goal: within 1.5).
//
// BM_SpineLoadsABoneChain: skeleton data read from a file of a chain of 60,000 bones (2.5 MB), against
// BM_JsonLibraryParsesTheBoneChain, the JSON library parsing the same text on its own into the ordered
// form the reader uses (bench/report prints the ratio; goal: within 3).
//
// BM_Spine20Characters: 20 of a bigger character made here: 48 bones in a body tree, 12 quads and 12
// weighted meshes of 20 vertices (288 vertices), an animation keying every bone's rotation and translation
// with Bezier curves and deforming two meshes.
//
// BM_SpineConstrainedCharacter: 20 of the sample story's piper (tools/sample-story/spine/piper.json: two IK
// legs, three physics bones in its scarf, a clipped glint), stepped, posed and meshed a frame at a time,
// against BM_SpineCharacterWithoutThem, the same character with its constraints and clipping taken out of
// the file (bench/report prints the ratio: what they add to a character's pose time).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/dragonbones/ArmatureComponent.h"
#include "platform/dragonbones/DragonBonesShader.h"
#include "platform/dragonbones/Factory.h"
#include "platform/graphics/Material.h"
#include "platform/services/Log.h"
#include "platform/spine/SkeletonAnimation.h"
#include "platform/spine/SkeletonJson.h"
#include "platform/spine/SpineShader.h"

namespace {

using Json = nlohmann::ordered_json;
namespace sp = platform::spine;
namespace db = platform::dragonbones;

// Times skeletal characters built from generated JSON and from files on disk. Each character
// benchmark follows one path: register the shader, make an atlas over blank textures, read the
// skeleton data once, create 20 animations that share it, then call Update and RebuildMesh on each
// of them per iteration. The world and the DragonBones factory are global, so these benchmarks
// reset them around their work. File paths are relative, so the program must start in the
// directory that holds tests and tools; a file that cannot be opened reads as empty text.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every crowd here has this size, the DragonBones one included, so times per frame compare like
// with like.
constexpr int kSkeletons = 20;
// Two rows of ten. The triangle indices and the texture coordinates in MakeSkeleton assume this
// shape, so changing the number alone breaks them.
constexpr int kMeshVertices = 20;

// One page with one region; every generated attachment uses the path "part", and the page's name
// matches the texture that Crowd names "crowd".
const char* kAtlas = "crowd.png\nsize: 256, 256\nfilter: Linear, Linear\npma: true\npart\nbounds: 0, 0, 64, 64\n";

// Limbs hang off a five-bone spine: two arms and two legs of four bones, a neck and head, and eight strands
// of hair of three bones each.
Json Bones() {
    Json bones = Json::array();
    // Bones must be added parent first, since a bone refers to its parent by name. An empty parent
    // leaves the key out, which marks the root.
    auto add = [&](const std::string& name, const std::string& parent, float x, float rotation) {
        Json b = {{"name", name}, {"x", x}, {"rotation", rotation}, {"length", 12}};
        if (!parent.empty()) b["parent"] = parent;
        bones.push_back(b);
    };
    add("root", "", 0, 0);
    std::string parent = "root";
    // The comma makes the reassignment part of the loop body, so each spine bone hangs from the
    // one before it. Only the first is turned by 90 degrees; the rest bend by 3.
    for (int i = 0; i < 5; ++i) add("spine" + std::to_string(i), parent, i ? 12.0f : 0.0f, i ? 3.0f : 90.0f), parent = "spine" + std::to_string(i);
    for (const char* limb : {"arm-l", "arm-r", "leg-l", "leg-r"}) {
        std::string p = limb[0] == 'a' ? "spine4" : "spine0";
        for (int i = 0; i < 4; ++i) {
            std::string name = std::string(limb) + std::to_string(i);
            // The fifth character of the limb's name tells left from right and mirrors the first
            // bone's angle; the later bones all bend by -8.
            add(name, p, i ? 12.0f : 4.0f, i ? -8.0f : (limb[4] == 'l' ? 120.0f : -120.0f));
            p = name;
        }
    }
    add("neck", "spine4", 12, -5);
    add("head", "neck", 10, 0);
    for (int s = 0; s < 8; ++s) {
        std::string p = "head";
        for (int i = 0; i < 3; ++i) {
            std::string name = "hair" + std::to_string(s) + "-" + std::to_string(i);
            add(name, p, i ? 8.0f : 6.0f, i ? 10.0f : 150.0f + s * 8.0f);
            p = name;
        }
    }
    // 1 root, 5 spine, 16 limb, 2 neck and head and 24 hair bones make 48.
    return bones;
}

std::string MakeSkeleton() {
    Json doc;
    doc["skeleton"] = {{"spine", "4.2.119"}};
    doc["bones"] = Bones();
    const int boneCount = static_cast<int>(doc["bones"].size());
    Json slots = Json::array(), attachments = Json::object();
    for (int s = 0; s < 24; ++s) {
        // Skips the root at index 0. As 7 and 47 share no factor, the 24 slots land on 24
        // different bones: slot 1 on bone 8, slot 7 on 1 + 49 % 47 = 3.
        const int bone = 1 + (s * 7) % (boneCount - 1);
        const std::string name = "slot" + std::to_string(s);
        slots.push_back({{"name", name}, {"bone", doc["bones"][bone]["name"]}, {"attachment", "a"}});
        // Even slots get a quad and odd ones a weighted mesh: 12 x 4 + 12 x 20 = 288 vertices.
        if (s % 2 == 0) {
            attachments[name]["a"] = {{"path", "part"}, {"x", 6}, {"rotation", s * 15}, {"width", 14}, {"height", 10}};
            continue;
        }
        Json uvs = Json::array(), vertices = Json::array(), triangles = Json::array();
        for (int v = 0; v < kMeshVertices; ++v) {
            // The integer division v / 10 picks the row, 0 or 1. Vertex 13 gets u = 3/9 and w = 1.
            float u = static_cast<float>(v % 10) / 9, w = static_cast<float>(v / 10);
            uvs.push_back(u), uvs.push_back(w);
            // A weighted vertex is the number of its bones, then index, x, y and weight for each:
            // nine numbers here. The 180 numbers against 40 texture coordinates are what tells a
            // Spine reader that the mesh is weighted.
            vertices.push_back(2);
            vertices.push_back(bone), vertices.push_back(u * 14), vertices.push_back(w * 6 - 3), vertices.push_back(0.7);
            // The second influence is the preceding bone in the list, which need not be the
            // parent. Where that would be the root, the bone itself is used again; the weights
            // still add up to 1.
            vertices.push_back(doc["bones"][bone]["parent"] == "root" ? bone : bone - 1);
            vertices.push_back(u * 14 + 2), vertices.push_back(w * 6 - 3), vertices.push_back(0.3);
        }
        for (int q = 0; q < 9; ++q)
            for (int t : {q, q + 1, q + 10, q + 1, q + 11, q + 10}) triangles.push_back(t);
        attachments[name]["a"] = {{"type", "mesh"}, {"path", "part"}, {"uvs", uvs}, {"triangles", triangles}, {"vertices", vertices}};
    }
    doc["slots"] = slots;
    doc["skins"] = Json::array({{{"name", "default"}, {"attachments", attachments}}});

    for (const char* animation : {"move", "rest"}) {
        Json bones = Json::object();
        // "rest" moves at half the strength of "move" and in the opposite direction.
        const float sign = animation[0] == 'm' ? 1.0f : -0.5f;
        for (int b = 1; b < boneCount; ++b) {
            Json rotate = Json::array(), translate = Json::array();
            for (int k = 0; k < 4; ++k) {
                // Keys at 0, 1/3, 2/3 and 1 second. Adding b to k shifts the sine for each bone,
                // so the bones do not turn in step.
                float t = k / 3.0f, value = sign * 12 * std::sin(static_cast<float>(b + k));
                Json key = {{"time", t}, {"value", value}};
                // The two control points are given as absolute time and value. Both 0.1 and 0.23
                // fall inside the third of a second between keys, and the last key has no curve
                // because no key follows it.
                if (k < 3) key["curve"] = {t + 0.1, value, t + 0.23, -value};
                rotate.push_back(key);
                translate.push_back({{"time", t}, {"x", k % 2}, {"y", sign * (k % 3)}});
            }
            bones[doc["bones"][b]["name"].get<std::string>()] = {{"rotate", rotate}, {"translate", translate}};
        }
        doc["animations"][animation]["bones"] = bones;
        Json deform = Json::array();
        for (int k = 0; k < 3; ++k) {
            Json offsets = Json::array();
            // 80 offsets: an x and a y for each of the two influences of the 20 vertices. A
            // weighted mesh is deformed per influence, so 40 would not cover it.
            for (int v = 0; v < kMeshVertices * 4; ++v) offsets.push_back(sign * std::sin(static_cast<float>(v + k)));
            deform.push_back({{"time", k * 0.5}, {"vertices", offsets}, {"curve", {k * 0.5 + 0.1, 0, k * 0.5 + 0.4, 1}}});
        }
        // Slots 1 and 3 are odd and so hold meshes; a deform timeline needs an attachment with
        // vertices of its own.
        doc["animations"][animation]["attachments"]["default"]["slot1"]["a"]["deform"] = deform;
        doc["animations"][animation]["attachments"]["default"]["slot3"]["a"]["deform"] = deform;
    }
    return doc.dump();
}

// Holds plain pointers to animations that belong to the world. The constructor resets the world to
// start empty, and the destructor resets it again, after which the pointers are dead.
struct Crowd {
    std::vector<sp::SkeletonAnimation*> members;

    Crowd() {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        auto shader = sp::RegisterSpineShader();
        auto page = platform::Texture2D::Create(256, 256);
        page->SetName("crowd");
        auto atlas = std::make_shared<sp::Atlas>(kAtlas, std::vector<std::shared_ptr<platform::Texture2D>>{page},
                                                 platform::Material::Create(shader));
        auto data = sp::SkeletonJson({atlas}).ReadSkeletonData(MakeSkeleton(), "crowd");
        for (int i = 0; i < kSkeletons; ++i) {
            auto* a = sp::SkeletonAnimation::NewSkeletonAnimationObject(data);
            // Start times are spread from 0 to 0.95 within the one-second animation, so the
            // members are posed at different points of their curves.
            a->state().SetAnimation(0, "move", true)->SetTrackTime(0.05f * static_cast<float>(i));
            members.push_back(a);
        }
    }
    ~Crowd() { platform::World::Reset(); }

    size_t Vertices() const {
        size_t n = 0;
        for (auto* a : members) n += a->mesh()->vertices().size();
        return n;
    }
};

void BM_Spine20Characters(benchmark::State& state) {
    Crowd crowd;
    for (auto _ : state) {
        for (auto* a : crowd.members) {
            // The order matters: Update sets the pose from which RebuildMesh makes the vertices.
            a->Update(1.0f / 60);
            a->RebuildMesh();
        }
        benchmark::DoNotOptimize(crowd.members.front()->mesh()->vertices().data());
    }
    state.counters["bones"] = static_cast<double>(crowd.members.front()->skeleton().bones().size());
    // A total over the whole crowd, read after the loop so that the meshes are built; the piper
    // and hero counters give one character's vertices instead.
    state.counters["vertices"] = static_cast<double>(crowd.Vertices());
}
BENCHMARK(BM_Spine20Characters)->Unit(benchmark::kMicrosecond);

// The piper's skeleton text, with or without its IK, physics and clipping.
std::string PiperText(bool constrained) {
    // Both variants go through the same parse and dump, and the ordered JSON type keeps the
    // remaining keys in their places, so the texts differ only in what is erased.
    Json doc = Json::parse(ReadText("tools/sample-story/spine/piper.json"));
    if (!constrained) {
        doc.erase("ik");
        doc.erase("physics");
        // Attachments are keyed by slot name, so this removes the clipping shape while the slot
        // list stays as it was.
        doc["skins"][0]["attachments"].erase("badge-clip");
    }
    return doc.dump();
}

void PosePipers(benchmark::State& state, bool constrained) {
    platform::Log::SetQuiet(true);
    platform::World::Reset();
    auto shader = sp::RegisterSpineShader();
    auto page = platform::Texture2D::Create(128, 128);
    page->SetName("piper");
    auto atlas = std::make_shared<sp::Atlas>(ReadText("tools/sample-story/spine/piper.atlas"),
                                             std::vector<std::shared_ptr<platform::Texture2D>>{page},
                                             platform::Material::Create(shader));
    auto data = sp::SkeletonJson({atlas}).ReadSkeletonData(PiperText(constrained), "piper");
    std::vector<sp::SkeletonAnimation*> pipers;
    // The data is read once and shared; only the stepping and meshing below are timed.
    for (int i = 0; i < kSkeletons; ++i) {
        auto* a = sp::SkeletonAnimation::NewSkeletonAnimationObject(data);
        a->state().SetAnimation(0, "idle", true)->SetTrackTime(0.07f * static_cast<float>(i));
        pipers.push_back(a);
    }
    for (auto _ : state) {
        for (auto* a : pipers) {
            a->Update(1.0f / 60);
            a->RebuildMesh();
        }
        benchmark::DoNotOptimize(pipers.front()->mesh()->vertices().data());
    }
    state.counters["vertices"] = static_cast<double>(pipers.front()->mesh()->vertices().size());
    platform::World::Reset();
}

void BM_SpineConstrainedCharacter(benchmark::State& state) { PosePipers(state, true); }
BENCHMARK(BM_SpineConstrainedCharacter)->Unit(benchmark::kMicrosecond);

void BM_SpineCharacterWithoutThem(benchmark::State& state) { PosePipers(state, false); }
BENCHMARK(BM_SpineCharacterWithoutThem)->Unit(benchmark::kMicrosecond);

// Built on the first call and kept, so both benchmarks read the identical string and neither pays
// for making it inside its loop.
const std::string& BoneChain() {
    static const std::string text = [] {
        std::string t = R"({"skeleton": {"spine": "4.2.119"}, "bones": [{"name": "b0"})";
        for (int i = 1; i < 60000; ++i)
            t += R"(,{"name":"b)" + std::to_string(i) + R"(","parent":"b)" + std::to_string(i - 1) + R"(","x":12})";
        return t + R"(], "slots": [{"name": "tip", "bone": "b59999"}]})";
    }();
    return text;
}

void BM_SpineLoadsABoneChain(benchmark::State& state) {
    platform::Log::SetQuiet(true);
    const std::string& text = BoneChain();
    for (auto _ : state) {
        // No atlas is needed, since the text has no attachments to look up.
        auto data = sp::SkeletonJson({}).ReadSkeletonData(text, "chain");
        benchmark::DoNotOptimize(data.get());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_SpineLoadsABoneChain)->Unit(benchmark::kMillisecond);

void BM_JsonLibraryParsesTheBoneChain(benchmark::State& state) {
    const std::string& text = BoneChain();
    for (auto _ : state) {
        // The document is destroyed at the end of each pass, so freeing the tree is part of the
        // measured time.
        Json doc = Json::parse(text);
        benchmark::DoNotOptimize(doc.size());
    }
}
BENCHMARK(BM_JsonLibraryParsesTheBoneChain)->Unit(benchmark::kMillisecond);

void BM_SpineAgainstDragonBones(benchmark::State& state) {
    platform::Log::SetQuiet(true);
    platform::World::Reset();
    constexpr float kStep = 1.0f / 60;

    // Ours: the hero in its blue skin, walking and bending.
    auto shader = sp::RegisterSpineShader();
    std::vector<std::shared_ptr<platform::Texture2D>> pages;
    for (const char* name : {"hero", "hero2"}) {
        // Blank textures named after the atlas pages are enough, because nothing is drawn; only
        // the vertices are built.
        pages.push_back(platform::Texture2D::Create(64, 64));
        pages.back()->SetName(name);
    }
    auto atlas = std::make_shared<sp::Atlas>(ReadText("tests/fixtures/spine/hero.atlas"), pages, platform::Material::Create(shader));
    auto data = sp::SkeletonJson({atlas}).ReadSkeletonData(ReadText("tests/fixtures/spine/hero.json"), "hero");
    std::vector<sp::SkeletonAnimation*> heroes;
    for (int i = 0; i < kSkeletons; ++i) {
        auto* a = sp::SkeletonAnimation::NewSkeletonAnimationObject(data);
        a->skeleton().SetSkin("blue");
        // Choosing a skin does not by itself refresh what the slots show, so they are put back to
        // the setup pose to pick up the attachments of the new skin.
        a->skeleton().SetSlotsToSetupPose();
        a->state().SetAnimation(0, "walk", true)->SetTrackTime(0.03f * static_cast<float>(i));
        a->state().SetAnimation(1, "bend", true);
        heroes.push_back(a);
    }

    // Theirs: the DragonBones cloth playing its first animation.
    db::Factory::ResetForTests();
    // The factory is a single shared object. The atlas, the skeleton data and the armatures are
    // all tied together by the name "bench", and both files must be parsed before an armature is
    // built.
    db::Factory& factory = db::Factory::instance();
    factory.ParseTextureAtlasData(nlohmann::json::parse(ReadText("tests/fixtures/dragonbones/cloth_tex.json")),
                                  platform::Material::Create(db::DragonBonesShader()), "bench");
    auto cloth = factory.ParseDragonBonesData(nlohmann::json::parse(ReadText("tests/fixtures/dragonbones/cloth_ske.json")), "bench");
    std::vector<db::ArmatureComponent*> armatures;
    for (int i = 0; i < kSkeletons; ++i) {
        auto* component = factory.BuildArmatureComponent(cloth->armatureNames[0], "bench");
        component->armature()->animation().Play(component->armature()->animation().animationNames().front());
        armatures.push_back(component);
    }

    // The benchmark's own time covers both runtimes together, so each half is summed separately
    // and reported in the counters. 300 microseconds against 240 gives a ratio of 1.25.
    double spineSeconds = 0, dragonBonesSeconds = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto start = Clock::now();
        for (auto* a : heroes) {
            a->Update(kStep);
            a->RebuildMesh();
        }
        auto middle = Clock::now();
        for (auto* component : armatures) component->armature()->AdvanceTime(kStep);
        auto end = Clock::now();
        spineSeconds += std::chrono::duration<double>(middle - start).count();
        dragonBonesSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["spine_us_per_frame"] = spineSeconds * 1e6 / frames;
    state.counters["dragonbones_us_per_frame"] = dragonBonesSeconds * 1e6 / frames;
    state.counters["ratio"] = dragonBonesSeconds > 0 ? spineSeconds / dragonBonesSeconds : 0;
    state.counters["spine_vertices"] = static_cast<double>(heroes.front()->mesh()->vertices().size());
    // The objects go first, then the factory that built the armatures.
    platform::World::Reset();
    db::Factory::ResetForTests();
}
BENCHMARK(BM_SpineAgainstDragonBones)->Unit(benchmark::kMicrosecond);

}  // namespace
