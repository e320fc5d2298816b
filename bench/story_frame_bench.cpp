// The sample story's own frame: frame 45 of the offline run the README describes (the valley on its five
// layers with the mountains fading in, the caption, the sun, glow and clouds in their blend modes, the
// characters, fireflies and leaves, the orb's video, and the text box typing its first line), recorded
// as the renderer receives it (FrameRecording) and drawn again:
// - by our renderer, at one thread and at all of them;
// - by Mesa's software rasterizer (llvmpipe, OpenGL ES 3 through EGL's surfaceless platform), every pass
//   and draw of the recording with a GLSL program of each of our pixel programs, its picture checked
//   against ours before it is timed, at one thread and at its default threads;
// - by our renderer into a 540 x 960 screen (a window of that size) and into 1080 x 1920, the same frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "LlvmpipePeer.h"
#include "SampleStoryRun.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Screen.h"
#include "platform/dragonbones/DragonBonesShader.h"
#include "platform/graphics/FrameRecording.h"
#include "platform/graphics/PngWriter.h"
#include "platform/spine/Atlas.h"
#include "platform/spine/SpineShader.h"
#include "scene/shaders/ImageBlend.h"
#include "scene/shaders/ObjectTransitionShaders.h"
#include "scene/shaders/ParticleShaders.h"
#include "scene/shaders/SceneShaders.h"
#include "scene/shaders/VideoShader.h"

namespace {

using namespace platform;

constexpr int kFrame = 45;

// The offline run up to the frame, the frame recorded, the world then left as it is (so every texture the
// recording names keeps its pixels).
struct StoryFrame {
    benchstory::SampleStoryRun story;
    FrameRecording recording;
    std::vector<uint8_t> picture;  // the screen as the frame left it

    StoryFrame() {
        HeadlessDriver::Run(kFrame - 1);
        recording.Start();
        HeadlessDriver::Step();
        recording.Stop();
        const auto& screen = Graphics::screen();
        picture.assign(screen->data(), screen->data() + static_cast<size_t>(screen->width()) * screen->height() * 4);
    }

    static StoryFrame& Get() {
        static StoryFrame frame;
        return frame;
    }
};

void BM_StoryFrame(benchmark::State& state) {
    StoryFrame& story = StoryFrame::Get();
    DrawList::SetThreadCount(static_cast<int>(state.range(0)));
    story.recording.Replay();
    if (std::memcmp(Graphics::screen()->data(), story.picture.data(), story.picture.size()) != 0) {
        state.SkipWithError("the frame drawn again is not the frame the story drew");
        DrawList::SetThreadCount(0);
        return;
    }
    for (auto _ : state) {
        story.recording.Replay();
        benchmark::DoNotOptimize(Graphics::screen()->data());
    }
    state.counters["threads"] = DrawList::ThreadCount();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    DrawList::SetThreadCount(0);
}
BENCHMARK(BM_StoryFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame into a screen drawn at 540 x 960 (the size of a window showing it) and at its own
// 1080 x 1920, on all threads: the cameras, layout and draws are the same, scaled before rasterizing.
void BM_StoryFrameAtSize(benchmark::State& state) {
    StoryFrame& story = StoryFrame::Get();
    const int width = static_cast<int>(state.range(0)), height = width * Screen::height() / Screen::width();
    Screen::SetRenderSize(width, height);
    for (auto _ : state) {
        story.recording.Replay();
        benchmark::DoNotOptimize(Graphics::screen()->data());
    }
    state.counters["threads"] = DrawList::ThreadCount();
    state.counters["width"] = Graphics::screen()->width();
    Screen::SetRenderSize(0, 0);
}
BENCHMARK(BM_StoryFrameAtSize)->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The peer: the recorded frame through llvmpipe ---------------------------------------------------------

const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 position;  // target pixels
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(location = 3) in vec4 extra;
out highp vec2 vUv;
out highp vec4 vColor;
out highp vec4 vExtra;
uniform vec2 size;
void main() {
    vUv = uv;
    vColor = color;
    vExtra = extra;
    gl_Position = vec4(position / size * 2.0 - 1.0, 0.0, 1.0);
    gl_PointSize = 1.0;
}
)";

// Each of our pixel programs, as GLSL. A family is compiled once per variant (its #defines).
const char* kFragmentHead = R"(
precision highp float;
in highp vec2 vUv;
in highp vec4 vColor;
in highp vec4 vExtra;
uniform sampler2D mainTex;
uniform vec4 st;          // the main texture's scale and offset
uniform vec4 tint;        // "_Color"
uniform float saturation; // "_Saturation", 1 when the keyword is off
vec3 Saturated(vec3 c) {
    float luma = dot(c, vec3(0.299, 0.587, 0.114));
    return luma + (c - luma) * saturation;
}
vec4 Main(vec2 uv) { return texture(mainTex, uv * st.xy + st.zw); }
)";

