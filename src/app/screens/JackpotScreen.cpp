/*
 * Builds the slot machine's whole screen in code. Its pictures are painted texel by texel from
 * distance functions, its particle effects come from JSON text and a painted sheet, and its sounds
 * are read from a folder. The build makes a camera and a canvas, hangs the machine's parts under
 * one inactive object, and hands each part to the Jackpot component through its fields. Switching
 * that object on comes after all the wiring, because the component wakes then and needs its fields
 * set. The particle effect is shared through a weak pointer, and the last machine built can be
 * fetched later.
 */
#include "app/screens/JackpotScreen.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "app/screens/ParticleJson.h"
#include "app/screens/TouchEffect.h"
#include "app/screens/UiKit.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/services/ByteStream.h"
#include "platform/services/Files.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Selectable.h"
#include "scene/nodes/ParticleEffectRunner.h"

namespace player::app {

using platform::Color;
using platform::Vector2;
using namespace platform::ui;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// ---- Painting -----------------------------------------------------------------------------------------------
// Pictures are painted shape by shape, each a signed distance in texels (negative inside) and a colour,
// laid over what is there with a one-texel soft edge; straight alpha, y up from the lower-left corner.

using Distance = std::function<float(float x, float y)>;

// A canvas of straight-alpha colours that starts fully transparent. Each Fill lies over the
// earlier ones, so callers paint from back to front: ink outline, body, then highlights. Texture
// and Sprite copy the pixels out and leave the painter as it was.
class Painter {
public:
    Painter(int width, int height)
        : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), Color{0, 0, 0, 0}) {}

    // The shape in a colour that may vary over the picture.
    void Fill(const Distance& shape, const std::function<Color(float x, float y)>& color) {
        // Every texel is tested against the shape, so the cost follows the picture's size and not
        // the shape's.
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                // Sampled at the texel's centre, which keeps shapes symmetric about whole
                // coordinates such as 128 in a 256 picture.
                float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                // Turns distance into coverage: -0.5 or less is fully covered, 0 is half, and 0.5
                // or more is none.
                float cover = std::clamp(0.5f - shape(px, py), 0.0f, 1.0f);
                if (cover <= 0) continue;
                Over(pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)],
                     color(px, py), cover);
            }
    }
    void Fill(const Distance& shape, Color color) {
        Fill(shape, [color](float, float) { return color; });
    }

    std::shared_ptr<platform::Texture2D> Texture(const std::string& name) const {
        auto texture = platform::Texture2D::Create(width_, height_);
        std::vector<platform::Color32> bytes(pixels_.size());
        // Clamping comes before the cast, so a value outside 0 to 1 can't wrap round in a byte.
        // Halves round up: 0.5 gives 127.5 and becomes 128.
        auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        for (size_t i = 0; i < pixels_.size(); ++i)
            bytes[i] = {byte(pixels_[i].r), byte(pixels_[i].g), byte(pixels_[i].b), byte(pixels_[i].a)};
        texture->SetPixels32(bytes);
        // Clamped so that filtering at one edge doesn't pull in colour from the opposite edge.
        texture->SetWrapMode(platform::TextureWrapMode::Clamp);
        texture->Apply(false);
        texture->SetName(name);
        return texture;
    }
    std::shared_ptr<platform::Sprite> Sprite(const std::string& name) const {
        auto texture = Texture(name);
        // The sprite covers the whole picture with its pivot in the centre, so transparent margins
        // count towards its size.
        return platform::Sprite::Create(texture, {0, 0, static_cast<float>(width_), static_cast<float>(height_)},
                                        {0.5f, 0.5f}, 100.0f, 0, platform::SpriteMeshType::FullRect);
    }

private:
    // Lays colour c over d and divides by the joint alpha, as straight alpha needs. Half-covered
    // white over half-transparent black gives alpha 0.75 and a grey of 0.5 / 0.75, about 0.67.
    static void Over(Color& d, Color c, float cover) {
        float a = std::clamp(c.a * cover, 0.0f, 1.0f);
        float out = a + d.a * (1 - a);
        // Nothing over nothing has no colour, and going on would divide by zero.
        if (out <= 0) return;
        d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
        d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
        d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
        // Written last, because the three colour lines still need the old alpha.
        d.a = out;
    }

    int width_, height_;
    std::vector<Color> pixels_;
};

