// The particle renderers: the uniform-array renderer's draws (batches of 170, index ranges, the depth
// step), its per-particle entries and packed colours, its pixels against the same quads drawn as plain
// meshes, its tint switch; and the mesh and point renderers the simulation never picks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <memory>
#include <vector>

#include "particles/Particle.h"
#include "particles/ParticleSprite.h"
#include "platform/core/World.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Renderer.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Shader.h"
#include "platform/RenderTestHelpers.h"
#include "platform/services/Log.h"
#include "scene/nodes/DebugPointRenderer.h"
#include "scene/nodes/MeshUpdateRenderer.h"
#include "scene/nodes/ShaderUniformRendrer.h"
#include "scene/shaders/ParticleShaders.h"

namespace {

using namespace player;
using platform::Color;
using platform::Vector2;
using platform::Vector3;
using platform::Vector4;

constexpr float kPi = 3.1415927f;

// Describes a frame as an atlas stores it, with the pivot in the middle. Width and height are
// those of the stored region, so Frame(30, 40, 20, 10, true) holds a sprite 10 wide and 20 tall.
std::shared_ptr<AtlasData::Frame> Frame(float x, float y, float w, float h, bool rotated) {
    auto f = std::make_shared<AtlasData::Frame>();
    f->frame = std::make_shared<AtlasData::PosSize>();
    f->frame->x = x, f->frame->y = y, f->frame->w = w, f->frame->h = h;
    f->rotated = rotated;
    f->spriteSourceSize = std::make_shared<AtlasData::PosSize>();
    // A frame stored turned holds a sprite of the other proportions.
    f->spriteSourceSize->w = rotated ? h : w, f->spriteSourceSize->h = rotated ? w : h;
    f->pivot = std::make_shared<AtlasData::Pos>();
    f->pivot->x = f->pivot->y = 0.5f;
    return f;
}

// Fills in nothing but the blend mode. The tests use 0 for normal and 3 for additive blending.
std::shared_ptr<BundleData::Emitter> EmitterWithBlend(int32_t blendMode) {
    auto e = std::make_shared<BundleData::Emitter>();
    e->particleSettings = std::make_shared<BundleData::Settings>();
    e->particleSettings->blendMode = blendMode;
    return e;
}

// One object carries the renderer under test. Draws are queued and not carried out, so a test can
// read back what Render submitted or replay it into a target of its own.
class ParticleRenderers : public ::testing::Test {
protected:
    // The world and the graphics state are reset before the object is created, so it belongs to
    // the fresh world and the queue starts empty.
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        platform::Graphics::ResetForTests();
        platform::RenderTexture::ResetForTests();
        platform::Graphics::RetainFrameHooks();  // as while a camera exists: draws are queued
        normal = EmitterWithBlend(0);
        additive = EmitterWithBlend(3);
        object = platform::Object::Create("particles");
    }
    // The release pairs with the RetainFrameHooks in SetUp. The object is a raw pointer that the
    // fixture does not delete itself.
    void TearDown() override {
        platform::Graphics::ReleaseFrameHooks();
        platform::Graphics::ResetForTests();
        platform::World::Reset();
        platform::Log::SetQuiet(false);
    }

    // The blend mode comes from the emitter passed to the constructor, so add merely picks one of
    // two emitters. Scale, rotation and colour keep their defaults, which the tests see as 1, 0
    // and opaque white.
    Particle Make(std::shared_ptr<const ParticleSprite> sprite, Vector2 position, bool add = false) {
        Particle p(add ? *additive : *normal, std::move(sprite));
        p.position = position;
        return p;
    }

    // Each call adds another renderer to the same object, so a test that calls it again must
    // remove the earlier one if it wants just one. The default texture's content does not matter
    // to tests that read entries or draws.
    ShaderUniformRendrer* Uniform(std::shared_ptr<platform::Texture2D> texture = nullptr) {
        auto* r = object->AddComponent<ShaderUniformRendrer>();
        r->Setup(texture ? texture : platform::Texture2D::Create(4, 4));
        return r;
    }

