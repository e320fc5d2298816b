// The transition overlay's rectangle, material and setters, and the quad meshes.

#include <gtest/gtest.h>

#include "platform/WorldFixture.h"
#include "platform/graphics/RenderTexture.h"
#include "scene/QuadMesh.h"
#include "scene/SceneTransitionOverlay.h"

namespace {

using platform::Vector2;
using platform::Vector3;
using player::QuadMesh;
using player::SceneTransitionOverlay;

// Drives the overlay component and the quad mesh factory inside a headless engine world. Two
// registered shaders differ in one point, whether they declare _ToTexture, which is what the
// overlay's hasToTexture flag follows. Each overlay test starts with a component that has no
// shader yet, then either assigns _shader and runs a frame or calls UseShader; both ways lead to a
// single material that the setters write to and the tests read back. The quad mesh test needs no
// world and calls the factory directly.
class Overlay : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The registry is shared by the whole process, so it is emptied before registering here
        // and again in TearDown.
        platform::Shader::ResetRegistry();
        withTo = platform::Shader::Register({"Tests/WithTo",
                                             {platform::ShaderProperty::TextureValue("_MainTex"),
                                              platform::ShaderProperty::TextureValue("_ToTexture")},
                                             platform::RenderQueue::Overlay, {}, nullptr});
        withoutTo = platform::Shader::Register(
            {"Tests/WithoutTo", {platform::ShaderProperty::TextureValue("_MainTex")}, platform::RenderQueue::Overlay, {}, nullptr});
        // No frame has run yet, so a test can still set _shader before the component starts. The
        // object owns the component; this is a plain pointer to it.
        overlay = platform::Object::Create("Overlay")->AddComponent<SceneTransitionOverlay>();
    }
    void TearDown() override {
        platform::Shader::ResetRegistry();
        WorldTest::TearDown();
    }

    std::shared_ptr<platform::Shader> withTo, withoutTo;
    SceneTransitionOverlay* overlay = nullptr;
};

