// The skeleton animation behaviour: it plays by itself with the frame loop and builds one mesh, one
// sub-mesh per run of attachments on the same page material, with premultiplied vertex colours.

#include "platform/spine/SpineTestSupport.h"

#include "platform/WorldFixture.h"
#include "platform/core/Time.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/spine/SkeletonAnimation.h"
#include "platform/spine/SpineShader.h"

namespace {

using namespace spinetest;
using namespace platform;

// Each test gets its own fixture object, so changing a skeleton or a material in one test cannot
// leak into the next.
class SkeletonAnimationTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        shader = sp::RegisterSpineShader();
        const std::string atlasText = testsupport::ReadFile(Fixture("hero.atlas"));
        atlas = std::make_shared<sp::Atlas>(atlasText, BlankPages(atlasText), Material::Create(shader));
        // The reader gets the same atlas the tests hold, so the renderer's materials can be
        // compared with atlas->materials() by pointer.
        data = sp::SkeletonJson({atlas}).ReadSkeletonData(testsupport::ReadFile(Fixture("hero.json")), "hero.json");
    }

    std::shared_ptr<Shader> shader;
    std::shared_ptr<sp::Atlas> atlas;
    std::shared_ptr<sp::SkeletonData> data;
};

TEST_F(SkeletonAnimationTest, PlaysWithTheFrameLoopLikeTheStateSteppedByHand) {
    auto* animation = sp::SkeletonAnimation::NewSkeletonAnimationObject(data);
    animation->state().SetAnimation(0, "walk", true);
    // The reference shares the data but has its own pose and clock, which only the loop below
    // moves.
    sp::Skeleton reference(data);
    sp::AnimationState state(data);
    state.SetAnimation(0, "walk", true);
    // Both sides take the same five steps of 0.07 s. One step of 0.35 s could round differently
    // and fail the tight float comparison.
    for (int i = 0; i < 5; ++i) {
        Frames(1, 0.07f);
        // The order matters: the time moves on, the pose is written to the bones, then their world
        // values, compared below, are worked out from it.
        state.Update(0.07f);
        state.Apply(reference);
        reference.UpdateWorldTransform();
    }
    for (size_t b = 0; b < reference.bones().size(); ++b) {
        EXPECT_FLOAT_EQ(animation->skeleton().bones()[b].worldX, reference.bones()[b].worldX);
        EXPECT_FLOAT_EQ(animation->skeleton().bones()[b].a, reference.bones()[b].a);
    }
    // The mesh follows the pose by the end of the frame.
    std::vector<float> world(8);
    const sp::Slot* head = animation->skeleton().FindSlot("head");
    head->attachment()->ComputeWorldVertices(animation->skeleton(), *head, world.data());
    const auto& vertices = animation->mesh()->vertices();
    // The head's place in the mesh depends on what is drawn before it, so its first corner is
    // searched for among all the vertices.
    EXPECT_TRUE(std::any_of(vertices.begin(), vertices.end(), [&](const Vector3& v) {
        return std::fabs(v.x - world[0]) < 1e-4f && std::fabs(v.y - world[1]) < 1e-4f;
    }));
}

TEST_F(SkeletonAnimationTest, OneSubMeshPerRunOfAPageMaterial) {
    auto* animation = sp::SkeletonAnimation::NewSkeletonAnimationObject(data);
    animation->skeleton().SetSkin("red");
    // Setting the slots up after the skin lets them take their attachments from it. No frame runs
    // in this test, so the mesh is rebuilt by hand.
    animation->skeleton().SetSlotsToSetupPose();
    animation->RebuildMesh();
    // Draw order cape, arm-l | skirt | torso, head | eye, glow | arm-r on pages 1 | 2 | 1 | 2 | 1.
    const auto& materials = animation->GetComponent<MeshRenderer>()->sharedMaterials();
    auto pages = atlas->materials();
    // Two pages give five entries, because joining runs across a page change would alter the draw
    // order.
    ASSERT_EQ(materials.size(), 5u);
    EXPECT_EQ(materials, (std::vector<std::shared_ptr<Material>>{pages[0], pages[1], pages[0], pages[1], pages[0]}));
    const Mesh& mesh = *animation->mesh();
    ASSERT_EQ(mesh.subMeshCount(), 5);
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 12 + 6);  // cape mesh, arm quad
    EXPECT_EQ(mesh.GetSubMesh(1).indexCount, 12);      // skirt mesh
    EXPECT_EQ(mesh.GetSubMesh(2).indexCount, 12);
    EXPECT_EQ(mesh.GetSubMesh(3).indexCount, 12);
    EXPECT_EQ(mesh.GetSubMesh(4).indexCount, 6);
    // The earlier runs take 18 + 12 + 12 + 12 = 54 indices, so the last starts at 54 and ends the
    // list at 60.
    EXPECT_EQ(mesh.GetSubMesh(4).indexStart + 6, static_cast<int>(mesh.indices().size()));
    EXPECT_EQ(animation->GetComponent<MeshFilter>()->sharedMesh(), animation->mesh());
}