    std::shared_ptr<BundleData::Emitter> normal, additive;
    platform::Object* object = nullptr;
};

// A batch holds 170 particles of 6 indices each, 1020 in a full one. 345 particles make two full
// batches and a rest of 5, which is 30 indices.
TEST_F(ParticleRenderers, UniformRendrerDrawsBatchesOf170OneStepNearerEach) {
    ShaderUniformRendrer* renderer = Uniform();
    object->transform().SetPosition({10, 20, 5});
    object->transform().SetLocalEulerAngles({0, 0, 30});
    object->transform().SetLocalScale({2, 2, 1});
    auto sprite = std::make_shared<StillSprite>(*Frame(0, 0, 4, 4, false), 0.5f, 0.5f);
    const struct {
        size_t particles;
        std::vector<int> indexCounts;  // per draw, in order; 1020 is the full mesh
    } cases[] = {{0, {}}, {1, {6}}, {170, {1020}}, {171, {1020, 6}}, {345, {1020, 1020, 30}}};
    for (const auto& c : cases) {
        // Empties the queue, so that the count below covers this case's draws alone.
        platform::Graphics::EndFrame();
        std::vector<Particle> list;
        // The particle's index doubles as its x position, which lets the check on the entries tell
        // which particle opened a batch.
        for (size_t i = 0; i < c.particles; ++i) list.push_back(Make(sprite, {static_cast<float>(i), 0}));
        renderer->Render(list);
        const auto& draws = platform::Graphics::queuedDraws();
        ASSERT_EQ(draws.size(), c.indexCounts.size()) << c.particles << " particles";
        for (size_t d = 0; d < draws.size(); ++d) {
            const auto& item = draws[d].item;
            const bool full = c.indexCounts[d] == 1020;
            // Full batches share one mesh whose index range never changes. The rest goes through a
            // second mesh with a shortened range, and as a call has at most one such rest, no
            // later batch of that call overwrites the range before it is read.
            EXPECT_EQ(item.mesh, full ? renderer->fullMesh() : renderer->partialMesh());
            const auto& range = item.mesh->GetSubMesh(item.subMesh);
            EXPECT_EQ(range.indexStart, 0);
            EXPECT_EQ(range.indexCount, c.indexCounts[d]) << c.particles << " particles, draw " << d;
            EXPECT_EQ(item.material, renderer->material());
            EXPECT_EQ(item.renderLayer, object->layer());
            const Vector3 at = item.objectToWorld.MultiplyPoint({0, 0, 0});
            EXPECT_FLOAT_EQ(at.x, 10);
            EXPECT_FLOAT_EQ(at.y, 20);
            EXPECT_FLOAT_EQ(at.z, 5 - 0.001f * static_cast<float>(d)) << "each batch 0.001 nearer";
            // A direction leaves the position out and shows scale and turn: 30 degrees at scale 2
            // takes the x axis to about (1.732, 1).
            const Vector3 axis = item.objectToWorld.MultiplyVector({1, 0, 0});
            EXPECT_NEAR(axis.x, 2 * std::cos(kPi / 6), 1e-5f);
            EXPECT_NEAR(axis.y, 2 * std::sin(kPi / 6), 1e-5f);
            // The particles of this batch, in order: the first of batch d sits at x = 170 d.
            ASSERT_TRUE(item.properties);
            auto a = item.properties->GetVectorArray(platform::Shader::PropertyToID("_BufferA"));
            // The array keeps its full length even for a single particle; the index range decides
            // how many entries are used.
            ASSERT_EQ(a.size(), 170u);
            EXPECT_EQ(a[0].z, static_cast<float>(170 * d));
        }
    }
    // The quad mesh: 170 quads, each corner's z its quad's index.
    auto mesh = ShaderUniformRendrer::BuildQuadMesh();
    ASSERT_EQ(mesh->vertexCount(), 680);
    // Vertex 4 * 7 + 2 is the third corner, bottom right, of quad 7. Its z tells the shader which
    // entry of the arrays to use.
    EXPECT_EQ(mesh->vertices()[4 * 7 + 2], (Vector3{1, -1, 7}));
    EXPECT_EQ(mesh->uv()[4 * 7 + 2], (Vector2{1, 0}));
    EXPECT_EQ(mesh->GetIndices(0).size(), 1020u);
    // Quad 7 starts at index 7 * 6 = 42 and vertex 7 * 4 = 28, and its two triangles share the
    // diagonal from 28 to 30.
    EXPECT_EQ(std::vector<uint16_t>(mesh->indices().begin() + 42, mesh->indices().begin() + 48),
              (std::vector<uint16_t>{28, 29, 30, 30, 31, 28}));
    // The corners are just -1 or 1 and z is an index, so bounds taken from them would say nothing
    // of where the particles end up. The huge box keeps the draw from being culled by mistake.
    EXPECT_EQ(mesh->bounds().size(), (Vector3{10000, 10000, 10000}));
}

