// One portrait phone frame (1080 x 1920) drawn by the CPU renderer: a full-screen background, two
// half-screen alpha sprites, 20 UI quads and 200 small rotated particles. The peers in the same run: Mesa's
// software rasterizer (llvmpipe, through EGL's surfaceless platform and OpenGL ES 3) drawing the same
// frame and reading it back, at one thread and at its default threads; and a plain copy of a frame buffer
// of the same size, the least any frame costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "LlvmpipePeer.h"
#include "platform/graphics/Graphics.h"

namespace {

using namespace platform;

// Our target, the peer's frame buffer and the copied buffer all take their size from here;
// CompareFrames needs the first two to match.
constexpr int kWidth = 1080, kHeight = 1920;

// Fills a texture with a repeatable pattern. Red and green wrap at 256 (x = 40 gives 280, stored
// as 24). With alpha on, opacity climbs diagonally from 0: pixel (16, 16) of a 32 x 32 texture
// gets (127 + 127) / 2 = 127, so blending meets many different values.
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

// A quad centred on the origin, so the matrix of a draw places its middle. The triangles visit
// corners 0, 2, 1 and 2, 3, 1, the same order as the six corners in MesaFrame::Upload, so both
// renderers split the quad along the same diagonal.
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

// What one draw of the frame is, in terms both renderers understand.
struct Sprite {
    // Shared between sprites that use the same picture; Upload compares these pointers to upload
    // each texture once.
    std::shared_ptr<Texture2D> texture;
    Matrix4x4 at;
    float width, height;
    Color tint;
    // The destination blend factor as MesaFrame::Render reads it: 1 adds to what is there, any
    // other value weights it by one minus the source alpha. This frame uses 1 and 10.
    int dstBlend;
};

// Holds the scene twice, as items for our renderer and as sprites for the peer. One call of add
// appends to both, so entry i of each list is the same draw; add new content through it or the two
// pictures part. There are 1 + 2 + 20 + 200 = 223 draws.
struct Frame {
    std::shared_ptr<RenderTexture> target = RenderTexture::Create(kWidth, kHeight);
    std::vector<DrawItem> items;
    std::vector<Sprite> sprites;  // in drawing order: back to front, as the camera sorts them

    Frame() {
        auto shader = Shader::Find(Shader::kSpritesDefault);
        auto add = [&](float w, float h, std::shared_ptr<Texture2D> tex, Matrix4x4 at, Color tint, int dst,
                       std::shared_ptr<Mesh> mesh = nullptr) {
            // Copies tex before the move below empties it.
            sprites.push_back({tex, at, w, h, tint, dst});
            auto m = Material::Create(shader);
            m->SetMainTexture(std::move(tex));
            m->SetColor(tint);
            m->SetInt("_DstBlend", dst);
            DrawItem item;
            // A draw without a mesh of its own gets a new quad of its size; the particles pass one
            // shared quad instead.
            item.mesh = mesh ? std::move(mesh) : Quad(w, h);
            item.objectToWorld = at;
            item.material = m;
            items.push_back(std::move(item));
        };
        // Depth falls with every add: 50 here, 40 and 39 for the halves, 10 down to 8.1 for the
        // UI, 5 down to 4.801 for the particles. The peer has no depth test and draws in list
        // order, so this order must stay back to front.
        add(kWidth, kHeight, Pattern(1024, 2048, false), TranslationMatrix({kWidth / 2.0f, kHeight / 2.0f, 50}),
            Color::White(), 10);
        auto half = Pattern(540, 480, true);
        // Each half is 960 high; centred at 480 and 1440, they meet at 960 without overlapping.
        add(kWidth, kHeight / 2.0f, half, TranslationMatrix({kWidth / 2.0f, kHeight * 0.25f, 40}), {1, 0.9f, 0.8f, 1}, 10);
        add(kWidth, kHeight / 2.0f, half, TranslationMatrix({kWidth / 2.0f, kHeight * 0.75f, 39}), {0.8f, 0.9f, 1, 0.9f}, 10);
        auto ui = Pattern(256, 64, true);
        // Rows 80 high at a spacing of 90 leave gaps of 10; the last is centred at 100 + 19 * 90 =
        // 1810, still inside the target.
        for (int i = 0; i < 20; ++i)
            add(900, 80, ui, TranslationMatrix({kWidth / 2.0f, 100.0f + i * 90.0f, 10.0f - i * 0.1f}), Color::White(), 10);
        auto particle = Pattern(32, 32, true);
        auto quad = Quad(32, 32);
        for (int i = 0; i < 200; ++i) {
            // Scatters the particles without a random generator, so each Frame is identical. For i
            // = 12, x is 1164 - 1080 = 84 and y is 2532 - 1920 = 612.
            float x = std::fmod(i * 97.0f, kWidth), y = std::fmod(i * 211.0f, kHeight);
            add(32, 32, particle, TRS2D({x, y, 5.0f - i * 0.001f}, i * 0.1f, {1, 1, 1}), {1, 0.8f, 0.5f, 0.7f}, 1, quad);
        }
    }