Distance Disc(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
// hx and hy are half sizes that include the corners, so r must not exceed either of them.
Distance RoundedBox(float cx, float cy, float hx, float hy, float r) {
    return [=](float x, float y) {
        float qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
        float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        // The root measures outside the inner box and the min term inside it; one of them is
        // always zero. With half size 10 and r 2, a point 10 to the right of the centre gives 2 +
        // 0 - 2 = 0, right on the edge.
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    };
}
// A stroke of half width `w` along the segment from a to b.
Distance Stroke(float ax, float ay, float bx, float by, float w) {
    return [=](float x, float y) {
        float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        // t is the nearest place on the segment, 0 at a and 1 at b; the clamp gives the stroke
        // round ends. The two ends must differ, or this divides by zero.
        float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(px - dx * t, py - dy * t) - w;
    };
}
// A convex polygon given counter-clockwise.
Distance Convex(std::vector<Vector2> points) {
    // The result is the largest signed distance to the edge lines. For an edge from (0, 0) to (10,
    // 0), the point (5, 3) gives -3, inside. Clockwise points would flip the sign, and two equal
    // neighbours would make len zero.
    return [points = std::move(points)](float x, float y) {
        float d = -1e9f;
        for (size_t i = 0; i < points.size(); ++i) {
            Vector2 a = points[i], b = points[(i + 1) % points.size()];
            float ex = b.x - a.x, ey = b.y - a.y, len = std::hypot(ex, ey);
            d = std::max(d, ((x - a.x) * ey - (y - a.y) * ex) / len);
        }
        return d;
    };
}
// A five-pointed star, point up: the edge runs from `outer` at the points to `inner` between them.
Distance Star(float cx, float cy, float outer, float inner) {
    return [=](float x, float y) {
        // x and y are swapped on purpose, so the angle is measured from the upward axis.
        float a = std::atan2(x - cx, y - cy);  // 0 straight up
        float sector = 2 * kPi / 5;
        // remainder folds the angle to within 36 degrees of the nearest point. At 54 degrees it
        // leaves -18, so t is 0.5, and with radii 118 and 50 the edge lies at 84.
        float t = std::fabs(std::remainder(a, sector)) / (sector / 2);  // 0 at a point, 1 between
        float edge = outer + (inner - outer) * t;
        // The gap along the radius is longer than the true distance to a slanted edge, so it is
        // scaled down. It stays an approximation: an Outline of 8 moves this edge out by 10 along
        // the radius.
        return (std::hypot(x - cx, y - cy) - edge) * 0.8f;
    };
}
// The smaller distance wins, so a point inside either shape is inside the union.
Distance Union(Distance a, Distance b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
// Grows the shape by `width`. Painted in ink before the shape itself, it leaves a border of that
// width.
Distance Outline(Distance shape, float width) {
    return [shape = std::move(shape), width](float x, float y) { return shape(x, y) - width; };
}

// y counts from the bottom of the picture, not of the shape. `height` is where the top colour is
// reached; above it the colour stays the same.
std::function<Color(float, float)> Vertical(Color bottom, Color top, float height) {
    return [=](float, float y) {
        float t = std::clamp(y / height, 0.0f, 1.0f);
        return bottom * (1 - t) + top * t;
    };
}

constexpr Color kGold{1.0f, 0.8f, 0.2f, 1};
constexpr Color kDarkGold{0.6f, 0.38f, 0.05f, 1};
constexpr Color kInk{0.18f, 0.08f, 0.1f, 1};

// ---- The symbols (256 × 256) ----------------------------------------------------------------------------------

std::shared_ptr<platform::Texture2D> PaintSeven() {
    Painter p(256, 256);
    // The bar and the leg are joined before outlining, so no ink line crosses the seven where they
    // meet.
    auto seven = Union(Stroke(60, 210, 196, 210, 22), Stroke(192, 206, 104, 40, 24));
    p.Fill(Outline(seven, 10), kInk);
    p.Fill(seven, Vertical({0.75f, 0.05f, 0.1f, 1}, {1.0f, 0.35f, 0.3f, 1}, 256));
    return p.Texture("seven");
}

std::shared_ptr<platform::Texture2D> PaintCherry() {
    Painter p(256, 256);
    // Stems go first, so the cherries cover their lower ends.
    p.Fill(Stroke(88, 100, 150, 214, 7), {0.2f, 0.5f, 0.15f, 1});
    p.Fill(Stroke(170, 92, 150, 214, 7), {0.2f, 0.5f, 0.15f, 1});
    p.Fill(Convex({{150, 214}, {196, 198}, {228, 226}, {182, 240}}), {0.3f, 0.7f, 0.2f, 1});
    // The second cherry is painted over the first: the centres are about 86 apart and the ink
    // discs have radius 54, so they overlap.
    for (auto [cx, cy] : {std::pair{86.0f, 78.0f}, std::pair{172.0f, 70.0f}}) {
        p.Fill(Disc(cx, cy, 54), kInk);
        p.Fill(Disc(cx, cy, 46), Vertical({0.55f, 0.0f, 0.08f, 1}, {0.95f, 0.1f, 0.2f, 1}, 140));
        p.Fill(Disc(cx - 16, cy + 18, 11), {1, 1, 1, 0.7f});
    }
    return p.Texture("cherry");
}

std::shared_ptr<platform::Texture2D> PaintBell() {
    Painter p(256, 256);
    auto body = Union(Disc(128, 160, 62), Convex({{54, 60}, {202, 60}, {186, 160}, {70, 160}}));
    // The clapper goes first. It reaches from 24 up to 72, and the bell's outline, starting at 52,
    // hides its upper part.
    p.Fill(Disc(128, 48, 24), kInk);
    p.Fill(Disc(128, 48, 17), kDarkGold);
    p.Fill(Outline(body, 8), kInk);
    p.Fill(body, Vertical(kDarkGold, {1.0f, 0.92f, 0.45f, 1}, 230));
    p.Fill(Stroke(46, 62, 210, 62, 10), kGold);
    p.Fill(Stroke(100, 170, 96, 110, 8), {1, 1, 0.85f, 0.7f});
    return p.Texture("bell");
}

std::shared_ptr<platform::Texture2D> PaintStar() {
    Painter p(256, 256);
    p.Fill(Outline(Star(128, 122, 118, 50), 8), kInk);
    p.Fill(Star(128, 122, 118, 50), Vertical({1.0f, 0.6f, 0.0f, 1}, {1.0f, 0.95f, 0.4f, 1}, 240));
    p.Fill(Disc(104, 146, 10), {1, 1, 1, 0.75f});
    return p.Texture("star");
}

std::shared_ptr<platform::Texture2D> PaintDiamond() {
    Painter p(256, 256);
    std::vector<Vector2> gem{{128, 20}, {236, 160}, {196, 210}, {60, 210}, {20, 160}};
    p.Fill(Outline(Convex(gem), 8), kInk);
    p.Fill(Convex(gem), Vertical({0.1f, 0.35f, 0.85f, 1}, {0.5f, 0.85f, 1.0f, 1}, 220));
    // The two facets are translucent, so the gradient beneath still shows: a darker right half
    // below the girdle at y 160 and a lighter crown above it.
    p.Fill(Convex({{128, 20}, {236, 160}, {128, 160}}), {0.05f, 0.25f, 0.7f, 0.45f});
    p.Fill(Convex({{60, 210}, {20, 160}, {236, 160}, {196, 210}}), {0.75f, 0.95f, 1.0f, 0.55f});
    return p.Texture("diamond");
}

// ---- The machine's other pictures -------------------------------------------------------------------------------

std::shared_ptr<platform::Sprite> PaintPanel(const std::string& name, int w, int h, float radius, Color bottom, Color top,
                                             Color border, float borderWidth) {
    Painter p(w, h);
    float hx = static_cast<float>(w) / 2, hy = static_cast<float>(h) / 2;
    // One texel is left free on each side, so the soft edge isn't cut off by the picture's border.
    p.Fill(RoundedBox(hx, hy, hx - 1, hy - 1, radius), border);
    // The inner radius shrinks by the border width, which keeps the border even round the corners.
    // The floor of 1 covers a border at least as wide as the radius.
    p.Fill(RoundedBox(hx, hy, hx - 1 - borderWidth, hy - 1 - borderWidth, std::max(1.0f, radius - borderWidth)),
           Vertical(bottom, top, static_cast<float>(h)));
    return p.Sprite(name);
}

// Rays from the centre, brightest near it; the glows turn them.
std::shared_ptr<platform::Sprite> PaintRays(const std::string& name, int rays) {
    Painter p(256, 256);
    // A constant distance of -1 covers the whole picture, so the colour function alone draws the
    // rays.
    p.Fill([](float, float) { return -1.0f; },
           [rays](float x, float y) {
               float dx = x - 128, dy = y - 128, r = std::hypot(dx, dy) / 128;
               float ray = 0.5f + 0.5f * std::cos(std::atan2(dy, dx) * static_cast<float>(rays));
               // Alpha reaches 0 at the circle that touches the picture's sides, so no square
               // corner shows while a glow turns. Cubing narrows the rays: halfway out, alpha is
               // 0.5 on a ray and 0.125 between rays.
               float a = std::clamp(1 - r, 0.0f, 1.0f) * (0.25f + 0.75f * ray * ray * ray);
               return Color{1, 0.95f, 0.7f, a};
           });
    return p.Sprite(name);
}

std::shared_ptr<platform::Sprite> PaintChest(bool open) {
    Painter p(256, 224);
    Color wood0{0.45f, 0.22f, 0.08f, 1}, wood1{0.7f, 0.38f, 0.14f, 1};
    if (open) {
        // The lid thrown back, the treasure shining inside.
        p.Fill(RoundedBox(128, 186, 112, 34, 14), kInk);
        p.Fill(RoundedBox(128, 186, 104, 27, 10), Vertical(wood0, wood1, 224));
        // The shine and the coins are painted before the chest's body, whose top is at 120, so
        // they seem to rise from inside it.
        p.Fill(Disc(128, 118, 84), {1.0f, 0.9f, 0.4f, 0.9f});
        for (float x : {70.0f, 104.0f, 138.0f, 172.0f, 94.0f, 152.0f})
            p.Fill(Disc(x + 6, x > 120 ? 128 : 118, 20), kGold);
    } else {
        // The closed lid reaches down to 94, and the body painted later covers its lower part,
        // leaving no gap.
        p.Fill(RoundedBox(128, 150, 114, 56, 40), kInk);
        p.Fill(RoundedBox(128, 150, 106, 48, 34), Vertical(wood0, wood1, 224));
    }
    p.Fill(RoundedBox(128, 62, 114, 58, 10), kInk);
    p.Fill(RoundedBox(128, 62, 106, 50, 6), Vertical(wood0, wood1, 120));
    // The bands run from 6 to 206 over body and lid when closed, but stop at 118 when open,
    // because the lid is then apart from the body.
    for (float x : {56.0f, 200.0f}) p.Fill(RoundedBox(x, open ? 62 : 106, 10, open ? 56 : 100, 3), kGold);
    p.Fill(RoundedBox(128, 104, 20, 24, 6), kGold);
    p.Fill(Disc(128, 100, 6), kInk);
    return p.Sprite(open ? "chest_opened" : "chest_closed");
}

// A round button with a speaker (with sound waves, or crossed out) or a cross.
enum class Icon { SoundOn, SoundOff, Close };
std::shared_ptr<platform::Sprite> PaintButton(Icon icon) {
    Painter p(128, 128);
    p.Fill(Disc(64, 64, 62), kInk);
    p.Fill(Disc(64, 64, 56), Vertical({0.55f, 0.1f, 0.5f, 1}, {0.85f, 0.35f, 0.8f, 1}, 128));
    Color white{1, 1, 1, 1};
    if (icon == Icon::Close) {
        p.Fill(Stroke(42, 42, 86, 86, 8), white);
        p.Fill(Stroke(42, 86, 86, 42, 8), white);
    } else {
        p.Fill(RoundedBox(40, 64, 10, 14, 3), white);
        p.Fill(Convex({{44, 64}, {72, 36}, {72, 92}}), white);
        if (icon == Icon::SoundOn) {
            for (float r : {24.0f, 38.0f})
                p.Fill(
                    [r](float x, float y) {
                        // A ring of radius r and half width 4 round (60, 64): 24 gives the inner
                        // sound wave and 38 the outer.
                        float d = std::fabs(std::hypot(x - 60, y - 64) - r) - 4;
                        // Keeps just the part of the ring in a wedge to the right of the speaker.
                        // Elsewhere the distance is at least 4, which Fill treats as uncovered.
                        return x < 74 || std::fabs(y - 64) > (x - 60) * 1.1f ? std::max(d, 4.0f) : d;
                    },
                    white);
        } else {
            p.Fill(Stroke(80, 48, 104, 80, 6), white);
            p.Fill(Stroke(80, 80, 104, 48, 6), white);
        }
    }
    return p.Sprite(icon == Icon::Close ? "button_close" : icon == Icon::SoundOn ? "button_sound_on" : "button_sound_off");
}

// A vertical gradient, stretched over the screen.
std::shared_ptr<platform::Sprite> PaintBackground() {
    // Eight texels across are enough, since the colour changes with height alone.
    Painter p(8, 256);
    p.Fill([](float, float) { return -1.0f; }, Vertical({0.12f, 0.02f, 0.22f, 1}, {0.42f, 0.1f, 0.45f, 1}, 256));
    return p.Sprite("jackpot_background");
}

// ---- Particles ------------------------------------------------------------------------------------------------

// The coins that rain from the chest and the stars that twinkle over the win, as the bundle lists them.
constexpr const char* kCoinsEmitter = R"({"id": 1, "name": "coins", "infinite": true, "rotation": 1.5708,
   "core": {"type": "circle", "params": {"radius": 40, "radial": true, "angle": 1.4}},
   "spawnFrequencyMin": 0.04, "spawnFrequencyMax": 0.08, "spawnCountMin": 1, "spawnCountMax": 3,
   "useGravity": true, "gravity": -0.45,
   "particleSettings": {
     "componentType": 0, "componentID": "coin", "componentParams": {"anchorX": 0.5, "anchorY": 0.5},
     "durationMin": 1.6, "durationMax": 2.2, "useMotion": true, "moveSpeedMin": 9, "moveSpeedMax": 16,
     "useRotation": true, "randomStartRotation": true, "randomRotationDirection": true,
     "rotationSpeedMin": 0.05, "rotationSpeedMax": 0.15,
     "useScale": true, "uniformScale": true, "scaleStartMin": 1.4, "scaleStartMax": 2.0,
     "scaleEndMin": 1.2, "scaleEndMax": 1.8}})";