// The first entry holds the half sizes and the centre, the second the frame as width, height, x,
// y, and the third the angle, blend flag, packed colour and alpha. Uneven scale, a turn and an
// anchor off centre keep mix-ups of axes from cancelling out.
TEST_F(ParticleRenderers, UniformEntriesOfAParticle) {
    // A 10 × 20 sprite stored turned as a 20 × 10 frame at (30, 40), anchored off centre.
    auto turned = std::make_shared<StillSprite>(*Frame(30, 40, 20, 10, true), 0.25f, 0.5f);
    Particle p = Make(turned, {100, 50}, true);
    p.scale = {2, 3};
    p.rotation = 0.5f;
    p.colour = {0.5f, 1.2f, -0.3f, 1.7f};
    Vector4 a, b, c;
    ShaderUniformRendrer::FillEntries(p, a, b, c);
    const Vector4 bounds = turned->Bounds();  // (5, 10, cx, cy)
    ASSERT_EQ(bounds.x, 5);
    ASSERT_EQ(bounds.y, 10);
    // The offset from the anchor to the quad's centre is scaled per axis before it is turned. With
    // a scale of 2 by 3, turning first would put the centre elsewhere.
    const float cx = bounds.z * 2, cy = bounds.w * 3;
    // The stored frame's width runs along the sprite's height, so it takes the y scale: 10 * 3 =
    // 30, and 5 * 2 = 10 for the other side.
    EXPECT_EQ(a.x, 10 * 3.0f) << "the half sizes swap for a turned frame";
    EXPECT_EQ(a.y, 5 * 2.0f);
    EXPECT_FLOAT_EQ(a.z, 100 + std::cos(0.5f) * cx - std::sin(0.5f) * cy);
    EXPECT_FLOAT_EQ(a.w, 50 + std::sin(0.5f) * cx + std::cos(0.5f) * cy);
    EXPECT_EQ(b, (Vector4{20, 10, 30, 40}));
    // A turned frame adds a quarter turn to the particle's own 0.5 radians, which stands the
    // sprite upright again.
    EXPECT_EQ(c.x, 0.5f + 1.5707964f);
    EXPECT_EQ(c.y, 0) << "additive";
    // Red 0.5 * 255 = 127.5 becomes 128, green clamps to 255 and blue to 0, so the packed value is
    // 128 + 65280 = 65408.
    EXPECT_EQ(c.z, 128 + 256 * 255) << "0.5 rounds to even, 1.2 clamps, below 0 is 0";
    EXPECT_EQ(c.w, 1.7f) << "alpha unclamped";

    // The plain case: no swap, no added quarter turn, flag 1 for normal blending, and the centre
    // equal to the position because the anchor is in the middle.
    Particle upright = Make(std::make_shared<StillSprite>(*Frame(0, 0, 6, 4, false), 0.5f, 0.5f), {1, 2});
    ShaderUniformRendrer::FillEntries(upright, a, b, c);
    EXPECT_EQ(a, (Vector4{3, 2, 1, 2}));
    EXPECT_EQ(c, (Vector4{0, 1, 255 + 256 * 255 + 65536 * 255, 1}));

    // Three bytes packed as r + 256 g + 65536 b reach at most 16777215, which a float still holds
    // exactly. Alpha takes no part, ties round to even (1.5 and 2.5 both give 2), and a NaN
    // channel counts as 0. The factor 65793 is 1 + 256 + 65536, an equal grey.
    const struct {
        Color colour;
        float packed;
    } colours[] = {{{0, 0, 0, 1}, 0},
                   {{1, 1, 1, 0}, 16777215},
                   {{0.5f, 0.5f, 0.5f, 1}, 128 * 65793},
                   {{1.5f / 255, 2.5f / 255, 0.2f, 1}, 2 + 256 * 2 + 65536 * 51},
                   {{std::nanf(""), 0, 1, 1}, 65536 * 255}};
    for (const auto& c : colours) EXPECT_EQ(ShaderUniformRendrer::PackColour(c.colour), c.packed);
}

