// Our armature drawn through an orthographic camera equals, within one level per channel, the reference
// runtime's geometry (vertices, uvs, colours) drawn as plain meshes in its draw order.
#include <gtest/gtest.h>

#include "platform/core/Object.h"
#include "platform/dragonbones/ArmatureComponent.h"
#include "platform/dragonbones/DragonBonesPeer.h"
#include "platform/dragonbones/DragonBonesShader.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/RenderTestHelpers.h"
#include "platform/WorldFixture.h"

namespace platform::dragonbones {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// An atlas picture with colour, soft and hard alpha, made by ImageMagick.
std::shared_ptr<Texture2D> MakeAtlasImage(const fs::path& png, int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The fixed seed gives the same picture on each run. The alpha formula clears columns 10 to 12
    // of every 13 for hard edges, and elsewhere ramps down the rows in bands of 17: row 0 has
    // 0.35, row 8 has 0.675 and row 16 has 1.
    auto made = testsupport::Run({"convert", "-size", size, "-seed", "7", "plasma:red-blue", "-alpha", "set", "-channel", "A",
                                  "-fx", "(i % 13 < 10) * (0.35 + 0.65 * (j % 17) / 16)", "+channel", "png32:" + png.string()});
    EXPECT_EQ(made.exitCode, 0) << "ImageMagick could not make the atlas picture";
    std::string bytes = testsupport::ReadFile(png);
    // The decoder is handed a view of `bytes`, so the string has to stay alive through the call.
    auto image = ImageDecoder::Decode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    if (!image) return nullptr;
    auto texture = Texture2D::Create(image->width, image->height);
    texture->LoadRawTextureData(image->pixels);
    texture->Apply();
    return texture;
}

class DragonBonesPixelsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Graphics::ResetForTests();
        Factory::ResetForTests();
    }
    void TearDown() override {
        // Runs the other way round from SetUp: the factory is emptied while the world still
        // stands, and graphics are reset after the world's objects are gone.
        Factory::ResetForTests();
        WorldTest::TearDown();
        Graphics::ResetForTests();
    }

    // Draws whatever is active in the world at the moment of the call, so the caller hides or
    // destroys what should not be in the picture. The camera exists for this one picture only.
    std::shared_ptr<RenderTexture> Render(Vector2 centre, float halfHeight) {
        auto target = RenderTexture::Create(kSize, kSize);
        Object* o = Object::Create("Camera");
        o->transform().SetPosition({centre.x, centre.y, -10});
        Camera* camera = o->AddComponent<Camera>();
        camera->SetOrthographicSize(halfHeight);
        // A fully transparent background lets the test count any pixel with alpha above 0 as
        // covered by the armature.
        camera->SetBackgroundColor({0, 0, 0, 0});
        camera->SetTargetTexture(target);
        camera->Render();
        Destroy(o);
        return target;
    }

    // The reference's geometry of one dump as plain meshes under one object, in its draw order.
    Object* PlainMeshes(const Json& dump, const std::shared_ptr<Material>& material) {
        Object* root = Object::Create("reference");
        int place = 0;
        for (const Json& name : dump["drawOrder"]) {
            const Json* slot = nullptr;
            for (const Json& s : dump["slots"])
                if (s["name"] == name) slot = &s;
            // Counted before slots without geometry are skipped, so depth follows the place in the
            // whole draw order. With a, b, c where b draws nothing, a lies at depth 0 and c at two
            // steps, not one.
            ++place;
            if (!slot || (*slot)["geometry"].is_null()) continue;
            const Json& g = (*slot)["geometry"];
            std::vector<Vector3> vertices;
            std::vector<Vector2> uvs;
            std::vector<uint16_t> triangles;
            for (size_t i = 0; i + 1 < g["vertices"].size(); i += 2)
                vertices.push_back({g["vertices"][i].get<float>(), g["vertices"][i + 1].get<float>(), 0});
            for (size_t i = 0; i + 1 < g["uvs"].size(); i += 2) uvs.push_back({g["uvs"][i].get<float>(), g["uvs"][i + 1].get<float>()});
            for (const Json& t : g["triangles"]) triangles.push_back(t.get<uint16_t>());
            const Json& c = (*slot)["color"];
            // The slot's colour is repeated for each vertex, since a mesh takes its colours per
            // vertex.
            std::vector<Color> colors(vertices.size(), Color{c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()});
            auto mesh = Mesh::Create();
            mesh->SetVertices(vertices);
            mesh->SetUVs(uvs);
            mesh->SetColors(colors);
            mesh->SetTriangles(triangles);
            Object* child = Object::Create(name.get<std::string>(), root);
            // The camera stands at z -10, so each later slot lies one step nearer to it and covers
            // the earlier ones. The step is the component's own constant, which keeps both
            // pictures at the same depths.
            child->transform().SetLocalPosition({0, 0, -ArmatureComponent::kSlotDepthStep * static_cast<float>(place - 1)});
            child->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
            auto* renderer = child->AddComponent<MeshRenderer>();
            renderer->SetSharedMaterial(material);
            // Set through a property block on this renderer because the material is shared with
            // the other slots and with our armature; a change to the material would switch them
            // all to additive. Other blend modes are drawn as normal.
            if ((*slot)["blend"] == 1) {
                MaterialPropertyBlock block;
                block.SetFloat("_AddBlend", 1);
                renderer->SetPropertyBlock(block);
            }
        }
        return root;
    }

    static constexpr int kSize = 96;
    testsupport::TempDir dir;
};