TEST_F(SkeletonAnimationTest, VertexColoursArePremultipliedAndAdditiveSlotsHaveNoAlpha) {
    auto* animation = sp::SkeletonAnimation::NewSkeletonAnimationObject(data);
    const Mesh& mesh = *animation->mesh();
    // Setup draw order without a skin: cape (6 vertices), arm-l (4), torso, head, eye, glow, arm-r.
    const size_t armL = 6, glow = 6 + 4 * 4;
    const Color arm = mesh.colors()[armL];
    // With alpha 1, premultiplying leaves the red as it was, 224/255.
    EXPECT_NEAR(arm.r, 0xe0 / 255.0f, 1e-6);
    EXPECT_NEAR(arm.a, 1.0f, 1e-6);
    const Color g = mesh.colors()[glow];
    // The glow's alpha of 192/255, about 0.753, scales its colour: green becomes 128/255 · 0.753,
    // about 0.378.
    const float a = 0xc0 / 255.0f;
    EXPECT_NEAR(g.r, 1.0f * a, 1e-6);
    EXPECT_NEAR(g.g, 0x80 / 255.0f * a, 1e-6);
    // In premultiplied blending, alpha 0 keeps the backdrop whole and adds the colour to it, so an
    // additive slot can share a sub-mesh with ordinary ones.
    EXPECT_EQ(g.a, 0.0f);
    // Texture coordinates count from the bottom of the page here, from its top in the atlas.
    const auto& uvs = animation->skeleton().FindSlot("glow")->attachment()->uvs();
    EXPECT_NEAR(mesh.uv()[glow].y, 1 - uvs[1], 1e-6);
}

TEST_F(SkeletonAnimationTest, InvisibleSlotsAndMaterialOverrides) {
    auto* animation = sp::SkeletonAnimation::NewSkeletonAnimationObject(data);
    const size_t all = animation->mesh()->vertices().size();
    animation->skeleton().FindSlot("glow")->color.a = 0;
    // A copy is equal in content but has its own address, which is what the checks below compare.
    auto own = std::make_shared<Material>(*atlas->materials()[0]);
    animation->SetMaterialOverride(atlas->materials()[0].get(), own);
    animation->RebuildMesh();
    EXPECT_EQ(animation->mesh()->vertices().size(), all - 4) << "a slot without alpha adds nothing";
    for (const auto& m : animation->GetComponent<MeshRenderer>()->sharedMaterials()) EXPECT_NE(m, atlas->materials()[0]);
    EXPECT_EQ(animation->GetComponent<MeshRenderer>()->sharedMaterials()[0], own);
    // A null material takes the override away, and the next rebuild uses the page's own again.
    animation->SetMaterialOverride(atlas->materials()[0].get(), nullptr);
    animation->RebuildMesh();
    EXPECT_EQ(animation->GetComponent<MeshRenderer>()->sharedMaterials()[0], atlas->materials()[0]);
}

TEST_F(SkeletonAnimationTest, WhatPassesTheSixteenBitLimitIsLeftOutWithOneWarning) {
    // Two slots, each a mesh of 40000 vertices: only the first fits.
    Json j = Json::parse(R"({"skeleton": {"spine": "4.2.1"}, "bones": [{"name": "root"}],
        "slots": [{"name": "a", "bone": "root", "attachment": "m"}, {"name": "b", "bone": "root", "attachment": "m"}],
        "skins": [{"name": "default", "attachments": {}}]})");
    Json mesh = {{"type", "mesh"}, {"path", "eye"}, {"uvs", Json::array()}, {"vertices", Json::array()}, {"triangles", {0, 1, 2}}};
    // Each list gets 80000 numbers, an x and a y per vertex. Equal lengths mark the mesh as
    // unweighted.
    for (int i = 0; i < 40000; ++i)
        for (int k = 0; k < 2; ++k) mesh["uvs"].push_back(0.5), mesh["vertices"].push_back(i % 100);
    j["skins"][0]["attachments"]["a"]["m"] = mesh;
    j["skins"][0]["attachments"]["b"]["m"] = mesh;
    auto big = sp::SkeletonJson({atlas}).ReadSkeletonData(j.dump(), "big.json");
    // Cleared after loading, so that only messages from building the mesh are counted.
    log.Clear();
    auto* animation = sp::SkeletonAnimation::NewSkeletonAnimationObject(big);
    // Creating the object has already built the mesh once. This second build passes the limit
    // again, yet the warning must not be repeated.
    animation->RebuildMesh();
    // Both slots would need 80000 vertices, more than 16-bit indices can address; the second is
    // dropped whole, not cut to fit.
    EXPECT_EQ(animation->mesh()->vertexCount(), 40000);
    EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 1u);
}

}  // namespace
