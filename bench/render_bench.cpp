// One portrait phone frame (1080 x 1920) drawn by the CPU renderer: a full-screen background, two
// half-screen alpha sprites, 20 UI quads and 200 small rotated particles. The peers in the same run: Mesa's
// software rasterizer (llvmpipe, through EGL's surfaceless platform and OpenGL ES 3) drawing the same
// frame and reading it back, at one thread and at its default threads; and a plain copy of a frame buffer
// of the same size, the least any frame costs.
#include <benchmark/benchmark.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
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

// What one draw of the frame is, in terms both renderers understand.
struct Sprite {
    std::shared_ptr<Texture2D> texture;
    Matrix4x4 at;
    float width, height;
    Color tint;
    int dstBlend;
};

struct Frame {
    std::shared_ptr<RenderTexture> target = RenderTexture::Create(kWidth, kHeight);
    std::vector<DrawItem> items;
    std::vector<Sprite> sprites;  // in drawing order: back to front, as the camera sorts them

    Frame() {
        auto shader = Shader::Find(Shader::kSpritesDefault);
        auto add = [&](float w, float h, std::shared_ptr<Texture2D> tex, Matrix4x4 at, Color tint, int dst,
                       std::shared_ptr<Mesh> mesh = nullptr) {
            sprites.push_back({tex, at, w, h, tint, dst});
            auto m = Material::Create(shader);
            m->SetMainTexture(std::move(tex));
            m->SetColor(tint);
            m->SetInt("_DstBlend", dst);
            DrawItem item;
            item.mesh = mesh ? std::move(mesh) : Quad(w, h);
            item.objectToWorld = at;
            item.material = m;
            items.push_back(std::move(item));
        };
        add(kWidth, kHeight, Pattern(1024, 2048, false), TranslationMatrix({kWidth / 2.0f, kHeight / 2.0f, 50}),
            Color::White(), 10);
        auto half = Pattern(540, 480, true);
        add(kWidth, kHeight / 2.0f, half, TranslationMatrix({kWidth / 2.0f, kHeight * 0.25f, 40}), {1, 0.9f, 0.8f, 1}, 10);
        add(kWidth, kHeight / 2.0f, half, TranslationMatrix({kWidth / 2.0f, kHeight * 0.75f, 39}), {0.8f, 0.9f, 1, 0.9f}, 10);
        auto ui = Pattern(256, 64, true);
        for (int i = 0; i < 20; ++i)
            add(900, 80, ui, TranslationMatrix({kWidth / 2.0f, 100.0f + i * 90.0f, 10.0f - i * 0.1f}), Color::White(), 10);
        auto particle = Pattern(32, 32, true);
        auto quad = Quad(32, 32);
        for (int i = 0; i < 200; ++i) {
            float x = std::fmod(i * 97.0f, kWidth), y = std::fmod(i * 211.0f, kHeight);
            add(32, 32, particle, TRS2D({x, y, 5.0f - i * 0.001f}, i * 0.1f, {1, 1, 1}), {1, 0.8f, 0.5f, 0.7f}, 1, quad);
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

// An EGL display on the surfaceless platform, forced onto llvmpipe with the given rasterizer threads (0: its
// default), with a 1080 x 1920 RGBA8 frame buffer and the frame's textures and vertices uploaded once.
class MesaFrame {
public:
    MesaFrame(const Frame& frame, int threads) {
        // llvmpipe reads its settings when its screen is made, at eglInitialize.
        std::optional<std::string> savedThreads;
        if (const char* v = std::getenv("LP_NUM_THREADS")) savedThreads = v;
        if (threads > 0)
            setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
        else
            unsetenv("LP_NUM_THREADS");
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        Open();
        if (savedThreads)
            setenv("LP_NUM_THREADS", savedThreads->c_str(), 1);
        else
            unsetenv("LP_NUM_THREADS");
        if (error.empty()) Upload(frame);
    }

    ~MesaFrame() {
        if (display_ == EGL_NO_DISPLAY) return;
        if (context_ != EGL_NO_CONTEXT) {
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display_, context_);
        }
        eglTerminate(display_);
    }

    void Render() {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program_);
        glBindVertexArray(vao_);
        glEnable(GL_BLEND);
        GLuint bound = 0;
        for (size_t i = 0; i < draws_.size(); ++i) {
            const Draw& d = draws_[i];
            if (d.texture != bound) glBindTexture(GL_TEXTURE_2D, bound = d.texture);
            glUniform4f(tintAt_, d.tint.r, d.tint.g, d.tint.b, d.tint.a);
            glBlendFuncSeparate(GL_SRC_ALPHA, d.dstBlend == 1 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(i * 6), 6);
        }
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }

    std::string error;
    std::string renderer;
    int threadsStarted = 0;  // threads the display added to the process
    std::vector<uint8_t> pixels = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 4);

private:
    struct Draw {
        GLuint texture;
        Color tint;
        int dstBlend;
    };