TEST_F(ParticleRenderers, UniformTintAndSaturationSwitch) {
    auto* early = object->AddComponent<ShaderUniformRendrer>();
    early->SetColor({1, 0, 0, 1}, 0.5f);  // before Setup: nothing to tint
    EXPECT_FALSE(early->material());
    ShaderUniformRendrer* renderer = Uniform();
    // The steps run on one material, so they build on each other. Differences of 0.0005 from 1
    // leave the keyword off and 0.002 turns it on; going back to 1 then leaves it on, with the
    // saturation value itself still written each time.
    const struct {
        float saturation;
        bool keyword;
    } steps[] = {{1.0f, false}, {1.0005f, false}, {0.9995f, false}, {1.002f, true}, {1.0f, true}};
    for (const auto& s : steps) {
        renderer->SetColor({0.2f, 0.4f, 0.6f, 0.8f}, s.saturation);
        EXPECT_EQ(renderer->material()->IsKeywordEnabled("SATURATION"), s.keyword) << s.saturation;
        EXPECT_EQ(renderer->material()->GetFloat("_Saturation"), s.saturation);
        EXPECT_EQ(renderer->material()->color(), (Color{0.2f, 0.4f, 0.6f, 0.8f}));
    }
    // Visibility is the active flag of the whole object, not a state of this one component.
    renderer->SetVisible(false);
    EXPECT_FALSE(object->activeSelf());
    std::vector<Particle> one{Make(std::make_shared<StillSprite>(*Frame(0, 0, 4, 4, false), 0.5f, 0.5f), {0, 0})};
    renderer->Render(one);
    EXPECT_TRUE(platform::Graphics::queuedDraws().empty()) << "a hidden renderer draws nothing";
    // Releasing destroys the object that carries the renderer, so neither may be drawn with after
    // this.
    renderer->Release();
    EXPECT_TRUE(object->destroyed());
}

