#pragma once

// Effects made in code for the simulation tests, a random source that hands out chosen words, and a world
// for the simulation's display object.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "particles/AtlasData.h"
#include "particles/BundleData.h"
#include "particles/ParticleEmitter.h"
#include "particles/ParticleSimulation.h"
#include "platform/core/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"

namespace particletest {

using namespace player;

// The words a draw turns into its minimum and its maximum.
constexpr uint32_t kLo = 0;
constexpr uint32_t kHi = UINT32_MAX;

// A generator that hands out the queued words, then `fallback` for ever, and counts the draws.
struct ChosenWords {
    std::deque<uint32_t> queue;
    uint32_t fallback = kLo;
    int drawn = 0;

    std::shared_ptr<platform::Random> Random() {
        return std::make_shared<platform::Random>([this]() -> uint32_t {
            ++drawn;
            if (queue.empty()) return fallback;
            uint32_t w = queue.front();
            queue.pop_front();
            return w;
        });
    }
};

inline std::shared_ptr<BundleData::Spawn> Request(int32_t type, int32_t id, bool adoptRotation = false) {
    auto s = std::make_shared<BundleData::Spawn>();
    s->type = type, s->id = id, s->adoptRotation = adoptRotation;
    return s;
}

// An emitter that never ends: one batch of one particle a second (the first at once), from a point, of the
// still frame "dot", each living ten seconds with nothing else switched on.
inline std::shared_ptr<BundleData::Emitter> Emitter(int32_t id, std::string shape = "box") {
    auto e = std::make_shared<BundleData::Emitter>();
    e->id = id;
    e->name = "emitter" + std::to_string(id);
    e->core = std::make_shared<BundleData::Core>();
    e->core->type = std::move(shape);
    e->core->params = std::make_shared<BundleData::Params>();
    e->infinite = true;
    e->spawnFrequencyMin = e->spawnFrequencyMax = 1;
    e->spawnCountMin = 1, e->spawnCountMax = 2;
    e->particleSettings = std::make_shared<BundleData::Settings>();
    e->particleSettings->componentID = "dot";
    e->particleSettings->durationMin = e->particleSettings->durationMax = 10;
    e->particleSettings->spawn = std::make_shared<BundleData::Spawns>();
    return e;
}

// An emitter that draws nothing and never ends: a marker whose presence among the effects shows a spawn.
inline std::shared_ptr<BundleData::Emitter> Marker(int32_t id) {
    auto e = Emitter(id);
    e->particleSettings->componentID = "none";
    return e;
}

inline std::shared_ptr<BundleData::EffectSettings> Entry(std::string componentId, float delay, int32_t type = 2) {
    auto e = std::make_shared<BundleData::EffectSettings>();
    e->componentId = std::move(componentId);
    e->componentType = type;
    e->delay = delay;
    return e;
}

inline std::shared_ptr<BundleData::Sequence> Sequence(int32_t id, std::vector<std::shared_ptr<BundleData::EffectSettings>> entries,
                                                      float delay = 0) {
    auto s = std::make_shared<BundleData::Sequence>();
    s->id = id;
    s->delay = delay;
    s->effects = std::move(entries);
    return s;
}

inline std::shared_ptr<AtlasData::Frame> Frame(float x, float y, float w, float h, bool rotated = false) {
    auto f = std::make_shared<AtlasData::Frame>();
    f->frame = std::make_shared<AtlasData::PosSize>();
    f->frame->x = x, f->frame->y = y, f->frame->w = w, f->frame->h = h;
    f->rotated = rotated;
    f->spriteSourceSize = std::make_shared<AtlasData::PosSize>();
    f->spriteSourceSize->w = rotated ? h : w, f->spriteSourceSize->h = rotated ? w : h;
    f->pivot = std::make_shared<AtlasData::Pos>();
    f->pivot->x = f->pivot->y = 0.5f;
    return f;
}

// The frame "dot" and a three-frame animation "spin" whose keys sort as text: _1, _10, _2.
inline std::shared_ptr<AtlasData> Atlas() {
    auto a = std::make_shared<AtlasData>();
    a->frames["dot"] = Frame(0, 0, 4, 4);
    a->frames["mc_spin_1"] = Frame(10, 0, 4, 4);
    a->frames["mc_spin_10"] = Frame(20, 0, 4, 4);
    a->frames["mc_spin_2"] = Frame(30, 0, 4, 4);
    return a;
}

inline std::shared_ptr<BundleData> Bundle(std::vector<std::shared_ptr<BundleData::Emitter>> emitters,
                                          std::vector<std::shared_ptr<BundleData::Sequence>> sequences = {}) {
    auto b = std::make_shared<BundleData>();
    b->emitters = std::move(emitters);
    b->sequences = std::move(sequences);
    return b;
}

// How many of the simulation's effects are emitters of that id.
inline int CountEmitters(const ParticleSimulation& s, int32_t id) {
    int n = 0;
    for (const auto& e : s.effects())
        if (auto* emitter = dynamic_cast<const ParticleEmitter*>(e.get()); emitter && emitter->data().id == id) ++n;
    return n;
}

class SimulationTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
    }
    void TearDown() override {
        simulation.reset();
        platform::World::Reset();
        platform::Log::SetQuiet(false);
    }

    // A simulation of emitter `root` without a renderer, drawing from `words`.
    ParticleSimulation& Run(std::shared_ptr<BundleData> bundle, int32_t root = 1, std::shared_ptr<AtlasData> atlas = Atlas()) {
        simulation = std::make_unique<ParticleSimulation>(root, std::move(bundle), std::move(atlas), nullptr, nullptr,
                                                          ParticleSimulation::RendererFactory{}, words.Random());
        return *simulation;
    }

    ChosenWords words;
    std::unique_ptr<ParticleSimulation> simulation;
    platform::LogCapture log;
};

}  // namespace particletest