// The names tie the pieces together: "stars" is the emitter name given to MakeEffect, and
// "sparkle" is a frame in ParticleAtlas. Renaming one means renaming the other.
constexpr const char* kStarsEmitter = R"({"id": 2, "name": "stars", "infinite": true,
   "core": {"type": "box", "params": {"width": 900, "height": 700}},
   "spawnFrequencyMin": 0.05, "spawnFrequencyMax": 0.12, "spawnCountMin": 1, "spawnCountMax": 2,
   "particleSettings": {
     "componentType": 0, "componentID": "sparkle", "componentParams": {"anchorX": 0.5, "anchorY": 0.5},
     "durationMin": 0.8, "durationMax": 1.4, "blendMode": 1,
     "useAlpha": true, "fadeIn": true, "fadeInDurationFac": 0.4, "fadeInEase": "easeOutQuad",
     "alphaStartMin": 1.0, "alphaStartMax": 1.0, "alphaEndMin": 0.0, "alphaEndMax": 0.0, "alphaEase": "easeInQuad",
     "useScale": true, "uniformScale": true, "scaleStartMin": 1.5, "scaleStartMax": 3.0,
     "scaleEndMin": 0.4, "scaleEndMax": 0.8, "scaleEase": "easeInSine",
     "useRotation": true, "randomStartRotation": true, "rotationSpeedMin": 0.02, "rotationSpeedMax": 0.05}})";