// An atlas 32 × 16 of quadrant colours: an upright 8 × 8 frame at (0, 0) and, at (8, 0), a 8 wide, 16 tall
// sprite stored turned a quarter clockwise into a 16 × 8 frame; each sprite's quadrants are red (top left),
// green (top right), blue (bottom left) and white (bottom right), with straight alpha 200.
std::shared_ptr<platform::Texture2D> QuadrantAtlas() {
    // Doubling the coordinate avoids a division: for a width of 8, columns 0 to 3 are left and 4
    // to 7 are right. Four different colours make a wrong turn or a mirrored sprite visible.
    auto quadrant = [](int sx, int sy, int w, int h) {
        const bool right = sx * 2 >= w, bottom = sy * 2 >= h;
        if (!right && !bottom) return platform::Color32{255, 0, 0, 200};
        if (right && !bottom) return platform::Color32{0, 255, 0, 200};
        if (!right) return platform::Color32{0, 0, 255, 200};
        return platform::Color32{255, 255, 255, 200};
    };
    auto texture = rendertest::MakeTexture(32, 16, [&](int x, int y) {
        const int top = 15 - y;  // atlas rows count from the top
        if (x < 8 && top < 8) return quadrant(x, top, 8, 8);
        if (x >= 8 && x < 24 && top < 8) {
            // Turned clockwise: region (rx, ry) shows sprite pixel (ry, 15 - rx).
            const int rx = x - 8, ry = top;
            // At the region's top right, rx = 15 and ry = 0 give sprite pixel (0, 0), which is
            // red. Its top left gives (0, 15), the sprite's bottom left, which is blue.
            return quadrant(ry, 15 - rx, 8, 16);
        }
        return platform::Color32{0, 0, 0, 0};
    });
    // Without smoothing, both ways of drawing read whole texels, and no colour bleeds in from a
    // neighbouring quadrant or the empty part of the atlas.
    texture->SetFilterMode(platform::FilterMode::Point);
    return texture;
}

// One particle of the picture, in the object's own space: turned picks the sprite stored on its
// side and add picks additive blending.
struct Drawn {
    Vector2 position;
    Vector2 scale;
    float rotation;
    bool turned, add;
    Color colour;
};