// Textured sprites: texel × vertex colour × tint, saturated, premultiplied in the premultiplied variant.
const char* kSprite = R"(
out vec4 color;
void main() {
    vec4 c = Main(vUv) * vColor * tint;
    c.rgb = Saturated(c.rgb);
#ifdef PREMULTIPLY
    c.rgb *= c.a;
#endif
    color = c;
}
)";

// Images (and the scroll and video shaders, which sample them their own way): colour the texel
// saturated times the tint, alpha texel × vertex alpha × tint alpha; blended by the draw's blend, or, in
// the compose variant, composed with what lies behind in the image's blend mode.
const char* kImage = R"(
#ifdef COMPOSE
#extension GL_EXT_shader_framebuffer_fetch : require
inout highp vec4 color;
uniform int mode;
#else
out vec4 color;
#endif
uniform vec4 perspective, scale, offset;  // the scroll
uniform vec4 alphaOffset;                 // the video's mask
uniform float videoSaturation;
vec4 Texel() {
#if KIND == 1
    vec4 p = perspective;
    float h = max(p.x + (p.z - p.x) * vUv.y, 0.001), g = max(p.y + (p.w - p.y) * vUv.x, 0.001);
    vec2 t = vec2((0.5 + (vUv.x - 0.5) / h) * scale.x + offset.x, (0.5 + (vUv.y - 0.5) / g) * scale.y + offset.y);
    return Main(t);
#elif KIND == 2
    vec2 c = vec2(vUv.x * alphaOffset.x, 1.0 - (1.0 - vUv.y) * alphaOffset.y);
    vec4 t = Main(c);
    t.a = Main(c + vec2(alphaOffset.z, -alphaOffset.w)).r;
    float luma = dot(t.rgb, vec3(0.299, 0.587, 0.114));
    t.rgb = clamp(luma + (t.rgb - luma) * videoSaturation, 0.0, 1.0);
    return t;
#else
    return Main(vUv);
#endif
}
#ifdef COMPOSE
float Screen(float b, float s) { return b + s - b * s; }
float HardLight(float b, float s) { return s <= 0.5 ? b * 2.0 * s : Screen(b, 2.0 * s - 1.0); }
float Blend(float b, float s) {
    if (mode == 1) return min(b, s);
    if (mode == 2) return b * s;
    if (mode == 3) return b >= 1.0 ? 1.0 : (s <= 0.0 ? 0.0 : 1.0 - min(1.0, (1.0 - b) / s));
    if (mode == 4) return b + s - 1.0;
    if (mode == 5) return max(b, s);
    if (mode == 6) return Screen(b, s);
    if (mode == 7) return s >= 1.0 ? 1.0 : min(1.0, b / (1.0 - s));
    if (mode == 8) return b + s;
    if (mode == 9) return HardLight(s, b);
    if (mode == 10) {
        if (s <= 0.5) return b - (1.0 - 2.0 * s) * b * (1.0 - b);
        float d = b <= 0.25 ? ((16.0 * b - 12.0) * b + 4.0) * b : sqrt(b);
        return b + (2.0 * s - 1.0) * (d - b);
    }
    if (mode == 11) return HardLight(b, s);
    if (mode == 12) {
        if (s >= 1.0) return 1.0;
        if (2.0 * s <= 1.0) return s <= 0.0 ? (b >= 1.0 ? 1.0 : -1e30) : 1.0 - (1.0 - b) / (2.0 * s);
        return b / (2.0 * (1.0 - s));
    }
    if (mode == 13) return b + 2.0 * s - 1.0;
    return s;
}
#endif
void main() {
    vec4 t = Texel();
    vec4 c = vec4(Saturated(t.rgb) * tint.rgb, t.a * vColor.a * tint.a);
#ifdef COMPOSE
    vec3 s = clamp(c.rgb, 0.0, 1.0);
    float sa = clamp(c.a, 0.0, 1.0);
    if (sa <= 0.0) return;
    vec4 d = color;
    float da = d.a;
    vec3 dc = da > 0.0 ? d.rgb / da : vec3(0.0);
    vec3 co = s * sa * (1.0 - da) + d.rgb * (1.0 - sa);
    if (sa * da > 0.0) co += sa * da * vec3(Blend(dc.r, s.r), Blend(dc.g, s.g), Blend(dc.b, s.b));
    float ao = sa + da - sa * da;
    color = vec4(clamp(co, 0.0, ao), ao);
#else
    color = c;
#endif
}
)";