    void Render() {
        ViewSettings s;
        // World units equal target pixels under this camera. The peer depends on that, as its
        // vertex shader takes the transformed positions as pixels with no camera matrix.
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
    // The thread count is global to the renderer, so it goes back to the default for whatever runs
    // next.
    DrawList::SetThreadCount(0);
}
// Argument 1 draws on one thread, 0 on the default number. Real time is measured because the
// processor time of the calling thread would miss work done on other threads.
BENCHMARK(BM_RenderFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The peer: the same frame through Mesa's llvmpipe ------------------------------------------------------

const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 position;  // target pixels
layout(location = 1) in vec2 uv;
out vec2 texcoord;
uniform vec2 size;
void main() {
    texcoord = uv;
    gl_Position = vec4(position / size * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The sprite shader: texture times tint, in straight alpha.
const char* kFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 texcoord;
out vec4 color;
uniform sampler2D tex;
uniform vec4 tint;
void main() { color = texture(tex, texcoord) * tint; }
)";

// The frame's textures and vertices uploaded once into a 1080 x 1920 RGBA8 frame buffer of llvmpipe at the
// given rasterizer threads (0: its default).
class MesaFrame {
    benchpeer::Llvmpipe mesa_;  // first: the context is current before anything is uploaded

public:
    // mesa_ is declared before error, so its message is ready to be copied here. On failure
    // nothing is uploaded, and the caller must check error before calling Render.
    MesaFrame(const Frame& frame, int threads) : mesa_(threads), error(mesa_.error) {
        if (error.empty()) Upload(frame);
    }

    void Render() {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program_);
        glBindVertexArray(vao_);
        glEnable(GL_BLEND);
        // Texture names from OpenGL are never 0, so the first draw binds. After that only a change
        // of texture does, which makes 4 binds for the 223 draws.
        GLuint bound = 0;
        for (size_t i = 0; i < draws_.size(); ++i) {
            const Draw& d = draws_[i];
            if (d.texture != bound) glBindTexture(GL_TEXTURE_2D, bound = d.texture);
            glUniform4f(tintAt_, d.tint.r, d.tint.g, d.tint.b, d.tint.a);
            // Colour follows the sprite's blend factor, while alpha has its own pair: source +
            // destination * (1 - source). As the clear sets alpha to 1, it stays 1, for example
            // 0.7 + 1 * 0.3.
            glBlendFuncSeparate(GL_SRC_ALPHA, d.dstBlend == 1 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            // Upload stored six vertices per draw in the order of draws_, so draw 3 starts at
            // vertex 18.
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(i * 6), 6);
        }
        // Reading back into client memory waits until the drawing is finished, so the measured
        // time covers the whole frame and not just the issuing of commands. Our renderer's pixels
        // end up in ordinary memory as well.
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }

    std::string error;
    int threadsStarted() const { return mesa_.threadsStarted; }
    std::vector<uint8_t> pixels = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 4);

private:
    struct Draw {
        GLuint texture;
        Color tint;
        int dstBlend;
    };

    // Runs once from the constructor with the context current. It leaves early when a step fails;
    // the later objects then keep the name 0.
    void Upload(const Frame& frame) {
        GLuint rb;
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "incomplete frame buffer";
            return;
        }
        program_ = Link();
        // No message is set here, because Link passes error on to LinkProgram.
        if (!program_) return;
        // glUniform calls act on the program in use, so this precedes them.
        glUseProgram(program_);
        glUniform2f(glGetUniformLocation(program_, "size"), kWidth, kHeight);
        glUniform1i(glGetUniformLocation(program_, "tex"), 0);
        tintAt_ = glGetUniformLocation(program_, "tint");

        std::vector<float> vertices;
        std::vector<std::pair<const Texture2D*, GLuint>> textures;
        for (const Sprite& s : frame.sprites) {
            GLuint name = 0;
            // Looks the texture up by address. The frame's sprites own the textures during the
            // upload, so an address can't be reused for another one, and with four entries a
            // linear search is enough.
            for (auto& [t, n] : textures)
                if (t == s.texture.get()) name = n;
            if (!name) {
                glGenTextures(1, &name);
                glBindTexture(GL_TEXTURE_2D, name);
                auto px = s.texture->GetPixels32();
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.texture->width(), s.texture->height(), 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, px.data());
                // Only level 0 is uploaded. The default minifying filter expects mipmaps, and
                // without this line the texture would be incomplete and not sample its picture.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
                textures.emplace_back(s.texture.get(), name);
            }
            draws_.push_back({name, s.tint, s.dstBlend});
            // The quad's two triangles, placed by the same matrix as ours.
            const float corners[6][4] = {{-1, -1, 0, 0}, {-1, 1, 0, 1}, {1, -1, 1, 0},
                                         {-1, 1, 0, 1},  {1, 1, 1, 1},  {1, -1, 1, 0}};
            for (const auto& c : corners) {
                // Scales the unit corner to half the sprite's size and moves it to target pixels.
                // The first UI row, 900 x 80 at (540, 100), has its lower left corner at (540 -
                // 450, 100 - 40) = (90, 60).
                Vector3 p = s.at.MultiplyPoint({c[0] * s.width / 2, c[1] * s.height / 2, 0});
                vertices.insert(vertices.end(), {p.x, p.y, c[2], c[3]});
            }
        }
        GLuint vbo;
        glGenVertexArrays(1, &vao_);
        // The vertex array must be bound before the attribute calls, which record their layout and
        // the bound buffer in it; Render then binds only vao_.
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STATIC_DRAW);
        // Each vertex is four floats, x, y, u, v: a stride of 16 bytes with the texture
        // coordinates at byte 8. Locations 0 and 1 are those declared in the vertex shader.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // OpenGL keeps an error flag until it is read, so this one check catches failures of the
        // earlier calls too.
        if (glGetError() != GL_NO_ERROR) error = "OpenGL ES error while uploading the frame";
    }

    GLuint Link() { return benchpeer::LinkProgram(kVertexShader, kFragmentShader, error); }

    GLuint fbo_ = 0, program_ = 0, vao_ = 0;
    GLint tintAt_ = -1;
    std::vector<Draw> draws_;
};