TEST_F(ParticleRenderers, UniformPixelsEqualTheSameQuadsAsPlainMeshes) {
    auto atlas = QuadrantAtlas();
    auto still = std::make_shared<StillSprite>(*Frame(0, 0, 8, 8, false), 0.5f, 0.5f);
    auto turned = std::make_shared<StillSprite>(*Frame(8, 0, 16, 8, true), 0.5f, 0.5f);
    // The list order is the drawing order, which matters where the last quad overlaps the fourth.
    // Colour channels are whole steps of 1/255, so packing them into bytes loses nothing beyond
    // float rounding.
    const Drawn drawn[] = {
        {{-40, -10}, {2, 2}, 0, false, false, {1, 1, 1, 1}},
        {{-10, -10}, {2, 1.5f}, 0, true, false, {1, 1, 1, 1}},
        {{20, -12}, {1.5f, 1.5f}, 0.6f, true, false, {1, 102 / 255.0f, 51 / 255.0f, 0.8f}},
        {{-25, 12}, {2, 2}, -1.1f, false, true, {1, 1, 1, 1}},
        {{25, 12}, {1, 1}, 2.0f, true, true, {51 / 255.0f, 1, 1, 0.6f}},
        {{-28, 8}, {2.5f, 2.5f}, 0.3f, false, false, {1, 1, 1, 0.5f}},  // over the additive one
    };
    const Color main{0.9f, 0.8f, 1.0f, 0.9f};
    // Puts the particles' origin in the middle of the 96 by 64 picture. The extra turn and scale
    // check that the object's matrix is applied on top of each particle's own.
    object->transform().SetPosition({48, 32, 0});
    object->transform().SetLocalEulerAngles({0, 0, 10});
    object->transform().SetLocalScale({1.2f, 1.2f, 1});
    for (float saturation : {1.0f, 0.3f}) {
        SCOPED_TRACE("saturation " + std::to_string(saturation));
        platform::Graphics::EndFrame();
        // The previous round's renderer sits on the same object and has to go before a new one is
        // added.
        for (auto* r : object->GetComponents<ShaderUniformRendrer>()) platform::Destroy(r);
        ShaderUniformRendrer* renderer = Uniform(atlas);
        renderer->SetColor(main, saturation);
        std::vector<Particle> list;
        for (const Drawn& d : drawn) {
            Particle p = Make(d.turned ? turned : still, d.position, d.add);
            p.scale = d.scale, p.rotation = d.rotation, p.colour = d.colour;
            list.push_back(std::move(p));
        }
        renderer->Render(list);
        const auto settings = rendertest::PixelView(96, 64, {0.2f, 0.2f, 0.25f, 1});
        auto got = platform::RenderTexture::Create(96, 64);
        platform::RenderView uniform(got, settings);
        // Replays the queued draws into an offscreen view. One draw must cover six particles of
        // both blend modes, so the blend mode may not split a batch.
        for (const auto& q : platform::Graphics::queuedDraws()) uniform.Submit(q.item);
        ASSERT_EQ(uniform.Render(), 1);

        // The same quads, each a mesh of its own: corners from the sprite's quad, turned and moved, texture
        // coordinates from the frame's corners in the atlas (a turned frame's top right is the sprite's
        // top left), the colour per vertex, over the plain sprite shader.
        auto want = platform::RenderTexture::Create(96, 64);
        platform::RenderView plain(want, settings);
        std::vector<std::shared_ptr<platform::Mesh>> meshes;
        for (size_t i = 0; i < std::size(drawn); ++i) {
            const Drawn& d = drawn[i];
            const auto sprite = d.turned ? turned : still;
            const auto corners = sprite->Corners();  // TL, TR, BR, BL around the particle
            const Vector4 f = d.turned ? Vector4{16, 8, 8, 0} : Vector4{8, 8, 0, 0};  // w, h, x, y
            // Frame positions count from the atlas's top while texture coordinates count from the
            // bottom, hence 1 - py / 16. 32 and 16 are the atlas's size in pixels.
            auto uvAt = [&](float px, float py) { return Vector2{px / 32, 1 - py / 16}; };
            const Vector2 tl = uvAt(f.z, f.w), tr = uvAt(f.z + f.x, f.w), br = uvAt(f.z + f.x, f.w + f.y), bl = uvAt(f.z, f.w + f.y);
            // The coordinates follow the order of the corners: top left, top right, bottom right,
            // bottom left. For a turned frame each one moves on by a corner, so the sprite's top
            // left reads the frame's top right.
            const Vector2 uvs[4] = {d.turned ? tr : tl, d.turned ? br : tr, d.turned ? bl : br, d.turned ? tl : bl};
            std::vector<Vector3> v;
            for (const Vector2& c : corners) {
                // Scale first, then turn, then move, the same order as in the uniform entries. Any
                // other order gives a different quad once the scale is uneven or the position is
                // not zero.
                const float x = c.x * d.scale.x, y = c.y * d.scale.y, cs = std::cos(d.rotation), sn = std::sin(d.rotation);
                v.push_back({d.position.x + x * cs - y * sn, d.position.y + x * sn + y * cs, 0});
            }
            // Repeats what packing does to the colour: clamp and round red, green and blue to
            // bytes, but leave alpha as it is. Otherwise the two pictures could differ through
            // rounding alone.
            const Color quantised{std::round(std::clamp(d.colour.r, 0.0f, 1.0f) * 255) / 255,
                                  std::round(std::clamp(d.colour.g, 0.0f, 1.0f) * 255) / 255,
                                  std::round(std::clamp(d.colour.b, 0.0f, 1.0f) * 255) / 255, d.colour.a};
            const Color colours[4] = {quantised, quantised, quantised, quantised};
            const uint16_t tris[6] = {0, 1, 2, 2, 3, 0};
            auto mesh = platform::Mesh::Create();
            mesh->SetVertices(v);
            mesh->SetUVs(uvs);
            mesh->SetColors(colours);
            mesh->SetTriangles(tris);
            auto material = platform::Material::Create(platform::Shader::Find(platform::Shader::kSpritesDefault));
            material->SetMainTexture(atlas);
            material->SetColor(main);
            if (saturation != 1.0f) material->EnableKeyword("SATURATION");
            material->SetFloat("_Saturation", saturation);
            material->SetInt("_SrcBlend", static_cast<int>(platform::BlendFactor::SrcAlpha));
            // The additive quads keep the full destination and add the source times its alpha, and
            // the others fade the destination out. Here this needs a material per quad, where the
            // uniform renderer uses a flag per particle.
            material->SetInt("_DstBlend", static_cast<int>(d.add ? platform::BlendFactor::One : platform::BlendFactor::OneMinusSrcAlpha));
            platform::DrawItem item;
            item.mesh = mesh;
            item.material = material;
            item.objectToWorld = object->transform().localToWorldMatrix();
            plain.Submit(std::move(item));
        }
        // Six separate draws, submitted in list order, against the single one above.
        ASSERT_EQ(plain.Render(), static_cast<int>(std::size(drawn)));
        // PLAYER_SCENE_FRAMES=DIR keeps both pictures there for looking at.
        if (const char* keep = std::getenv("PLAYER_SCENE_FRAMES")) {
            const std::string stem = std::string(keep) + "/particles-" + std::to_string(saturation);
            EXPECT_TRUE(platform::Graphics::SavePng(got, stem + "-uniform.png"));
            EXPECT_TRUE(platform::Graphics::SavePng(want, stem + "-plain.png"));
        }
        int most = 0, differing = 0, lit = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 96; ++x) {
                rendertest::Px g = rendertest::At(*got, x, y), w = rendertest::At(*want, x, y);
                g.a = w.a = 0;  // the blends differ in what they leave in alpha
                most = std::max(most, rendertest::MaxDiff(g, w));
                differing += rendertest::MaxDiff(g, w) > 1;
                // The background is about 51 + 51 + 64 = 166 and stays below the limit of 210, so
                // bare pixels do not count. This keeps two equally empty pictures from passing.
                lit += w.r + w.g + w.b > 3 * 70;
            }
        EXPECT_LE(most, 1) << differing << " pixels differ by more than 1";
        EXPECT_GT(lit, 400) << "the quads are on screen";
        // Reduced saturation mixes the channels, so the checks on pure colours below hold for the
        // first round alone.
        if (saturation != 1.0f) continue;
        // The turned sprite stands upright: red in its top left, white in its bottom right.
        const Vector3 center = object->transform().TransformPoint({-10, -10, 0});
        const Vector3 up = object->transform().TransformVector({0, 1, 0}), right = object->transform().TransformVector({1, 0, 0});
        // Offsets are in the object's units along its turned axes. The second sprite is 8 * 2 = 16
        // wide and 16 * 1.5 = 24 tall, so (-4, 10) lies well inside its top left quadrant and (4,
        // -10) inside its bottom right.
        auto at = [&](float dx, float dy) {
            const Vector3 p = center + right * dx + up * dy;
            return rendertest::At(*got, static_cast<int>(p.x), static_cast<int>(p.y));
        };
        EXPECT_GT(at(-4, 10).r, 150);
        EXPECT_LT(at(-4, 10).g, 60);
        EXPECT_GT(at(4, -10).g, 150);
        EXPECT_GT(at(4, -10).b, 150);
        EXPECT_GT(at(4, 10).g, 150);
        EXPECT_LT(at(4, 10).r, 60);
    }
}