// The object transitions' pictures (premultiplied) times their progress.
const char* kFade = R"(
out vec4 color;
uniform float k;
void main() { color = Main(vUv) * k; }
)";

// Particles: texel × vertex colour × tint, saturated, premultiplied, alpha times the blend flag.
const char* kParticles = R"(
out vec4 color;
void main() {
    vec4 c = Main(vUv) * vColor * tint;
    c.rgb = Saturated(c.rgb);
    float a = clamp(c.a, 0.0, 1.0);
    color = vec4(c.rgb * a, a * vExtra.x);
}
)";

// DragonBones slots: texel × vertex colour × tint, saturated, premultiplied, alpha kept but for additive
// slots.
const char* kDragonBones = R"(
out vec4 color;
uniform float alphaKept;
void main() {
    vec4 c = Main(vUv) * vColor * tint;
    c.rgb = Saturated(c.rgb);
    color = vec4(c.rgb * c.a, c.a * alphaKept);
}
)";

// Spine attachments: the page premultiplied (when it is straight), times vertex colour and the
// premultiplied tint, saturated.
const char* kSpine = R"(
out vec4 color;
uniform bool straight;
void main() {
    vec4 t = Main(vUv);
    if (straight) t.rgb *= t.a;
    vec4 c = t * vColor * tint;
    c.rgb = Saturated(c.rgb);
    color = c;
}
)";

GLenum ToGL(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::DstColor: return GL_DST_COLOR;
        case BlendFactor::SrcColor: return GL_SRC_COLOR;
        case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::DstAlpha: return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::SrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
        case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    }
    return GL_ONE;
}

