// BM_TwentyArmaturesAdvancedAndMeshed: twenty armatures of the largest DragonBones fixture, each playing
// its first animation, advanced and meshed (the slot meshes of their engine objects rebuilt) every frame.
// The peer in the same run is the reference runtime under node doing the same work (advancing and
// computing the same geometry); the counter "ratio" is our time per frame over its.
//
// BM_LoaderParsesEmptyObjects: the loader's parse of a skeleton file of 300,000 empty objects (900 KB), its
// depth check included, against BM_JsonLibraryParsesEmptyObjects, the JSON library parsing the same text
// on its own (bench/report prints the ratio; goal: within 3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/World.h"
#include "platform/dragonbones/ArmatureComponent.h"
#include "platform/dragonbones/DragonBonesShader.h"
#include "platform/dragonbones/Factory.h"
#include "platform/services/Log.h"
#include "scene/nodes/DragonBonesLoader.h"

namespace {

namespace fs = std::filesystem;
namespace db = platform::dragonbones;

constexpr int kArmatures = 20;
constexpr double kStep = 1.0 / 60;
const fs::path kFixtures = "tests/fixtures/dragonbones";

nlohmann::json Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

// The reference's milliseconds per frame, or a negative value when node or the package is missing.
double PeerMillisecondsPerFrame(int frames) {
    const std::string command = "node tests/peers/dragonbones_bench.mjs build/peers " + (kFixtures / "cloth_ske.json").string() +
                                " " + (kFixtures / "cloth_tex.json").string() + " " + std::to_string(kArmatures) + " " +
                                std::to_string(frames) + " " + std::to_string(kStep) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::string out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (pclose(pipe) != 0) return -1;
    auto result = nlohmann::json::parse(out, nullptr, false);
    return result.is_object() ? result.value("msPerFrame", -1.0) : -1.0;
}

void BM_TwentyArmaturesAdvancedAndMeshed(benchmark::State& state) {
    platform::Log::SetQuiet(true);
    platform::World::Reset();
    db::Factory::ResetForTests();
    db::Factory& factory = db::Factory::instance();
    auto material = platform::Material::Create(db::DragonBonesShader());
    factory.ParseTextureAtlasData(Read(kFixtures / "cloth_tex.json"), material, "bench");
    auto data = factory.ParseDragonBonesData(Read(kFixtures / "cloth_ske.json"), "bench");
    std::vector<db::ArmatureComponent*> armatures;
    for (int i = 0; i < kArmatures; ++i) {
        auto* component = factory.BuildArmatureComponent(data->armatureNames[0], "bench");
        auto names = component->armature()->animation().animationNames();
        component->armature()->animation().Play(names.front());
        armatures.push_back(component);
    }
    double oursSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (auto* component : armatures) component->armature()->AdvanceTime(kStep);
        oursSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    const int peerFrames = static_cast<int>(std::clamp<int64_t>(state.iterations(), 50, 2000));
    const double peerMs = PeerMillisecondsPerFrame(peerFrames);
    if (peerMs <= 0) {
        state.SkipWithError("the reference runtime did not run (node and build/peers from scripts/setup are needed)");
    } else {
        state.counters["peer_ms_per_frame"] = peerMs;
        // Our time per frame over the peer's.
        state.counters["ratio"] = oursSeconds * 1e3 / static_cast<double>(state.iterations()) / peerMs;
    }
    platform::World::Reset();
    db::Factory::ResetForTests();
}
BENCHMARK(BM_TwentyArmaturesAdvancedAndMeshed)->Unit(benchmark::kMillisecond);

// BM_ArmaturesWithIKAndChildren: twenty of the demo mech with two IK legs and four child armatures (its
// weapons and flames), walking, advanced and meshed every frame; BM_ArmaturesWithoutIKAndChildren: the
// same file with its IK constraints and armature displays taken out (bench/report prints the ratio).
void ArmaturesOfTheMech(benchmark::State& state, bool withIKAndChildren) {
    platform::Log::SetQuiet(true);
    platform::World::Reset();
    db::Factory::ResetForTests();
    db::Factory& factory = db::Factory::instance();
    const fs::path demos = kFixtures / "demos";
    nlohmann::json skeleton = Read(demos / "mecha_1502b_ske.json");
    if (!withIKAndChildren)
        for (auto& armature : skeleton["armature"]) {
            armature.erase("ik");
            for (auto& skin : armature["skin"])
                for (auto& slot : skin["slot"])
                    for (auto& display : slot["display"])
                        if (display.value("type", "") == "armature") display = {{"name", "none"}};
        }
    factory.ParseTextureAtlasData(Read(demos / "mecha_1502b_tex.json"), platform::Material::Create(db::DragonBonesShader()), "bench");
    factory.ParseDragonBonesData(skeleton, "bench");
    std::vector<db::ArmatureComponent*> armatures;
    for (int i = 0; i < kArmatures; ++i) {
        auto* component = factory.BuildArmatureComponent("mecha_1502b", "bench");
        component->armature()->animation().Play("walk");
        armatures.push_back(component);
    }
    for (auto _ : state)
        for (auto* component : armatures) component->armature()->AdvanceTime(kStep);
    platform::World::Reset();
    db::Factory::ResetForTests();
}

void BM_ArmaturesWithIKAndChildren(benchmark::State& state) { ArmaturesOfTheMech(state, true); }
void BM_ArmaturesWithoutIKAndChildren(benchmark::State& state) { ArmaturesOfTheMech(state, false); }
BENCHMARK(BM_ArmaturesWithIKAndChildren)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArmaturesWithoutIKAndChildren)->Unit(benchmark::kMillisecond);

const std::string& EmptyObjects() {
    static const std::string text = [] {
        std::string t = "{\"version\": \"5.5\", \"armature\": [";
        for (int i = 0; i < 300000; ++i) t += i ? ",{}" : "{}";
        return t + "]}";
    }();
    return text;
}

void BM_LoaderParsesEmptyObjects(benchmark::State& state) {
    platform::Log::SetQuiet(true);
    const std::optional<std::string> text = EmptyObjects();
    for (auto _ : state) {
        auto parsed = player::DragonBonesLoader::ParseJson(text);
        if (!parsed) state.SkipWithError("the loader refused the text");
        benchmark::DoNotOptimize(parsed.get());
    }
    state.counters["bytes"] = static_cast<double>(text->size());
}
BENCHMARK(BM_LoaderParsesEmptyObjects)->Unit(benchmark::kMillisecond);

void BM_JsonLibraryParsesEmptyObjects(benchmark::State& state) {
    const std::string& text = EmptyObjects();
    for (auto _ : state) {
        auto parsed = std::make_shared<nlohmann::json>(nlohmann::json::parse(text));
        benchmark::DoNotOptimize(parsed.get());
    }
}
BENCHMARK(BM_JsonLibraryParsesEmptyObjects)->Unit(benchmark::kMillisecond);

}  // namespace
