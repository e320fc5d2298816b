// 10,000 live particles simulated and drawn per frame into a 1080 × 1920 target by the uniform-array
// renderer, against the renderer drawing the same 10,000 quads (same sizes, same sprite frame) as one plain
// mesh, built beforehand; the same run times both and reports their ratio (simulated and drawn over plain).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "particles/AtlasData.h"
#include "particles/BundleData.h"
#include "particles/Particle.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Renderer.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Shader.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "scene/nodes/ParticleEffect.h"

namespace {

using namespace player;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1080, kHeight = 1920;
constexpr float kDt = 1.0f / 60;

// A little over a second of life, 100 particles every 0.01 s: 10,000 live once that has passed. Sprites
// of 24 × 24 pixels over the whole target, turning, fading and tinted.
std::shared_ptr<BundleData> Bundle() {
    // One endless emitter with equal minimum and maximum for spawn interval, spawn count and life,
    // so the number alive levels off instead of wandering. Distance and rotation speed keep a real
    // range, so the quads differ from one another.
    auto e = std::make_shared<BundleData::Emitter>();
    e->id = 1, e->name = "snow", e->infinite = true;
    e->core = std::make_shared<BundleData::Core>();
    e->core->type = "box";
    e->core->params = std::make_shared<BundleData::Params>();
    // The box is as large as the target, in the same units that View() maps to pixels.
    e->core->params->width = kWidth, e->core->params->height = kHeight;
    e->spawnFrequencyMin = e->spawnFrequencyMax = 0.01f;
    e->spawnCountMin = e->spawnCountMax = 100;
    auto& s = *(e->particleSettings = std::make_shared<BundleData::Settings>());
    s.componentID = "flake";
    // 1.02 s of life over 0.01 s between bursts gives about 102 bursts alive, so some 10,200
    // particles at 100 each. The small excess over 1 s keeps the count from dipping under 10,000.
    s.durationMin = s.durationMax = 1.02f;
    s.useMotion = s.useRotation = s.useAlpha = s.useTint = true;
    s.distanceMin = 20, s.distanceMax = 60;
    s.rotationSpeedMin = -0.05f, s.rotationSpeedMax = 0.05f;
    s.alphaStartMin = s.alphaStartMax = 1;
    s.tintStart = 0xFFFFFF, s.tintEnd = 0x80C0FF;
    auto b = std::make_shared<BundleData>();
    b->emitters = {e};
    return b;
}

std::shared_ptr<AtlasData> Atlas() {
    auto f = std::make_shared<AtlasData::Frame>();
    f->frame = std::make_shared<AtlasData::PosSize>();
    // The sprite takes 24 of the texture's 32 pixels each way. BuildPlainQuads repeats these
    // numbers as a half size of 12 and texture coordinates up to 24/32 = 0.75, so a change here
    // must be made there and in Texture() too.
    f->frame->w = f->frame->h = 24;
    f->spriteSourceSize = std::make_shared<AtlasData::PosSize>();
    f->spriteSourceSize->w = f->spriteSourceSize->h = 24;
    f->pivot = std::make_shared<AtlasData::Pos>();
    f->pivot->x = f->pivot->y = 0.5f;
    auto a = std::make_shared<AtlasData>();
    // The key has to equal the componentID set in Bundle().
    a->frames["flake"] = f;
    return a;
}

std::shared_ptr<platform::Texture2D> Texture() {
    auto t = platform::Texture2D::Create(32, 32);
    std::vector<platform::Color32> pixels(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // A soft disc centred on pixel (12, 12): at (18, 12) d is 0.5 and alpha 127, and from
            // a distance of 12 on it is 0. The test d < 1 also keeps negative values out of the
            // cast to uint8_t, which would be undefined for them.
            const float d = std::hypot(static_cast<float>(x) - 12, static_cast<float>(y) - 12) / 12;
            pixels[static_cast<size_t>(y) * 32 + x] = {255, 255, 255, static_cast<uint8_t>(d < 1 ? 255 * (1 - d) : 0)};
        }
    t->SetPixels32(pixels);
    t->Apply();
    return t;
}

// Centres the camera on (540, 960) with a half height of 960, so one world unit covers one pixel
// and the view spans 0 to 1080 by 0 to 1920. Both renderings use it, which keeps their pixel
// coverage comparable.
platform::ViewSettings View() {
    platform::ViewSettings s;
    s.cameraToWorld = platform::TranslationMatrix({kWidth / 2.0f, kHeight / 2.0f, -10.0f});
    s.orthographicSize = kHeight / 2.0f;
    s.backgroundColor = {0.1f, 0.1f, 0.2f, 1};
    return s;
}

// The live particles as one plain mesh: each a quad of its sprite's size, scale and rotation, tinted.
void BuildPlainQuads(const ParticleList& particles, platform::Mesh& mesh) {
    std::vector<platform::Vector3> v;
    std::vector<platform::Vector2> uv;
    std::vector<platform::Color> colours;
    std::vector<uint16_t> indices;
    // Corners run clockwise from the top left, and uvs follows the same order; the two arrays must
    // be reordered together.
    const platform::Vector2 corners[4] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const platform::Vector2 uvs[4] = {{0, 24.0f / 32}, {24.0f / 32, 24.0f / 32}, {24.0f / 32, 0}, {0, 0}};
    size_t quads = 0;
    for (const Particle& p : particles) {
        // 16-bit indices: a mesh holds 16,384 quads.
        if (quads == 16384) break;
        const float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
        // Four vertices a quad, so the cap of 16,384 quads ends at vertex 65,535, the largest
        // value uint16_t holds. One more quad would wrap base to 0.
        const auto base = static_cast<uint16_t>(v.size());
        for (int c = 0; c < 4; ++c) {
            const float x = corners[c].x * 12 * p.scale.x, y = corners[c].y * 12 * p.scale.y;
            // Scales first, then turns about the particle's centre, then moves it. With no scaling
            // and a quarter turn, the corner (12, 12) becomes (-12, 12) before the position is
            // added.
            v.push_back({p.position.x + x * cs - y * sn, p.position.y + x * sn + y * cs, 0});
            uv.push_back(uvs[c]);
            colours.push_back(p.colour);
        }
        for (uint16_t i : {0, 1, 2, 2, 3, 0}) indices.push_back(static_cast<uint16_t>(base + i));
        ++quads;
    }
    // The same mesh is refilled on every iteration and the particle count may change between them,
    // so the old contents go first.
    mesh.Clear();
    mesh.SetVertices(v);
    mesh.SetUVs(uv);
    mesh.SetColors(colours);
    mesh.SetTriangles(indices, 0, false);
    // The bounds are stated outright as a box around the whole target, not gathered from the
    // vertices.
    mesh.SetBounds({{kWidth / 2.0f, kHeight / 2.0f, 0}, {kWidth, kHeight, 1}});
}

// Warms the simulation up, then on each iteration times two spans: update plus drawing of the
// particles, and drawing of the same particles as a plain mesh. The sums of both spans give the
// ratio, so slow moments of the machine tend to hit both sides.
void BM_ParticlesAgainstPlainQuads(benchmark::State& state) {
    platform::Log::SetQuiet(true);
    platform::World::Reset();
    platform::Graphics::ResetForTests();
    // Paired with ReleaseFrameHooks at the end; keep the two calls balanced.
    platform::Graphics::RetainFrameHooks();
    // A fixed seed, set before the effect is made and spawned, so runs start from the same random
    // sequence.
    platform::Random::SeedGlobal(3);
    ParticleEffect effect(Bundle(), Atlas(), Texture());
    platform::Object* layer = platform::Object::Create("layer");
    auto simulation = effect.Spawn("snow", &layer->transform());
    // 75 steps of 1/60 s are 1.25 s, beyond the 1.02 s lifetime, so the first particles have
    // already died and been replaced.
    for (int i = 0; i < 75; ++i) {  // past the first lifetime: 10,000 live
        simulation->Update(kDt);
        platform::Graphics::EndFrame();
    }
    auto target = platform::RenderTexture::Create(kWidth, kHeight);
    auto plainMesh = platform::Mesh::Create();
    auto plainMaterial = platform::Material::Create(platform::Shader::Find(platform::Shader::kSpritesDefault));
    plainMaterial->SetMainTexture(effect.texture());
    double uniformSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        simulation->Update(kDt);
        platform::RenderView uniform(target, View());
        // No camera is involved: the draws queued by now are handed to the view directly. They
        // must be read before EndFrame closes the frame.
        for (const auto& q : platform::Graphics::queuedDraws()) uniform.Submit(q.item);
        uniform.Render();
        platform::Graphics::EndFrame();
        auto middle = Clock::now();
        BuildPlainQuads(simulation->particles(), *plainMesh);  // not timed: only the drawing is compared
        // The clock is read afresh, so the span between middle and plainStart, in which the mesh
        // is built, falls into neither sum.
        auto plainStart = Clock::now();
        platform::RenderView plain(target, View());
        platform::DrawItem item;
        item.mesh = plainMesh;
        item.material = plainMaterial;
        plain.Submit(std::move(item));
        plain.Render();
        auto end = Clock::now();
        benchmark::DoNotOptimize(target->data());
        uniformSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - plainStart).count();
        // Only the particle span is reported as the iteration's time, which UseManualTime in the
        // registration relies on. The plain span shows up in the counters alone.
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["particles"] = static_cast<double>(simulation->particles().size());
    state.counters["uniform_ms"] = uniformSeconds / n * 1000;
    state.counters["plain_quads_ms"] = plainSeconds / n * 1000;
    state.counters["ratio"] = plainSeconds > 0 ? uniformSeconds / plainSeconds : 0;
    // The simulation is let go while its layer still exists, ahead of the World reset.
    simulation.reset();
    platform::Graphics::ReleaseFrameHooks();
    platform::World::Reset();
}
BENCHMARK(BM_ParticlesAgainstPlainQuads)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