// `steps` is a JSON step list for both sides. The test's own loop carries out only play, advance
// and display, and reads the first dump, so a case should use just these and end with its single
// dump.
struct PixelCase {
    const char* name;
    const char* skeleton;
    const char* atlas;
    int atlasSize;
    const char* steps;
};

// A view around everything the reference draws, a little off the pixel grid.
void Frame(const Json& dump, Vector2& centre, float& halfHeight) {
    // The limits start inside out, so the first vertex replaces both. At least one slot must have
    // geometry for the view to make sense.
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (const Json& slot : dump["slots"]) {
        if (slot["geometry"].is_null()) continue;
        const Json& v = slot["geometry"]["vertices"];
        for (size_t i = 0; i < v.size(); ++i) {
            float f = v[i].get<float>();
            // Vertices are stored as x, y, x, y, so an even index belongs to x and an odd one to
            // y.
            lo[i % 2] = std::min(lo[i % 2], f);
            hi[i % 2] = std::max(hi[i % 2], f);
        }
    }
    // Without the shift, mesh edges at round coordinates could run exactly through pixel centres,
    // where tiny rounding differences decide whether a pixel is filled.
    centre = {(lo[0] + hi[0]) / 2 + 0.137f, (lo[1] + hi[1]) / 2 + 0.071f};
    // Slightly more than half of the longer side. A box of 100 by 60 gives 55, a square view of
    // 110 with about 5 units to spare at each end of the long side.
    halfHeight = std::max(hi[0] - lo[0], hi[1] - lo[1]) * 0.55f;
}

TEST_F(DragonBonesPixelsTest, OurArmatureDrawsLikeTheReferenceGeometry) {
    const PixelCase cases[] = {
        {"images", "rig_ske.json", "rig_tex.json", 128,
         R"([{"play":"sway"},{"advance":0.37},{"display":"arm","index":2},{"advance":0.21},{"dump":"pose"}])"},
        {"meshes", "cloth_ske.json", "cloth_tex.json", 128, R"([{"play":"wave"},{"advance":0.53},{"dump":"pose"}])"},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path caseDir = dir.path() / c.name;
        Json spec = {{"skeleton", c.skeleton}, {"atlases", {c.atlas}}, {"steps", Json::parse(c.steps)}};
        dbtest::WriteCase(caseDir, spec);
        Json reference = dbtest::RunPeer(caseDir);
        // Stops here on a null answer, because the dumps are indexed below.
        ASSERT_FALSE(reference.is_null());

        auto texture = MakeAtlasImage(caseDir / "atlas.png", c.atlasSize, c.atlasSize);
        ASSERT_NE(texture, nullptr);
        // Both pictures use this one material and texture, so a differing pixel has to come from
        // geometry, colour, blending or order.
        auto material = Material::Create(DragonBonesShader());
        material->SetMainTexture(texture);

        Factory& f = Factory::instance();
        f.ParseTextureAtlasData(dbtest::ReadJson(caseDir / c.atlas), material, "_tmpID");
        auto data = f.ParseDragonBonesData(dbtest::ReadJson(caseDir / c.skeleton), "_tmpID");
        ASSERT_NE(data, nullptr);
        ArmatureComponent* ours = f.BuildArmatureComponent(data->armatureNames[0], "_tmpID");
        dbtest::Forget("_tmpID");
        // Our armature goes through the same steps as the reference's.
        std::shared_ptr<AnimationState> state;
        // The dump step falls through here without effect; our pose after the last step is what
        // gets drawn against the reference's dump.
        for (const Json& step : spec["steps"]) {
            if (step.contains("play")) state = ours->armature()->animation().Play(step["play"]);
            else if (step.contains("advance")) ours->armature()->AdvanceTime(step["advance"].get<double>());
            else if (step.contains("display")) ours->armature()->GetSlot(step["display"])->SetDisplayIndex(step["index"]);
        }
        Vector2 centre;
        float halfHeight;
        // The view is taken from the reference and used for both pictures, so an armature of ours
        // that is shifted or scaled shows up as differing pixels instead of being framed away.
        Frame(reference["dumps"][0], centre, halfHeight);
        auto mine = Render(centre, halfHeight);
        // Has to be hidden before the second picture, or it would be drawn together with the plain
        // meshes.
        ours->object()->SetActive(false);
        Object* plain = PlainMeshes(reference["dumps"][0], material);
        auto theirs = Render(centre, halfHeight);
        Destroy(plain);
        // Both objects go before the next case, whose pictures would otherwise show them too.
        Destroy(ours->object());

        int covered = 0, worst = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                rendertest::Px a = rendertest::At(*mine, x, y), b = rendertest::At(*theirs, x, y);
                worst = std::max(worst, rendertest::MaxDiff(a, b));
                if (a.a > 0) ++covered;
            }
        EXPECT_LE(worst, 1);
        // Guards against two empty pictures passing as equal: of 96 x 96 = 9216 pixels, more than
        // 1152 must be covered by our armature.
        EXPECT_GT(covered, kSize * kSize / 8) << "the armature should fill much of the picture";
        // PLAYER_DRAGONBONES_PICTURES names a folder to keep both pictures in, for looking at them.
        if (const char* keep = std::getenv("PLAYER_DRAGONBONES_PICTURES")) {
            Graphics::SavePng(mine, (fs::path(keep) / (std::string(c.name) + "_ours.png")).string());
            Graphics::SavePng(theirs, (fs::path(keep) / (std::string(c.name) + "_reference.png")).string());
        }
    }
}

}  // namespace
}  // namespace platform::dragonbones
