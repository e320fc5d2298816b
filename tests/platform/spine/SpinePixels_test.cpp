// What the runtime draws: a skeleton through an orthographic camera into a render texture, against the
// pose model's vertices, texture coordinates and colours drawn as plain meshes with the engine's own
// sprite shaders; every channel within one level. One page is premultiplied, the other straight, and one
// slot adds.

#include "platform/spine/SpineTestSupport.h"

#include <cstdlib>
#include <functional>

#include "platform/RenderTestHelpers.h"
#include "platform/WorldFixture.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/spine/SkeletonAnimation.h"
#include "platform/spine/SpineShader.h"

namespace {

using namespace spinetest;
using namespace platform;

class SpinePixels : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Graphics::ResetForTests();
        Shader::ResetRegistry();
        spineShader = sp::RegisterSpineShader();
    }
    void TearDown() override {
        WorldTest::TearDown();
        Graphics::ResetForTests();
    }

    // A camera over the character, off the pixel grid so no edge runs through pixel centres.
    Camera* MakeCamera(std::shared_ptr<RenderTexture> target) {
        Object* o = Object::Create("Camera");
        o->transform().SetPosition({0.37f, 68.21f, -10});
        Camera* c = o->AddComponent<Camera>();
        c->SetOrthographicSize(52.3f);
        c->SetBackgroundColor({0.2f, 0.25f, 0.3f, 1});
        c->SetTargetTexture(std::move(target));
        return c;
    }

    // The model's drawn attachments as one plain mesh object each, in draw order.
    std::vector<Object*> ModelMeshes(const Json& state, const std::vector<std::shared_ptr<Texture2D>>& pages) {
        std::vector<Object*> objects;
        for (const DrawnAttachment& d : Drawn(state)) {
            const bool pma = d.page == "hero.png";
            auto mesh = Mesh::Create();
            std::vector<Vector3> v;
            std::vector<Vector2> uv;
            std::vector<Color> colors;
            const float a = d.color.a;
            for (size_t i = 0; i < d.vertices.size(); i += 2) {
                v.push_back({d.vertices[i], d.vertices[i + 1], 0});
                uv.push_back({d.uvs[i], 1 - d.uvs[i + 1]});
                if (pma) colors.push_back({d.color.r * a, d.color.g * a, d.color.b * a, d.additive ? 0 : a});
                else colors.push_back(d.color);
            }
            mesh->SetVertices(v);
            mesh->SetUVs(uv);
            mesh->SetColors(colors);
            mesh->SetTriangles(d.triangles);
            std::shared_ptr<Material> m;
            if (pma) {
                // Premultiplied texels times premultiplied vertex colour, composited as such.
                m = Material::Create(Shader::Find(Shader::kSpritesDefault));
                m->SetInt("_SrcBlend", static_cast<int>(BlendFactor::One));
                m->SetInt("_DstBlend", static_cast<int>(d.additive ? BlendFactor::One : BlendFactor::OneMinusSrcAlpha));
            } else if (d.additive) {
                m = Material::Create(Shader::Find(Shader::kSpritesDefault));
                m->SetInt("_SrcBlend", static_cast<int>(BlendFactor::SrcAlpha));
                m->SetInt("_DstBlend", static_cast<int>(BlendFactor::One));
            } else {
                m = Material::Create(Shader::Find(Shader::kPremultiplied));
            }
            m->SetMainTexture(pma ? pages[0] : pages[1]);
            // Full saturation changes nothing but keeps the sprite shader off its integer shortcut, which
            // rounds tinted colours twice: the reference is the exact sum.
            m->EnableKeyword("SATURATION");
            m->SetFloat("_Saturation", 1.0f);
            Object* o = Object::Create("model " + d.slot);
            o->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
            o->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
            objects.push_back(o);
        }
        return objects;
    }

    static void Save(const std::shared_ptr<RenderTexture>& rt, const std::string& name) {
        if (const char* dir = std::getenv("SPINE_PIXELS_OUT")) Graphics::SavePng(rt, std::string(dir) + "/" + name + ".png");
    }

    std::shared_ptr<Shader> spineShader;
};