// The bundle: the coins and stars of a win and the sparks where a tap lands.
std::string ParticleBundle() {
    // The burst reuses the "sparkle" frame, and its id follows the 1 and 2 of the two emitters
    // above.
    SparkBurst touch{.id = 3, .name = "touch", .radius = 6, .countMin = 8, .countMax = 12, .frame = "sparkle",
                     .durationMin = 0.35f, .durationMax = 0.6f, .distanceMin = 50, .distanceMax = 110,
                     .alphaStartMin = 1.0f, .alphaStartMax = 1.0f, .scaleStartMin = 1.0f, .scaleStartMax = 1.4f,
                     .scaleEndMin = 0.3f, .scaleEndMax = 0.5f, .tintEnd = 16763955};
    return ParticleBundleJson("jackpot", 600, {kCoinsEmitter, kStarsEmitter, SparkBurstJson(touch)});
}

std::string ParticleAtlas() {
    // Two 24-texel frames start at x 0 and x 32, which leaves 8 empty texels between them.
    // PaintParticleSheet must paint to the same places.
    return ParticleAtlasJson({{"coin", 0, 0}, {"sparkle", 32, 0}}, 24, "jackpot_particles.png", 64, 32);
}

// The painter counts y from the bottom, so a frame in the top 24 of 32 rows has its centre at 32 -
// 12 = 20. The centres across are 12 and 32 + 12 = 44.
std::shared_ptr<platform::Texture2D> PaintParticleSheet() {
    Painter p(64, 32);
    // The sheet's rows run top down in the atlas; both frames sit in the top 24 rows.
    p.Fill(Disc(12, 20, 11), kDarkGold);
    p.Fill(Disc(12, 20, 8.5f), kGold);
    p.Fill(Stroke(10, 17, 10, 23, 1.5f), {1, 0.95f, 0.6f, 1});
    p.Fill(
        [](float x, float y) {
            // The sparkle is two thin diamonds crossed. One reaches 11 texels up and down but 2.75
            // sideways, the other the reverse, and the smaller value joins them.
            float dx = std::fabs(x - 44), dy = std::fabs(y - 20);
            return std::min(std::max(dx * 4 + dy, 0.0f) - 11, std::max(dy * 4 + dx, 0.0f) - 11);
        },
        {1, 1, 0.9f, 1});
    p.Fill(Disc(44, 20, 3), {1, 1, 1, 1});
    return p.Texture("jackpot_particles");
}