GLenum ToGL(BlendOp op) {
    switch (op) {
        case BlendOp::Add: return GL_FUNC_ADD;
        case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
        case BlendOp::ReverseSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOp::Min: return GL_MIN;
        case BlendOp::Max: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

GLenum ToGL(TextureWrapMode w) {
    switch (w) {
        case TextureWrapMode::Repeat: return GL_REPEAT;
        case TextureWrapMode::Mirror: return GL_MIRRORED_REPEAT;
        default: return GL_CLAMP_TO_EDGE;
    }
}

int Id(const char* name) { return Shader::PropertyToID(name); }

// The recording's passes and draws, uploaded once into llvmpipe: every render target as a texture with a
// frame buffer, every texture sampled, every program, and every draw's vertices in one buffer; Render draws
// them in order and reads the screen back.
class MesaStoryFrame {
    benchpeer::Llvmpipe mesa_;  // first: the context is current before anything is uploaded

public:
    MesaStoryFrame(const FrameRecording& recording, int threads) : mesa_(threads), error(mesa_.error) {
        if (error.empty() && !mesa_.HasExtension("GL_EXT_shader_framebuffer_fetch"))
            error = "llvmpipe has no GL_EXT_shader_framebuffer_fetch, which the blend modes read the target with";
        if (error.empty()) Upload(recording);
    }

    void Render() {
        glBindVertexArray(vao_);
        glEnable(GL_SCISSOR_TEST);
        int bound = -1;
        GLuint program = 0;
        for (const Op& op : ops_) {
            if (op.target != bound) {
                const Target& t = targets_[static_cast<size_t>(op.target)];
                glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
                glViewport(0, 0, t.width, t.height);
                bound = op.target;
            }
            glScissor(op.clip.x, op.clip.y, op.clip.width, op.clip.height);
            if (op.clear) {
                glDisable(GL_BLEND);
                glClearColor(op.clearColor.r / 255.0f, op.clearColor.g / 255.0f, op.clearColor.b / 255.0f,
                             op.clearColor.a / 255.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                continue;
            }
            const Program& p = programs_[static_cast<size_t>(op.program)];
            if (p.name != program) glUseProgram(program = p.name);
            const Target& t = targets_[static_cast<size_t>(op.target)];
            glUniform2f(p.size, static_cast<float>(t.width), static_cast<float>(t.height));
            glUniform4f(p.st, op.st.x, op.st.y, op.st.z, op.st.w);
            glUniform4f(p.tint, op.tint.r, op.tint.g, op.tint.b, op.tint.a);
            glUniform1f(p.saturation, op.saturation);
            for (const auto& [at, value] : op.floats) glUniform1f(at, value);
            for (const auto& [at, value] : op.vectors) glUniform4f(at, value.x, value.y, value.z, value.w);
            for (const auto& [at, value] : op.ints) glUniform1i(at, value);
            glBindTexture(GL_TEXTURE_2D, op.texture);
            glBindSampler(0, op.sampler);
            if (op.blend) {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(ToGL(op.blendState.src), ToGL(op.blendState.dst), ToGL(op.blendState.srcAlpha),
                                    ToGL(op.blendState.dstAlpha));
                glBlendEquationSeparate(ToGL(op.blendState.op), ToGL(op.blendState.opAlpha));
            } else {
                glDisable(GL_BLEND);
            }
            glDrawArrays(op.points ? GL_POINTS : GL_TRIANGLES, op.first, op.count);
        }
        const Target& screen = targets_[static_cast<size_t>(screen_)];
        glBindFramebuffer(GL_FRAMEBUFFER, screen.fbo);
        glReadPixels(0, 0, screen.width, screen.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }

    std::string error;
    int threadsStarted() const { return mesa_.threadsStarted; }
    std::vector<uint8_t> pixels;

private:
    struct Target {
        GLuint texture = 0, fbo = 0;
        int width = 0, height = 0;
    };
    struct Program {
        GLuint name = 0;
        GLint size = -1, st = -1, tint = -1, saturation = -1;
    };
    struct Op {
        int target = 0;
        RectInt clip;
        bool clear = false;
        Color32 clearColor{};
        int program = 0;
        Vector4 st{1, 1, 0, 0};
        Color tint = Color::White();
        float saturation = 1;
        std::vector<std::pair<GLint, float>> floats;
        std::vector<std::pair<GLint, Vector4>> vectors;
        std::vector<std::pair<GLint, int>> ints;
        GLuint texture = 0, sampler = 0;
        bool blend = true;
        ResolvedBlend blendState;
        bool points = false;
        bool skip = false;
        GLint first = 0, count = 0;
    };

    int TargetOf(const std::shared_ptr<RenderTexture>& texture) {
        auto found = targetIndex_.find(texture.get());
        if (found != targetIndex_.end()) return found->second;
        Target t;
        t.width = texture->width();
        t.height = texture->height();
        glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, t.width, t.height);
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) error = "incomplete frame buffer";
        targets_.push_back(t);
        return targetIndex_[texture.get()] = static_cast<int>(targets_.size()) - 1;
    }

    // A texture the frame samples: a target drawn in this frame is that target's texture; anything else is
    // uploaded as its pixels are now (a render texture drawn in an earlier frame included).
    GLuint TextureOf(const std::shared_ptr<Texture>& texture) {
        auto target = targetIndex_.find(texture.get());
        if (target != targetIndex_.end()) return targets_[static_cast<size_t>(target->second)].texture;
        auto found = textures_.find(texture.get());
        if (found != textures_.end()) return found->second;
        TextureView view;
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        if (texture->GetView(view) && view.levelCount > 0) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            for (int level = 0; level < view.levelCount; ++level)
                glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, view.levels[level].width, view.levels[level].height, 0,
                             GL_RGBA, GL_UNSIGNED_BYTE, view.levels[level].rgba);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, view.levelCount - 1);
        } else {
            const uint8_t white[4] = {255, 255, 255, 255};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        }
        return textures_[texture.get()] = name;
    }

    // A sampler object for a texture's filter and wrap modes (or the ones given in place of its wrap).
    GLuint SamplerOf(const std::shared_ptr<Texture>& texture, std::optional<TextureWrapMode> wrap = std::nullopt) {
        TextureView view;
        bool mips = false;
        if (texture->GetView(view)) mips = view.levelCount > 1;
        GLenum s = ToGL(wrap.value_or(view.wrapU)), t = ToGL(wrap.value_or(view.wrapV));
        bool point = view.filter == FilterMode::Point;
        GLenum mag = point ? GL_NEAREST : GL_LINEAR;
        GLenum min = point ? GL_NEAREST : (mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
        uint64_t key = (static_cast<uint64_t>(s) << 48) | (static_cast<uint64_t>(t) << 32) | (static_cast<uint64_t>(mag) << 16) | min;
        auto found = samplers_.find(key);
        if (found != samplers_.end()) return found->second;
        GLuint name = 0;
        glGenSamplers(1, &name);
        glSamplerParameteri(name, GL_TEXTURE_WRAP_S, static_cast<GLint>(s));
        glSamplerParameteri(name, GL_TEXTURE_WRAP_T, static_cast<GLint>(t));
        glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(mag));
        glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
        return samplers_[key] = name;
    }

    int ProgramOf(const char* family, const std::string& defines) {
        std::string key = std::string(family) + "\n" + defines;
        auto found = programIndex_.find(key);
        if (found != programIndex_.end()) return found->second;
        std::string text = "#version 300 es\n" + defines + kFragmentHead + family;
        // An #extension line must come before anything else but the version and the defines.
        size_t ext = text.find("#extension");
        if (ext != std::string::npos) {
            size_t end = text.find('\n', ext);
            std::string line = text.substr(ext, end - ext + 1);
            text.erase(ext, end - ext + 1);
            text.insert(text.find('\n') + 1, line);
        }
        Program p;
        p.name = benchpeer::LinkProgram(kVertexShader, text.c_str(), error);
        if (!p.name) return 0;
        glUseProgram(p.name);
        glUniform1i(glGetUniformLocation(p.name, "mainTex"), 0);
        p.size = glGetUniformLocation(p.name, "size");
        p.st = glGetUniformLocation(p.name, "st");
        p.tint = glGetUniformLocation(p.name, "tint");
        p.saturation = glGetUniformLocation(p.name, "saturation");
        programs_.push_back(p);
        return programIndex_[key] = static_cast<int>(programs_.size()) - 1;
    }

    GLint Uniform(int program, const char* name) { return glGetUniformLocation(programs_[static_cast<size_t>(program)].name, name); }

    // The GLSL program and its values for one of our draws; false (with `error`) for a shader without one.
    bool Describe(const FrameRecording::Primitive& p, Op& op) {
        const std::string& name = p.shader->name();
        ShaderInputs in(*p.shader, p.material.get(), p.properties.get(), p.objectToWorld);
        const int mainTex = Id("_MainTex");
        std::shared_ptr<Texture> texture = in.GetTexture(mainTex);
        op.texture = TextureOf(texture);
        op.sampler = SamplerOf(texture);
        op.st = in.MakeSampler(mainTex).scaleOffset();
        op.tint = in.GetColor(Id("_Color"));
        op.blendState = p.blend;
        if (in.IsKeywordEnabled("SATURATION")) op.saturation = in.GetFloat(Id("_Saturation"));
        if (name == Shader::kSpritesDefault || name == Shader::kUnlitTexture || name == Shader::kUnlitTransparent ||
            name == Shader::kBlitCopy || name == Shader::kPremultiplied) {
            op.program = ProgramOf(kSprite, name == Shader::kPremultiplied ? "#define PREMULTIPLY\n" : "");
            return true;
        }
        if (name == player::SceneShaders::kImage || name == player::SceneShaders::kImageScroll ||
            name == player::VideoShader::kName) {
            player::ImageBlend mode = player::ImageBlend::FromKeywords(in);
            if (mode.pass == player::ImageBlend::Pass::Nothing) {
                op.skip = true;  // the second pass of a two-pass mode: the first composed it all
                return true;
            }
            int kind = 0;
            if (name == player::SceneShaders::kImageScroll) kind = 1;
            if (name == player::VideoShader::kName && in.IsKeywordEnabled("SEPARATE_ALPHA")) kind = 2;
            bool compose = mode.pass == player::ImageBlend::Pass::Compose;
            op.program = ProgramOf(kImage, "#define KIND " + std::to_string(kind) + "\n" + (compose ? "#define COMPOSE\n" : ""));
            if (compose) {
                op.blend = false;
                op.ints.push_back({Uniform(op.program, "mode"), static_cast<int>(mode.mode)});
            }
            if (kind == 1) {
                op.sampler = SamplerOf(texture, TextureWrapMode::Repeat);  // the picture repeats
                op.vectors.push_back({Uniform(op.program, "perspective"), in.GetVector(Id("_Perspective"))});
                op.vectors.push_back({Uniform(op.program, "scale"), in.GetVector(Id("_Scale"))});
                op.vectors.push_back({Uniform(op.program, "offset"), in.GetVector(Id("_Offset"))});
            }
            if (name == player::VideoShader::kName) {
                // The video's own saturation applies to its texels; the image's keyword does not.
                op.floats.push_back({Uniform(op.program, "videoSaturation"), in.GetFloat(Id("_Saturation"))});
                op.saturation = 1;
                op.vectors.push_back({Uniform(op.program, "alphaOffset"), in.GetVector(Id("_AlphaOffset"))});
            }
            return true;
        }
        if (name == player::ObjectTransitionShaders::kFade) {
            op.program = ProgramOf(kFade, "");
            op.floats.push_back({Uniform(op.program, "k"), std::clamp(in.GetFloat(Id("_k")), 0.0f, 1.0f)});
            return true;
        }
        if (name == player::ParticleShaders::kUniform || name == player::ParticleShaders::kMesh) {
            op.program = ProgramOf(kParticles, "");
            return true;
        }
        if (name == dragonbones::kDragonBonesShaderName) {
            op.program = ProgramOf(kDragonBones, "");
            op.floats.push_back({Uniform(op.program, "alphaKept"), 1.0f - in.GetFloat(Id("_AddBlend"))});
            return true;
        }
        if (name == spine::kSpineShaderName) {
            op.program = ProgramOf(kSpine, "");
            Color t = op.tint;
            op.tint = {t.r * t.a, t.g * t.a, t.b * t.a, t.a};
            op.ints.push_back({Uniform(op.program, "straight"), in.GetFloat(Id(spine::Atlas::kStraightAlphaProperty)) > 0.5f});
            return true;
        }
        error = "no peer program for the shader " + name;
        return false;
    }

    void Upload(const FrameRecording& recording) {
        // Every target first, so a texture drawn in the frame is known as a target wherever it is sampled.
        for (const auto& pass : recording.passes()) {
            int t = TargetOf(pass.target);
            if (pass.toScreen) screen_ = t;
        }
        if (screen_ < 0) {
            error = "the recording drew nothing into the screen";
            return;
        }
        std::vector<float> vertices;
        for (const auto& pass : recording.passes()) {
            int target = TargetOf(pass.target);
            if (pass.kind == FrameRecording::Pass::Kind::Fill) {
                Op op;
                op.target = target;
                op.clip = {0, 0, pass.target->width(), pass.target->height()};
                op.clear = true;
                op.clearColor = ToColor32(pass.fillColor);
                ops_.push_back(op);
                continue;
            }
            for (const auto& p : pass.primitives) {
                Op op;
                op.target = target;
                op.clip = p.clip;
                if (p.kind == FrameRecording::Primitive::Kind::Clear) {
                    op.clear = true;
                    op.clearColor = p.clearColor;
                    ops_.push_back(op);
                    continue;
                }
                if (!Describe(p, op)) return;
                if (op.skip) continue;
                op.points = p.kind == FrameRecording::Primitive::Kind::Points;
                op.first = static_cast<GLint>(vertices.size() / 12);
                for (uint32_t i : p.indices) {
                    if (i >= p.vertices.size()) continue;
                    const ScreenVertex& v = p.vertices[i];
                    const Varyings& w = v.varyings;
                    vertices.insert(vertices.end(), {v.x, v.y, w.u, w.v, w.color.r, w.color.g, w.color.b, w.color.a,
                                                     w.extra.x, w.extra.y, w.extra.z, w.extra.w});
                }
                op.count = static_cast<GLint>(vertices.size() / 12) - op.first;
                ops_.push_back(op);
            }
        }
        if (!error.empty()) return;
        GLuint vbo;
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STATIC_DRAW);
        const GLsizei stride = 12 * sizeof(float);
        const int sizes[4] = {2, 2, 4, 4}, offsets[4] = {0, 2, 4, 8};
        for (GLuint a = 0; a < 4; ++a) {
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(static_cast<uintptr_t>(offsets[a]) * sizeof(float)));
            glEnableVertexAttribArray(a);
        }
        const Target& screen = targets_[static_cast<size_t>(screen_)];
        pixels.assign(static_cast<size_t>(screen.width) * screen.height * 4, 0);
        if (glGetError() != GL_NO_ERROR) error = "OpenGL ES error while uploading the frame";
    }

    std::map<const Texture*, int> targetIndex_;
    std::vector<Target> targets_;
    int screen_ = -1;
    std::map<const Texture*, GLuint> textures_;
    std::map<uint64_t, GLuint> samplers_;
    std::map<std::string, int> programIndex_;
    std::vector<Program> programs_;
    std::vector<Op> ops_;
    GLuint vao_ = 0;
};

