// One portrait phone frame (1080 x 1920) drawn by the CPU renderer: a full-screen background, two
// half-screen alpha sprites, 20 UI quads and 200 small rotated particles. The peer in the same run is a
// plain copy of a frame buffer of the same size: the least any frame costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/graphics/Graphics.h"

namespace {

using namespace platform;

constexpr int kWidth = 1080, kHeight = 1920;

std::shared_ptr<Texture2D> Pattern(int w, int h, bool alpha) {
    auto t = Texture2D::Create(w, h);
    std::vector<Color32> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t a = alpha ? static_cast<uint8_t>((x * 255 / w + y * 255 / h) / 2) : 255;
            px[static_cast<size_t>(y) * w + x] = {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 3),
                                                   static_cast<uint8_t>((x ^ y) & 255), a};
        }
    t->SetPixels32(px);
    t->Apply();
    return t;
}

std::shared_ptr<Mesh> Quad(float w, float h) {
    auto m = Mesh::Create();
    const Vector3 v[4] = {{-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {-w / 2, h / 2, 0}, {w / 2, h / 2, 0}};
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const uint16_t tris[6] = {0, 2, 1, 2, 3, 1};
    m->SetVertices(v);
    m->SetUVs(uv);
    m->SetTriangles(tris);
    return m;
}

struct Frame {
    std::shared_ptr<RenderTexture> target = RenderTexture::Create(kWidth, kHeight);
    std::vector<DrawItem> items;

    Frame() {
        auto shader = Shader::Find(Shader::kSpritesDefault);
        auto add = [&](std::shared_ptr<Mesh> mesh, std::shared_ptr<Texture2D> tex, Matrix4x4 at, Color tint, int dst) {
            auto m = Material::Create(shader);
            m->SetMainTexture(std::move(tex));
            m->SetColor(tint);
            m->SetInt("_DstBlend", dst);
            DrawItem item;
            item.mesh = std::move(mesh);
            item.objectToWorld = at;
            item.material = m;
            items.push_back(std::move(item));
        };
        add(Quad(kWidth, kHeight), Pattern(1024, 2048, false), TranslationMatrix({kWidth / 2.0f, kHeight / 2.0f, 50}),
            Color::White(), 10);
        auto half = Pattern(540, 480, true);
        add(Quad(kWidth, kHeight / 2.0f), half, TranslationMatrix({kWidth / 2.0f, kHeight * 0.25f, 40}), {1, 0.9f, 0.8f, 1}, 10);
        add(Quad(kWidth, kHeight / 2.0f), half, TranslationMatrix({kWidth / 2.0f, kHeight * 0.75f, 39}), {0.8f, 0.9f, 1, 0.9f}, 10);
        auto ui = Pattern(256, 64, true);
        for (int i = 0; i < 20; ++i)
            add(Quad(900, 80), ui, TranslationMatrix({kWidth / 2.0f, 100.0f + i * 90.0f, 10.0f - i * 0.1f}), Color::White(), 10);
        auto particle = Pattern(32, 32, true);
        auto quad = Quad(32, 32);
        for (int i = 0; i < 200; ++i) {
            float x = std::fmod(i * 97.0f, kWidth), y = std::fmod(i * 211.0f, kHeight);
            add(quad, particle, TRS2D({x, y, 5.0f - i * 0.001f}, i * 0.1f, {1, 1, 1}), {1, 0.8f, 0.5f, 0.7f}, 1);
        }
    }

    void Render() {
        ViewSettings s;
        s.cameraToWorld = TranslationMatrix({kWidth / 2.0f, kHeight / 2.0f, -10});
        s.orthographicSize = kHeight / 2.0f;
        s.backgroundColor = {0, 0, 0, 1};
        RenderView view(target, s);
        for (const auto& item : items) view.Submit(item);
        view.Render();
    }
};

void BM_RenderFrame(benchmark::State& state) {
    DrawList::SetThreadCount(static_cast<int>(state.range(0)));
    Frame frame;
    for (auto _ : state) {
        frame.Render();
        benchmark::DoNotOptimize(frame.target->data());
    }
    state.counters["threads"] = DrawList::ThreadCount();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    DrawList::SetThreadCount(0);
}
BENCHMARK(BM_RenderFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyFrameBuffer(benchmark::State& state) {
    std::vector<uint8_t> from(static_cast<size_t>(kWidth) * kHeight * 4, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFrameBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
