// The renderer's peer in the benchmarks: Mesa's software rasterizer (llvmpipe) through EGL's surfaceless
// platform and OpenGL ES 3, at a given number of rasterizer threads, and the check that two pictures show
// the same frame.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace benchpeer {

// An EGL display on the surfaceless platform, forced onto llvmpipe with the given rasterizer threads (0:
// its default, a thread per core), with an OpenGL ES 3 context made current. `error` says why not.
class Llvmpipe {
public:
    explicit Llvmpipe(int threads) {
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
    }

    ~Llvmpipe() {
        if (display_ == EGL_NO_DISPLAY) return;
        if (context_ != EGL_NO_CONTEXT) {
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display_, context_);
        }
        eglTerminate(display_);
    }

    Llvmpipe(const Llvmpipe&) = delete;
    Llvmpipe& operator=(const Llvmpipe&) = delete;

    bool HasExtension(const char* name) const {
        GLint n = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &n);
        for (GLint i = 0; i < n; ++i)
            if (std::string(reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)))) == name)
                return true;
        return false;
    }

    std::string error;
    std::string renderer;
    int threadsStarted = 0;  // threads the display added to the process

private:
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

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
};

// A linked program of two shader texts, or 0 with `error` set.
inline GLuint LinkProgram(const char* vertex, const char* fragment, std::string& error) {
    auto compile = [&](GLenum kind, const char* text) -> GLuint {
        GLuint sh = glCreateShader(kind);
        glShaderSource(sh, 1, &text, nullptr);
        glCompileShader(sh);
        GLint ok = 0;
        glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            glGetShaderInfoLog(sh, sizeof log, nullptr, log);
            error = std::string("shader: ") + log;
            return 0;
        }
        return sh;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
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

// Whether two RGBA8 pictures of width × height show the same frame. Both filter with 8-bit weights and
// round each step their own way: nearly every pixel lies within two levels (the bilinear tests'
// tolerance); where a sub-texel difference meets one of a picture's hard steps a few in a thousand differ
// more, and along triangle edges, where the two fill rules and vertex snaps part, a handful by more than
// eight. Empty when they match, else what differs.
inline std::string CompareFrames(const uint8_t* ours, const uint8_t* peer, int width, int height) {
    size_t beyondTwo = 0, beyondEight = 0, n = static_cast<size_t>(width) * height;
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

}  // namespace benchpeer