void BM_LlvmpipeStoryFrame(benchmark::State& state) {
    StoryFrame& story = StoryFrame::Get();
    MesaStoryFrame mesa(story.recording, static_cast<int>(state.range(0)));
    if (!mesa.error.empty()) {
        state.SkipWithError(mesa.error.c_str());
        return;
    }
    mesa.Render();
    const auto& screen = Graphics::screen();
    std::string differ = benchpeer::CompareFrames(story.picture.data(), mesa.pixels.data(), screen->width(), screen->height());
    // STORY_FRAME_PICTURES=DIR writes both pictures there, to look at.
    if (const char* folder = std::getenv("STORY_FRAME_PICTURES")) {
        PngWriter::Write(std::string(folder) + "/ours.png", story.picture.data(), story.picture.size(), screen->width(),
                         screen->height(), true);
        PngWriter::Write(std::string(folder) + "/llvmpipe.png", mesa.pixels.data(), mesa.pixels.size(), screen->width(),
                         screen->height(), true);
    }
    if (!differ.empty()) {
        state.SkipWithError(differ.c_str());
        return;
    }
    for (auto _ : state) {
        mesa.Render();
        benchmark::DoNotOptimize(mesa.pixels.data());
    }
    state.counters["threads"] = mesa.threadsStarted();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Argument 1: LP_NUM_THREADS=1; 0: llvmpipe's default (a thread per core).
BENCHMARK(BM_LlvmpipeStoryFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