// ---- Pieces of the screen ------------------------------------------------------------------------------------

Image* MakePicture(RectTransform* rect, std::shared_ptr<platform::Sprite> sprite, bool raycastTarget = false) {
    // The white tint leaves the sprite's colours as painted. By default a picture takes no
    // presses, so decorations don't block the button beneath them.
    Image* image = MakeImage(rect, Color::White(), raycastTarget);
    image->SetSprite(std::move(sprite));
    return image;
}

// The position counts from the middle of the parent's top edge, so these buttons keep to the top
// on screens of other heights. `image` is written through and must not be null; the caller gets
// the picture there and the button as the result.
template <class T>
Button* MakeIconButton(const std::string& name, platform::Transform* parent, Vector2 position,
                       std::shared_ptr<platform::Sprite> sprite, T* target, void (T::*handler)(), Image** image) {
    RectTransform* rect = MakeRect(name, parent, {128, 128}, position, {0.5f, 1.0f});
    *image = MakePicture(rect, std::move(sprite), true);
    auto* button = rect->object()->AddComponent<Button>();
    button->SetTargetGraphic(*image);
    button->onClick().AddPersistentListener(target, handler);
    return button;
}

Text* MakeLabel(const std::string& name, platform::Transform* parent, Vector2 size, Vector2 position,
                const std::string& text, int fontSize, Color color) {
    return MakeText(MakeRect(name, parent, size, position), text, fontSize, color);
}