    static int ProcessThreads() {
        int n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
        return n;
    }

    void Open() {
        int before = ProcessThreads();
        display_ = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
            error = "no EGL surfaceless display";
            display_ = EGL_NO_DISPLAY;
            return;
        }
        const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                        EGL_NONE};
        EGLConfig config = nullptr;
        EGLint found = 0;
        if (!eglChooseConfig(display_, configAttribs, &config, 1, &found) || found < 1) config = nullptr;
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        context_ = eglCreateContext(display_, config ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
        if (context_ == EGL_NO_CONTEXT || !eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            error = "no OpenGL ES 3 context";
            return;
        }
        renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (renderer.find("llvmpipe") == std::string::npos) error = "the renderer is " + renderer + ", not llvmpipe";
        // The rasterizer threads start with the first draw; one small one starts them.
        glFinish();
        threadsStarted = ProcessThreads() - before;
    }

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
        if (!program_) return;
        glUseProgram(program_);
        glUniform2f(glGetUniformLocation(program_, "size"), kWidth, kHeight);
        glUniform1i(glGetUniformLocation(program_, "tex"), 0);
        tintAt_ = glGetUniformLocation(program_, "tint");

        std::vector<float> vertices;
        std::vector<std::pair<const Texture2D*, GLuint>> textures;
        for (const Sprite& s : frame.sprites) {
            GLuint name = 0;
            for (auto& [t, n] : textures)
                if (t == s.texture.get()) name = n;
            if (!name) {
                glGenTextures(1, &name);
                glBindTexture(GL_TEXTURE_2D, name);
                auto px = s.texture->GetPixels32();
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.texture->width(), s.texture->height(), 0, GL_RGBA,
                             GL_UNSIGNED_BYTE, px.data());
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
                Vector3 p = s.at.MultiplyPoint({c[0] * s.width / 2, c[1] * s.height / 2, 0});
                vertices.insert(vertices.end(), {p.x, p.y, c[2], c[3]});
            }
        }
        GLuint vbo;
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STATIC_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        if (glGetError() != GL_NO_ERROR) error = "OpenGL ES error while uploading the frame";
    }

    GLuint Link() {
        auto compile = [&](GLenum kind, const char* text) -> GLuint {
            GLuint sh = glCreateShader(kind);
            glShaderSource(sh, 1, &text, nullptr);
            glCompileShader(sh);
            GLint ok = 0;
            glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
            if (!ok) {
                char log[512] = {};
                glGetShaderInfoLog(sh, sizeof log, nullptr, log);
                error = std::string("shader: ") + log;
                return 0;
            }
            return sh;
        };
        GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader), fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
        if (!vs || !fs) return 0;
        GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        GLint ok = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            error = "shader program does not link";
            return 0;
        }
        return p;
    }

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    GLuint fbo_ = 0, program_ = 0, vao_ = 0;
    GLint tintAt_ = -1;
    std::vector<Draw> draws_;
};

// Whether two pictures show the same frame. Both filter with 8-bit weights and round each step their own
// way: nearly every pixel lies within two levels (the bilinear tests' tolerance); where a sub-texel
// difference meets one of the pattern's hard steps a few in a thousand differ more, and along triangle
// edges, where the two fill rules and vertex snaps part, a handful by more than eight.
std::string CompareFrames(const uint8_t* ours, const uint8_t* peer) {
    size_t beyondTwo = 0, beyondEight = 0, n = static_cast<size_t>(kWidth) * kHeight;
    int worst = 0;
    for (size_t i = 0; i < n * 4; i += 4) {
        int d = 0;
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(ours[i + c] - peer[i + c]));
        beyondTwo += d > 2;
        beyondEight += d > 8;
        worst = std::max(worst, d);
    }
    if (beyondTwo * 100 > n || beyondEight * 10000 > n)
        return "the frames differ: " + std::to_string(beyondTwo) + " pixels beyond two levels, " +
               std::to_string(beyondEight) + " beyond eight (worst " + std::to_string(worst) + ")";
    return {};
}

void BM_LlvmpipeFrame(benchmark::State& state) {
    Frame frame;
    MesaFrame mesa(frame, static_cast<int>(state.range(0)));
    if (!mesa.error.empty()) {
        state.SkipWithError(mesa.error.c_str());
        return;
    }
    mesa.Render();
    frame.Render();
    std::string differ = CompareFrames(frame.target->data(), mesa.pixels.data());
    if (!differ.empty()) {
        state.SkipWithError(differ.c_str());
        return;
    }
    for (auto _ : state) {
        mesa.Render();
        benchmark::DoNotOptimize(mesa.pixels.data());
    }
    state.counters["threads"] = mesa.threadsStarted;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Argument 1: LP_NUM_THREADS=1; 0: llvmpipe's default (a thread per core).
BENCHMARK(BM_LlvmpipeFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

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