TEST_F(Overlay, BuildsATwoByTwoRectangleAndOneMaterialOnceAndSwapsOnlyTheShader) {
    overlay->_shader = withTo;
    Frames(1);  // started with a shader: built
    ASSERT_NE(overlay->meshRenderer.get(), nullptr);
    // Kept to show below that a change of shader reuses this material.
    auto material = overlay->material;
    ASSERT_NE(material, nullptr);
    EXPECT_TRUE(overlay->hasToTexture);
    auto* filter = overlay->object()->GetComponent<platform::MeshFilter>();
    const auto& mesh = *filter->sharedMesh();
    std::vector<Vector3> corners(mesh.vertices().begin(), mesh.vertices().end());
    EXPECT_EQ(corners, (std::vector<Vector3>{{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}));

    overlay->UseShader(withoutTo, "progress");
    EXPECT_EQ(overlay->material, material);
    EXPECT_EQ(material->shader(), withoutTo);
    EXPECT_FALSE(overlay->hasToTexture);  // the transitions then never capture the live scene
    // UseShader after the first build must not add a second renderer to the object.
    EXPECT_EQ(overlay->object()->GetComponents<platform::MeshRenderer>().size(), 1u);

    // The same shader again: only the progress property changes.
    overlay->UseShader(withoutTo, "other");
    EXPECT_EQ(overlay->progressPropertyId, platform::Shader::PropertyToID("other"));
    EXPECT_EQ(overlay->material, material);
}

TEST_F(Overlay, SettersNameTheirPropertiesAndClampTheProgress) {
    // No frame runs in this test, so the material has to exist as soon as this call returns.
    overlay->UseShader(withTo, "progress");
    auto& m = *overlay->material;
    struct Case {
        float in, out;
    } progress[] = {{-0.5f, 0}, {1.7f, 1}, {0.25f, 0.25f}};
    // −0.5 is raised to 0, 1.7 is lowered to 1, and 0.25 lies inside the range and passes
    // unchanged.
    for (auto c : progress) {
        overlay->SetProgress(c.in);
        EXPECT_EQ(m.GetFloat("progress"), c.out) << c.in;
    }

    auto picture = platform::RenderTexture::Create(1920, 1080);
    overlay->SetFromTexture(picture);
    EXPECT_EQ(m.mainTexture(), picture);
    // The ratio is width over height, here about 1.78.
    EXPECT_EQ(m.GetFloat("ratio"), 1920.0f / 1080.0f);
    // Null does not clear the slot: the shared black texture takes the picture's place.
    overlay->SetFromTexture(nullptr);
    EXPECT_EQ(m.mainTexture(), platform::Texture2D::blackTexture());
    EXPECT_EQ(m.GetFloat("ratio"), 1920.0f / 1080.0f);  // left as it was
    overlay->SetToTexture(picture);
    EXPECT_EQ(m.GetTexture("_ToTexture"), picture);
    overlay->SetToTexture(nullptr);
    EXPECT_EQ(m.GetTexture("_ToTexture"), platform::Texture2D::blackTexture());

    // SetTexture puts an underscore before the name and "Tex" after it, while SetVector and
    // SetFloat add only the underscore.
    overlay->SetTexture("Mask", picture);
    EXPECT_EQ(m.GetTexture("_MaskTex"), picture);
    overlay->SetVector("Color", {0.5f, 0.25f, 1, 1});
    EXPECT_EQ(m.GetVector("_Color"), (platform::Vector4{0.5f, 0.25f, 1, 1}));
    overlay->SetFloat("Soft", 0.3f);
    EXPECT_EQ(m.GetFloat("_Soft"), 0.3f);

    // Visibility is the active flag of the whole object, not a switch on the renderer.
    overlay->SetOverlayVisible(false);
    EXPECT_FALSE(overlay->object()->activeSelf());
    overlay->SetOverlayVisible(true);
    EXPECT_TRUE(overlay->object()->activeSelf());
}

TEST(QuadMeshes, PlaceTheirPivotAtTheOriginAndSpanTheirTextureRange) {
    struct Case {
        float w, h;
        Vector2 pivot, uvMin, uvMax;
        std::vector<Vector3> corners;
    } cases[] = {
        {2, 1, {0.5f, 0.5f}, {0, 0}, {1, 1}, {{-1, -0.5f, 0}, {1, -0.5f, 0}, {-1, 0.5f, 0}, {1, 0.5f, 0}}},
        {4, 3, {0, 0}, {0.1f, 0.2f}, {0.9f, 0.8f}, {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {4, 3, 0}}},
        {4, 2, {1, 1}, {0, 0}, {1, 1}, {{-4, -2, 0}, {0, -2, 0}, {-4, 0, 0}, {0, 0, 0}}},
    };
    // A corner is its share of the size minus the pivot's share. For 4 × 2 with pivot (1, 1), x
    // runs from 0 − 4 to 4 − 4 and y from 0 − 2 to 2 − 2.
    for (const Case& c : cases) {
        auto mesh = QuadMesh::Create(c.w, c.h, c.pivot, c.uvMin, c.uvMax);
        EXPECT_EQ(std::vector<Vector3>(mesh->vertices().begin(), mesh->vertices().end()), c.corners);
        std::vector<Vector2> uv(mesh->uv().begin(), mesh->uv().end());
        // Same order as the corners: lower left, lower right, upper left, upper right.
        EXPECT_EQ(uv, (std::vector<Vector2>{{c.uvMin.x, c.uvMin.y}, {c.uvMax.x, c.uvMin.y}, {c.uvMin.x, c.uvMax.y}, {c.uvMax.x, c.uvMax.y}}));
        auto triangles = mesh->GetIndices(0);
        // Both triangles share the edge between corners 1 and 2 and wind the same way, so the quad
        // faces one side.
        EXPECT_EQ(std::vector<int>(triangles.begin(), triangles.end()), (std::vector<int>{0, 2, 1, 2, 3, 1}));
        EXPECT_NE(QuadMesh::Create(c.w, c.h, c.pivot, c.uvMin, c.uvMax), mesh);  // a new mesh each time
    }
}

}  // namespace