// Draws the frame once with each renderer and compares the pictures before timing anything. A
// difference ends the benchmark with its description, since times for unlike pictures would say
// nothing. The untimed first draw also keeps one-off setup out of the loop.
void BM_LlvmpipeFrame(benchmark::State& state) {
    Frame frame;
    MesaFrame mesa(frame, static_cast<int>(state.range(0)));
    if (!mesa.error.empty()) {
        state.SkipWithError(mesa.error.c_str());
        return;
    }
    mesa.Render();
    frame.Render();
    std::string differ = benchpeer::CompareFrames(frame.target->data(), mesa.pixels.data(), kWidth, kHeight);
    if (!differ.empty()) {
        state.SkipWithError(differ.c_str());
        return;
    }
    for (auto _ : state) {
        mesa.Render();
        benchmark::DoNotOptimize(mesa.pixels.data());
    }
    // Reports the threads the rasterizer started, not the argument, which is 0 for the default.
    state.counters["threads"] = mesa.threadsStarted();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Argument 1: LP_NUM_THREADS=1; 0: llvmpipe's default (a thread per core).
BENCHMARK(BM_LlvmpipeFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyFrameBuffer(benchmark::State& state) {
    // Filling both buffers touches their memory beforehand, so the loop doesn't pay for first
    // access.
    std::vector<uint8_t> from(static_cast<size_t>(kWidth) * kHeight * 4, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler treat the copied bytes as read, so that no copy is dropped as
        // redundant.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFrameBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