TEST_F(SpinePixels, SkeletonDrawsWhatTheModelPoses) {
    testsupport::TempDir dir;
    auto pages = MakeHeroPages(dir.path());
    ASSERT_TRUE(pages[0] && pages[1]);
    const std::string atlasText = testsupport::ReadFile(Fixture("hero.atlas"));
    auto atlas = std::make_shared<sp::Atlas>(atlasText, pages, Material::Create(spineShader));
    auto data = sp::SkeletonJson({atlas}).ReadSkeletonData(testsupport::ReadFile(Fixture("hero.json")), "hero.json");

    const struct {
        const char* name;
        const char* steps;
    } poses[] = {
        {"blue-walk", R"([{"op":"set_skin","name":"blue"},{"op":"slots_setup_pose"},
            {"op":"set_animation","track":0,"name":"walk","loop":true},{"op":"set_animation","track":1,"name":"bend","loop":true},
            {"op":"update","dt":0.27},{"op":"apply"}])"},
        {"red-mix", R"([{"op":"set_skin","name":"red"},{"op":"slots_setup_pose"},
            {"op":"set_animation","track":0,"name":"idle","loop":true},{"op":"set_animation","track":1,"name":"blink","loop":true},
            {"op":"update","dt":0.3},{"op":"apply"},
            {"op":"set_animation","track":0,"name":"turn","loop":true},{"op":"mix_duration","track":0,"value":0.5},
            {"op":"update","dt":0.21},{"op":"apply"}])"},
    };
    for (const auto& pose : poses) {
        SCOPED_TRACE(pose.name);
        const Json steps = Json::parse(pose.steps);
        const Json model = RunModel("hero.json", "hero.atlas", steps);
        ASSERT_EQ(model.size(), steps.size());

        auto* animation = sp::SkeletonAnimation::NewSkeletonAnimationObject(data);
        for (const Json& step : steps) RunStep(step, animation->skeleton(), animation->state());
        animation->RebuildMesh();

        auto ours = RenderTexture::Create(120, 140);
        auto theirs = RenderTexture::Create(120, 140);
        Camera* camera = MakeCamera(ours);
        camera->Render();
        animation->object()->SetActive(false);
        auto meshes = ModelMeshes(model.back(), pages);
        camera->SetTargetTexture(theirs);
        camera->Render();
        Save(ours, std::string(pose.name) + "-runtime");
        Save(theirs, std::string(pose.name) + "-model");

        int off = 0, drawn = 0, worst = 0;
        for (int y = 0; y < ours->height(); ++y)
            for (int x = 0; x < ours->width(); ++x) {
                rendertest::Px o = rendertest::At(*ours, x, y), t = rendertest::At(*theirs, x, y);
                int d = rendertest::MaxDiff(o, t);
                worst = std::max(worst, d);
                if (d > 1) ++off;
                if (t.r != 51 || t.g != 64 || t.b != 77) ++drawn;
            }
        EXPECT_EQ(off, 0) << "pixels more than one level apart (worst " << worst << ")";
        EXPECT_GT(drawn, 2000) << "the character covers a good part of the picture";

        Destroy(animation->object());
        for (Object* o : meshes) Destroy(o);
        Destroy(camera->object());
        Frames(1);
    }
}

// Two-colour tint and the multiply and screen blends over a background of (0.8, 0.5, 0.25), against the
// values worked out from their meaning: a texel of grey level t tinted light L and dark D is
// t·L + (1 − t)·D (a light alpha then blends it over what is there); multiply gives texel × background,
// screen texel + background × (1 − texel).
TEST_F(SpinePixels, TwoColourTintMultiplyAndScreenHandWorked) {
    testsupport::TempDir dir;
    const PageRecipe recipe{"tint.png", 32, 8, "i<8?1:(i<16?128/255:0)", "i<8?1:(i<16?128/255:0)", "i<8?1:(i<16?128/255:0)", "1"};
    auto page = MakePage(dir.path(), recipe);
    ASSERT_TRUE(page);
    auto atlas = std::make_shared<sp::Atlas>(testsupport::ReadFile(Fixture("tint.atlas")), std::vector{page},
                                             Material::Create(spineShader));
    auto data = sp::SkeletonJson({atlas}).ReadSkeletonData(testsupport::ReadFile(Fixture("tint.json")), "tint.json");
    auto* animation = sp::SkeletonAnimation::NewSkeletonAnimationObject(data);

    auto target = RenderTexture::Create(180, 40);
    Object* o = Object::Create("Camera");
    o->transform().SetPosition({80, 0, -10});
    Camera* camera = o->AddComponent<Camera>();
    camera->SetOrthographicSize(20);
    const Color background{0.8f, 0.5f, 0.25f, 1};
    camera->SetBackgroundColor(background);
    camera->SetTargetTexture(target);
    camera->Render();
    Save(target, "tint");

    const double gray = 128 / 255.0, light[3] = {0.8, 0.6, 0.4}, dark[3] = {51 / 255.0, 26 / 255.0, 77 / 255.0};
    const double bg[3] = {background.r, background.g, background.b}, halfAlpha = 128 / 255.0;
    const struct {
        const char* slot;
        double x;
        std::function<double(int)> channel;
    } cases[] = {
        {"light-on-white", 0, [&](int k) { return light[k]; }},
        {"dark-on-black", 30, [&](int k) { return dark[k]; }},
        {"both-on-gray", 60, [&](int k) { return gray * light[k] + (1 - gray) * dark[k]; }},
        {"half-alpha", 90, [&](int k) { return (gray * light[k] + (1 - gray) * dark[k]) * halfAlpha + bg[k] * (1 - halfAlpha); }},
        {"multiply", 120, [&](int k) { return gray * bg[k]; }},
        {"screen", 150, [&](int k) { return gray + bg[k] * (1 - gray); }},
    };
    for (const auto& c : cases) {
        // One unit a pixel, the camera's left edge at x = −10 and its middle row at y = 0.
        const rendertest::Px px = rendertest::At(*target, static_cast<int>(c.x) + 10, 20);
        const int got[3] = {px.r, px.g, px.b};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], c.channel(k) * 255, 1.0) << c.slot << " channel " << k;
        EXPECT_EQ(px.a, 255) << c.slot;
    }
    Destroy(animation->object());
    Destroy(o);
}

}  // namespace
