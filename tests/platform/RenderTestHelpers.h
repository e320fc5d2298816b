#pragma once

// Helpers shared by the drawing tests: deterministic test pictures, an independent reference of the
// blend equations, and a PAM dump of targets (readable by ImageMagick) for peers and for looking at.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Texture.h"

namespace rendertest {

using namespace platform;

struct Px {
    int r, g, b, a;
};

inline Px At(const RenderTexture& rt, int x, int y) {
    Color32 c = rt.GetPixel(x, y);
    return {c.r, c.g, c.b, c.a};
}

inline int MaxDiff(Px p, Px q) {
    return std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
}

// A texture whose texel (x, y) is f(x, y), uploaded.
template <typename F>
std::shared_ptr<Texture2D> MakeTexture(int w, int h, F f) {
    auto t = Texture2D::Create(w, h);
    std::vector<Color32> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = f(x, y);
    t->SetPixels32(pixels);
    t->Apply();
    return t;
}

// A quad mesh covering (x, y) to (x + w, y + h) at depth 0 with full texture coordinates.
inline std::shared_ptr<Mesh> Quad(float x, float y, float w, float h) {
    auto m = Mesh::Create();
    const Vector3 v[4] = {{x, y, 0}, {x + w, y, 0}, {x, y + h, 0}, {x + w, y + h, 0}};
    const Vector2 uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const uint16_t tris[6] = {0, 2, 1, 2, 3, 1};
    m->SetVertices(v);
    m->SetUVs(uv);
    m->SetTriangles(tris);
    return m;
}

// A view whose world units are the target's pixels: world (0, 0) is the lower-left corner.
inline ViewSettings PixelView(int width, int height, Color background = {0, 0, 0, 0}) {
    ViewSettings s;
    s.cameraToWorld = TranslationMatrix({width / 2.0f, height / 2.0f, -10.0f});
    s.orthographicSize = height / 2.0f;
    s.backgroundColor = background;
    return s;
}

// The blend equations written out on their own, for expectations that do not come from the renderer.
inline double RefFactor(int code, double s, double sa, double d, double da, bool alpha) {
    switch (code) {
        case 0: return 0;
        case 1: return 1;
        case 2: return d;
        case 3: return s;
        case 4: return 1 - d;
        case 5: return sa;
        case 6: return 1 - s;
        case 7: return da;
        case 8: return 1 - da;
        case 9: return alpha ? 1 : std::min(sa, 1 - da);
        case 10: return 1 - sa;
    }
    return 1;
}

inline double RefOp(int op, double s, double sf, double d, double df) {
    switch (op) {
        case 0: return s * sf + d * df;
        case 1: return s * sf - d * df;
        case 2: return d * df - s * sf;
        case 3: return std::min(s, d);
        case 4: return std::max(s, d);
    }
    return s;
}

inline int RefByte(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return static_cast<int>(std::floor(v * 255.0 + 0.5));
}

// Source colour (0..1, straight from the shader) over destination bytes; alpha with its own factors.
inline Px RefBlend(const double src[4], Px dst, int sf, int df, int op, int saf, int daf, int aop) {
    double d[4] = {dst.r / 255.0, dst.g / 255.0, dst.b / 255.0, dst.a / 255.0};
    double s[4];
    for (int i = 0; i < 4; ++i) s[i] = std::clamp(src[i], 0.0, 1.0);
    int out[4];
    for (int i = 0; i < 3; ++i)
        out[i] = RefByte(RefOp(op, s[i], RefFactor(sf, s[i], s[3], d[i], d[3], false), d[i],
                               RefFactor(df, s[i], s[3], d[i], d[3], false)));
    out[3] = RefByte(RefOp(aop, s[3], RefFactor(saf, s[3], s[3], d[3], d[3], true), d[3],
                           RefFactor(daf, s[3], s[3], d[3], d[3], true)));
    return {out[0], out[1], out[2], out[3]};
}

// Writes a target as a PAM file (RGB_ALPHA, top row first).
inline void WritePam(const RenderTexture& rt, const std::filesystem::path& path) {
    std::ofstream f(path, std::ios::binary);
    f << "P7\nWIDTH " << rt.width() << "\nHEIGHT " << rt.height() << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = rt.height() - 1; y >= 0; --y)
        for (int x = 0; x < rt.width(); ++x) {
            Color32 c = rt.GetPixel(x, y);
            const char b[4] = {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b), static_cast<char>(c.a)};
            f.write(b, 4);
        }
}

// Reads a PAM file written by ImageMagick (RGB_ALPHA or RGB), bottom row first.
inline bool ReadPam(const std::filesystem::path& path, int& w, int& h, std::vector<Px>& out) {
    std::ifstream f(path, std::ios::binary);
    std::string token;
    int depth = 0, maxval = 0;
    if (!(f >> token) || token != "P7") return false;
    while (f >> token && token != "ENDHDR") {
        if (token == "WIDTH") f >> w;
        else if (token == "HEIGHT") f >> h;
        else if (token == "DEPTH") f >> depth;
        else if (token == "MAXVAL") f >> maxval;
        else if (token == "TUPLTYPE") f >> token;
    }
    f.get();
    if (maxval != 255 || (depth != 3 && depth != 4)) return false;
    out.assign(static_cast<size_t>(w) * h, {});
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            unsigned char b[4] = {0, 0, 0, 255};
            f.read(reinterpret_cast<char*>(b), depth);
            out[static_cast<size_t>(y) * w + x] = {b[0], b[1], b[2], b[3]};
        }
    return static_cast<bool>(f);
}

}  // namespace rendertest