platform::ParticleSystem* MakeEffect(const std::string& name, platform::Transform* parent, Vector2 position,
                                     const std::string& emitter) {
    RectTransform* rect = MakeRect(name, parent, {10, 10}, position);
    // The jackpot camera draws this one layer, so an effect on another layer would not appear.
    rect->object()->SetLayer(kJackpotRenderLayer);
    auto* effect = rect->object()->AddComponent<platform::ParticleSystem>();
    // Coins and stars draw on the same shared bundle and differ by the emitter name.
    effect->SetRunnerFactory(ParticleRunnerFactory(JackpotParticles(), emitter));
    return effect;
}

std::shared_ptr<platform::AudioClip> LoadClip(const std::string& folder, const std::string& name, const std::string& ext,
                                              platform::AudioFormat format) {
    auto bytes = platform::Files::ReadAll(platform::Files::Join(folder, name + ext));
    // An unreadable file gives null, not an error, so callers must expect a missing clip.
    if (!bytes) return nullptr;
    auto stream = std::make_shared<platform::MemoryStream>(std::move(*bytes));
    return platform::AudioDecoder::Decode(stream, format, name, false, false, true);
}

// Holds the latest machine; building another one replaces it.
platform::Ref<Jackpot>& LastBuilt() {
    static platform::Ref<Jackpot> built;
    return built;
}

}  // namespace

// The reference is set after the machine has woken, so code that runs during the wake doesn't find
// the new machine here yet.
Jackpot* BuiltJackpot() { return LastBuilt().get(); }

// The order must match the pictures in _slotImages, since names and pictures are paired by
// position.
const std::vector<std::string>& JackpotSymbolNames() {
    static const std::vector<std::string> names{"seven", "cherry", "bell", "star", "diamond"};
    return names;
}

// The function keeps a weak pointer, so users share one effect while any of them holds it. Once
// the last lets go it is freed, and the next call parses and paints it again.
std::shared_ptr<const ParticleEffect> JackpotParticles() {
    static std::weak_ptr<const ParticleEffect> shared;
    if (auto effect = shared.lock()) return effect;
    auto effect = std::make_shared<const ParticleEffect>(BundleData::FromJsonText(ParticleBundle()),
                                                         AtlasData::FromJsonText(ParticleAtlas()), PaintParticleSheet());
    shared = effect;
    return effect;
}