TEST_F(ParticleRenderers, MeshUpdateRendererRebuildsItsMeshAndNeverShrinks) {
    auto* renderer = object->AddComponent<MeshUpdateRenderer>();
    renderer->Setup(platform::Texture2D::Create(64, 64));
    ASSERT_TRUE(renderer->meshRenderer());
    // The renderer stays off until there is something to draw.
    EXPECT_FALSE(renderer->meshRenderer()->enabled());
    auto sprite = std::make_shared<StillSprite>(*Frame(2, 4, 8, 6, false), 0.5f, 0.5f);
    std::vector<Particle> list;
    for (int i = 0; i < 3; ++i) {
        Particle p = Make(sprite, {10.0f * static_cast<float>(i), 5}, i == 1);
        p.scale = {2, 1};
        p.rotation = kPi / 2;
        p.colour = {0.1f, 0.2f, 0.3f, 0.4f};
        list.push_back(std::move(p));
    }
    renderer->Render(list);
    const auto& mesh = *renderer->mesh();
    // Three particles make 3 * 4 = 12 vertices and 3 * 6 = 18 indices.
    ASSERT_EQ(mesh.vertexCount(), 12);
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 18);
    EXPECT_TRUE(renderer->meshRenderer()->enabled());
    // The top-left corner (−4, 3), scaled (−8, 3), turned a quarter: (−3, −8) from the particle.
    EXPECT_NEAR(mesh.vertices()[4].x, 10 - 3, 1e-5f);
    // Vertex 4 is the first corner of the second particle, the one at (10, 5).
    EXPECT_NEAR(mesh.vertices()[4].y, 5 - 8, 1e-5f);
    // The z of a vertex carries the blend mode as a flag, not a depth, with the same values as the
    // flag in the uniform entries.
    EXPECT_EQ(mesh.vertices()[0].z, 1) << "normal blend";
    EXPECT_EQ(mesh.vertices()[4].z, 0) << "additive";
    // Texture coordinates are left in atlas pixels, not 0 to 1. The frame at (2, 4) sized 8 by 6
    // gives (2, 4 + 6) for the top left corner and (2 + 8, 4) for the bottom right.
    EXPECT_EQ(mesh.uv()[0], (Vector2{2, 10}));
    EXPECT_EQ(mesh.uv()[2], (Vector2{10, 4}));
    EXPECT_EQ(mesh.colors()[11], (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    // Leaves one particle. The vertices of the other two stay in the mesh, but the index range
    // shrinks to 6, so they are no longer drawn.
    list.erase(list.begin() + 1, list.end());
    renderer->Render(list);
    EXPECT_EQ(renderer->mesh()->vertexCount(), 12) << "the arrays stay";
    EXPECT_EQ(renderer->mesh()->GetSubMesh(0).indexCount, 6);
    renderer->SetColor({1, 0.5f, 0.5f, 1}, 0.4f);
    EXPECT_TRUE(renderer->meshRenderer()->sharedMaterial()->IsKeywordEnabled("SATURATION"));
    EXPECT_EQ(renderer->meshRenderer()->sharedMaterial()->color(), (Color{1, 0.5f, 0.5f, 1}));
    EXPECT_EQ(renderer->meshRenderer()->sharedMaterial()->shader(), ParticleShaders::Mesh());
    // An empty list switches the renderer off, so the quads of the last call do not stay on
    // screen.
    renderer->Render({});
    EXPECT_FALSE(renderer->meshRenderer()->enabled());
}

TEST_F(ParticleRenderers, DebugPointRendererDrawsOnePointPerParticle) {
    auto* renderer = object->AddComponent<DebugPointRenderer>();
    renderer->Setup();
    auto sprite = std::make_shared<StillSprite>(*Frame(0, 0, 4, 4, false), 0.5f, 0.5f);
    std::vector<Particle> list{Make(sprite, {3, 4}), Make(sprite, {-1, 2})};
    list[1].colour = {1, 0, 0, 1};
    renderer->Render(list);
    const auto& mesh = *renderer->mesh();
    // Each particle becomes a single vertex at its position with z 0; sprite, scale and rotation
    // play no part in it.
    EXPECT_EQ(mesh.vertices(), (std::vector<Vector3>{{3, 4, 0}, {-1, 2, 0}}));
    EXPECT_EQ(mesh.colors()[1], (Color{1, 0, 0, 1}));
    EXPECT_EQ(mesh.GetSubMesh(0).topology, platform::MeshTopology::Points);
    EXPECT_EQ(mesh.GetIndices(0), (std::vector<uint16_t>{0, 1}));
    EXPECT_TRUE(renderer->meshRenderer()->enabled());
    // The material stays white, so the points show the particles' own colours whatever tint the
    // scene asks for.
    renderer->SetColor({0, 0, 0, 0}, 0);  // ignored
    EXPECT_EQ(renderer->meshRenderer()->sharedMaterial()->color(), Color::White());
    renderer->Render({});
    EXPECT_FALSE(renderer->meshRenderer()->enabled());
}

}  // namespace