Jackpot* BuildJackpotScreen(const std::string& soundFolder) {
    platform::Object* root = platform::Object::Create("JackpotScreen");

    // Over every other camera; hidden until the game starts.
    platform::Object* cameraObject = platform::Object::Create("JackpotCamera", root);
    cameraObject->transform().SetLocalPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<platform::Camera>();
    camera->SetDepth(20);
    // The mask has one bit per layer, hence the shift: this camera draws the jackpot's layer and
    // nothing else.
    camera->SetCullingMask(1 << kJackpotRenderLayer);
    // Clearing to solid black wipes what the lower cameras drew, so the story doesn't show behind
    // the machine.
    camera->SetClearFlags(platform::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(Color::Black());
    cameraObject->SetActive(false);

    platform::Object* canvasObject = platform::Object::Create("JackpotCanvas", root);
    canvasObject->SetLayer(kJackpotRenderLayer);
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    canvas->SetPlaneDistance(5);
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(kReferenceResolution);
    // Scales by width alone: the layout keeps its width in canvas units, and a taller screen just
    // adds height.
    scaler->SetMatchWidthOrHeight(0);
    AddTouchEffect(canvasObject);

    // The machine wakes once every field is set.
    RectTransform* machine = MakeStretched("Jackpot", &canvasObject->transform());
    // On an active object, AddComponent would wake the component at once, before any field below
    // is set.
    machine->object()->SetActive(false);
    auto* jackpot = machine->object()->AddComponent<Jackpot>();
    // The parent of all the parts below. Siblings draw in the order they are made, so the order of
    // this function is the order of layers, from the background up to the fade.
    platform::Transform* m = &machine->transform();

    jackpot->_canvas = &canvasObject->transform();
    jackpot->_camera = camera;
    jackpot->_bkg = MakePicture(MakeStretched("Background", m), PaintBackground(), true);

    MakeLabel("Title", m, {1000, 160}, {0, 810}, "JACKPOT", 130, kGold);
    RectTransform* pointsPlate = MakeRect("PointsPlate", m, {520, 110}, {0, 680});
    // Painted at about half its size on screen and stretched, so the border of 3 texels shows
    // about 6 units wide. The machine's body and the reel windows do the same.
    MakePicture(pointsPlate, PaintPanel("points_plate", 260, 56, 26, {0.1f, 0.02f, 0.12f, 1}, {0.25f, 0.06f, 0.28f, 1}, kGold, 3));
    jackpot->_pointsText = MakeLabel("PointsText", &pointsPlate->transform(), {500, 100}, {}, "0", 64, Color::White());

    // The machine's body takes the taps that move a spin on.
    RectTransform* body = MakeRect("Machine", m, {980, 800}, {0, 20});
    Image* bodyImage = MakePicture(body, PaintPanel("machine", 490, 400, 40, {0.55f, 0.05f, 0.1f, 1}, {0.85f, 0.2f, 0.2f, 1}, kGold, 8), true);
    auto* tap = body->object()->AddComponent<Button>();
    tap->SetTargetGraphic(bodyImage);
    tap->onClick().AddPersistentListener(jackpot, &Jackpot::OnInput);
    auto window = PaintPanel("reel_window", 130, 260, 18, {0.85f, 0.82f, 0.75f, 1}, {1, 1, 0.97f, 1}, kInk, 3);
    for (int i = 0; i < 3; ++i) {
        // The reels sit at -295, 0 and 295. Each is 260 wide, which leaves gaps of 35 and keeps
        // them inside the 980-wide body.
        RectTransform* reel = MakeRect("Reel" + std::to_string(i), &body->transform(), {260, 540},
                                       {static_cast<float>(i - 1) * 295.0f, 20});
        MakePicture(reel, window);
        // Clips what is drawn inside the reel to its window, so symbols don't show over the body.
        reel->object()->AddComponent<RectMask2D>();
        jackpot->_slotRects.emplace_back(reel);
    }
    // At the same height as the reels' centres, and made after them so that it lies on top. It
    // takes no presses, so a tap on it still reaches the body.
    MakeImage(MakeRect("Payline", &body->transform(), {900, 6}, {0, 20}), {1, 0.2f, 0.2f, 0.6f}, false);
    // Same order as JackpotSymbolNames: a new symbol needs its place in both lists.
    jackpot->_slotImages = {PaintSeven(), PaintCherry(), PaintBell(), PaintStar(), PaintDiamond()};
    jackpot->_slotNames = JackpotSymbolNames();

    // The win effect's rays turn over the machine, behind the chest.
    RectTransform* glows = MakeRect("Glows", m, {0, 0}, {0, -80});
    Image* glow[4];
    for (int i = 0; i < 4; ++i) {
        RectTransform* g = MakeRect("Glow" + std::to_string(i), &glows->transform(), {1300, 1300});
        // Even glows get 12 rays and odd ones 9, so overlapping pairs don't line up. The first two
        // are gold, the last two pink and fainter.
        glow[i] = MakePicture(g, PaintRays("glow" + std::to_string(i), i % 2 ? 9 : 12));
        glow[i]->SetColor(i < 2 ? Color{1, 0.9f, 0.5f, 0.9f} : Color{1, 0.6f, 0.9f, 0.5f});
        g->object()->SetActive(false);
    }
    jackpot->_glow0 = glow[0];
    jackpot->_glow1 = glow[1];
    jackpot->_glow2 = glow[2];
    jackpot->_glow3 = glow[3];

    jackpot->_availableText = MakeLabel("AvailableText", m, {1000, 120}, {0, -500}, "TAP TO SPIN!", 84, kGold);
    // Shares its place with the "TAP TO SPIN!" text, so one of the two has to be hidden; the
    // machine starts with this one off.
    jackpot->_unavailableText =
        MakeLabel("UnavailableText", m, {1000, 120}, {0, -500}, "Come back later for another spin", 52, {0.85f, 0.8f, 0.9f, 1});
    jackpot->_unavailableText->object()->SetActive(false);
    jackpot->_loseText = MakeLabel("LoseText", m, {1000, 160}, {0, 40}, "NO LUCK THIS TIME", 96, {1, 0.35f, 0.35f, 1});
    jackpot->_loseText->object()->SetActive(false);

    RectTransform* chestClosed = MakeRect("ChestClosed", m, {480, 420}, {0, -340});
    // With the pivot at the bottom middle, both chests stand on y -340 and scale from their base.
    // Equal size and place mean that swapping closed for open doesn't make the chest jump.
    chestClosed->SetPivot({0.5f, 0});
    jackpot->_chestClosed = MakePicture(chestClosed, PaintChest(false));
    RectTransform* chestOpened = MakeRect("ChestOpened", m, {480, 420}, {0, -340});
    chestOpened->SetPivot({0.5f, 0});
    jackpot->_chestOpened = MakePicture(chestOpened, PaintChest(true));
    jackpot->_coins = MakeEffect("Coins", m, {0, -80}, "coins");
    jackpot->_stars = MakeEffect("Stars", m, {0, 60}, "stars");
    // The stars start by themselves when their object is switched on.
    jackpot->_stars->SetPlayOnAwake(true);
    jackpot->_winPoints = MakeLabel("WinPoints", m, {1000, 200}, {0, 520}, "0 pts", 140, kGold);
    // These are switched off while the machine is still asleep; otherwise the stars would start
    // playing as soon as it wakes.
    for (platform::Component* c : std::initializer_list<platform::Component*>{
             jackpot->_chestClosed.get(), jackpot->_chestOpened.get(), jackpot->_coins.get(), jackpot->_stars.get(),
             jackpot->_winPoints.get()})
        c->object()->SetActive(false);

    Image* exitImage = nullptr;
    Image* muteImage = nullptr;
    Image* unmuteImage = nullptr;
    Button* exit = MakeIconButton("ExitButton", m, {440, -90}, PaintButton(Icon::Close), jackpot, &Jackpot::OnExit, &exitImage);
    jackpot->_exitBtn = &exit->transform();
    // The icon shows the present state, not the action: the sounding speaker mutes and the crossed
    // one unmutes. Both sit in one place, and the crossed one starts hidden.
    MakeIconButton("MuteButton", m, {-440, -90}, PaintButton(Icon::SoundOn), jackpot, &Jackpot::OnMute, &muteImage);
    MakeIconButton("UnmuteButton", m, {-440, -90}, PaintButton(Icon::SoundOff), jackpot, &Jackpot::OnUnmute, &unmuteImage);
    jackpot->_muteBtn = muteImage;
    jackpot->_unmuteBtn = unmuteImage;
    unmuteImage->object()->SetActive(false);

    // Made last, so it covers everything including the buttons, and it takes presses, so nothing
    // beneath reacts while it shows.
    jackpot->_fade = MakeImage(MakeStretched("Fade", m), Color::Black(), true);
    jackpot->_fade->object()->SetActive(false);

    // Sounds: the music loops on one source, the effects play over each other on the other.
    std::string folder = soundFolder.empty() ? platform::Files::Join(platform::Paths::BuiltinDataPath(), "jackpot") : soundFolder;
    auto* bgm = machine->object()->AddComponent<platform::AudioSource>();
    // A missing theme leaves the source with a null clip, and the rest of the screen is still
    // built.
    bgm->SetClip(LoadClip(folder, "theme", ".ogg", platform::AudioFormat::OggVorbis));
    bgm->SetLoop(true);
    bgm->SetVolume(0.6f);
    jackpot->_bgmSource = bgm;
    jackpot->_sfxSource = machine->object()->AddComponent<platform::AudioSource>();
    // A missing effect is skipped, which moves the later ones forward, so a position in _sfx need
    // not match this list. Each clip is decoded under its own name.
    for (const char* name : {"click001", "click002", "click003", "charge001", "win001", "coins001", "chest001", "win003"})
        if (auto clip = LoadClip(folder, name, ".wav", platform::AudioFormat::Wav)) jackpot->_sfx.push_back(clip);

    machine->object()->SetActive(true);  // wakes: registers, hides itself and shows the canvas
    LastBuilt() = jackpot;
    return jackpot;
}

}  // namespace player::app
