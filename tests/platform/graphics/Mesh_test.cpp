#include <gtest/gtest.h>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/Sprite.h"
#include "platform/RenderTestHelpers.h"

namespace platform {
namespace {

// The particle renderers' layout: 170 quads in one mesh, quad k with its vertices at z = k.
std::shared_ptr<Mesh> QuadBatch(int quads) {
    auto mesh = Mesh::Create();
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<uint16_t> idx;
    for (int k = 0; k < quads; ++k) {
        float z = static_cast<float>(k);
        v.insert(v.end(), {{-1, 1, z}, {1, 1, z}, {1, -1, z}, {-1, -1, z}});
        uv.insert(uv.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        uint16_t b = static_cast<uint16_t>(4 * k);
        idx.insert(idx.end(), {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 2),
                               static_cast<uint16_t>(b + 3), b});
    }
    mesh->SetVertices(v);
    mesh->SetUVs(uv);
    mesh->SetTriangles(idx, 0, false);
    mesh->SetBounds({{0, 0, 0}, {5000, 5000, 5000}});
    return mesh;
}

TEST(Mesh, TrianglesAreCheckedAndSubMeshesKeepTheirOwnIndices) {
    auto m = rendertest::Quad(0, 0, 2, 1);
    EXPECT_EQ(m->bounds(), (Bounds{{1, 0.5f, 0}, {1, 0.5f, 0}}));
    const uint16_t bad[3] = {0, 1, 4};
    EXPECT_THROW(m->SetTriangles(bad), GraphicsError);
    const uint16_t odd[4] = {0, 1, 2, 3};
    EXPECT_THROW(m->SetTriangles(odd), GraphicsError);
    const uint16_t second[3] = {1, 3, 2};
    m->SetTriangles(second, 1);
    EXPECT_EQ(m->subMeshCount(), 2);
    EXPECT_EQ(m->GetIndices(0), (std::vector<uint16_t>{0, 2, 1, 2, 3, 1}));
    EXPECT_EQ(m->GetIndices(1), (std::vector<uint16_t>{1, 3, 2}));
    const uint16_t first[3] = {0, 1, 2};
    m->SetTriangles(first, 0);
    EXPECT_EQ(m->GetIndices(1), (std::vector<uint16_t>{1, 3, 2}));
    EXPECT_EQ(m->indices().size(), 6u);
}

TEST(Mesh, PartialSubMeshDrawsOnlyItsRangeAndOutOfRangeIsSkipped) {
    // Quads stacked by z and spread by a vertex program would cover each other; here the mesh is drawn
    // as it stands, scaled so quad k covers the same pixel square: the counts show through additive blending.
    auto mesh = QuadBatch(170);
    auto m = Material::Create(Shader::Find(Shader::kSpritesDefault));
    m->SetColor({0.02f, 0, 0, 1});
    m->SetInt("_SrcBlend", 1);
    m->SetInt("_DstBlend", 1);
    auto draw = [&](SubMeshDescriptor d) {
        mesh->SetSubMesh(0, d);
        auto rt = RenderTexture::Create(2, 2);
        Graphics::DrawMeshNow(*mesh, TranslationMatrix({1, 1, 0}), *m, rt);
        return rt->GetPixel(0, 0).r;
    };
    EXPECT_EQ(draw({0, 6 * 170}), 255);  // 170 × 5 levels, saturated
    EXPECT_EQ(draw({0, 6 * 3}), 15);     // three quads
    EXPECT_EQ(draw({6 * 169, 6 * 10}), 5);  // runs past the buffer: only the last quad
}

// A vertex program in the particle renderers' manner: quad k is placed by entry k of a vector array
// handed in through a property block ((half width, half height, centre x, centre y)).
TEST(Mesh, VertexProgramsPlaceQuadsFromPropertyBlockArrays) {
    class Placed : public PixelProgram {
    public:
        explicit Placed(const ShaderInputs& in) {
            auto a = in.GetVectorArray(Shader::PropertyToID("_BufferA"));
            buffer_.assign(a.begin(), a.end());
        }
        void Vertex(const VertexInput& in, VertexOutput& out) const override {
            size_t k = static_cast<size_t>(in.position.z);
            Vector4 b = k < buffer_.size() ? buffer_[k] : Vector4{};
            out.position = {b.z + in.position.x * b.x, b.w + in.position.y * b.y, 0};
            out.varyings.u = in.uv.x;
            out.varyings.v = in.uv.y;
        }
        void Shade(const PixelSpan& s, Color* out) const override {
            for (int i = 0; i < s.count; ++i) out[i] = {1, 1, 1, 1};
        }

    private:
        std::vector<Vector4> buffer_;
    };
    auto shader = Shader::Register({"Test/Placed", {}, RenderQueue::Transparent, BlendState{},
                                    [](const ShaderInputs& in) { return std::make_unique<Placed>(in); }});
    auto mesh = QuadBatch(170);
    mesh->SetSubMesh(0, {0, 6 * 2});
    MaterialPropertyBlock block;
    std::vector<Vector4> buffer(170);
    buffer[0] = {1, 1, 2, 2};  // pixels 1..2 × 1..2
    buffer[1] = {0.5f, 2, 6.5f, 4};  // pixel column 6, rows 2..5
    block.SetVectorArray("_BufferA", buffer);
    Material m(shader);
    auto rt = RenderTexture::Create(8, 8);
    Graphics::DrawMeshNow(*mesh, Matrix4x4::Identity(), m, rt, 0, &block);
    std::string picture;
    for (int y = 7; y >= 0; --y) {
        for (int x = 0; x < 8; ++x) picture += rt->GetPixel(x, y).a ? '#' : '.';
        picture += '\n';
    }
    EXPECT_EQ(picture,
              "........\n"
              "........\n"
              "......#.\n"
              "......#.\n"
              "......#.\n"
              ".##...#.\n"
              ".##.....\n"
              "........\n");
    Shader::Unregister("Test/Placed");
}

TEST(Mesh, PointsDrawOnePixelEach) {
    auto mesh = Mesh::Create();
    const Vector3 v[3] = {{0.5f, 0.5f, 0}, {2.9f, 1.1f, 0}, {7, 7, 0}};
    const uint16_t idx[3] = {0, 1, 2};
    mesh->SetVertices(v);
    mesh->SetIndices(idx, MeshTopology::Points);
    Material m(Shader::Find(Shader::kUnlitTexture));
    auto rt = RenderTexture::Create(4, 4);
    Graphics::DrawMeshNow(*mesh, Matrix4x4::Identity(), m, rt);
    int lit = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) lit += rt->GetPixel(x, y).a == 255;
    EXPECT_EQ(lit, 2);
    EXPECT_EQ(rt->GetPixel(2, 1).r, 255);
}

TEST(Sprite, GeometryFollowsRectPivotAndPixelsPerUnit) {
    auto tex = Texture2D::Create(64, 32);
    // An image node's sprite: whole texture, pivot at the lower-left corner, one pixel per unit.
    auto whole = Sprite::Create(tex, {0, 0, 64, 32}, {0, 0}, 1, 1, SpriteMeshType::FullRect);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->bounds(), (Bounds{{32, 16, 0}, {32, 16, 0}}));
    auto part = Sprite::Create(tex, {16, 8, 32, 16}, {0.5f, 0.5f}, 16);
    auto v = part->vertices();
    EXPECT_EQ(v[0], (Vector3{-1, -0.5f, 0}));
    EXPECT_EQ(v[3], (Vector3{1, 0.5f, 0}));
    auto uv = part->uv();
    EXPECT_EQ(uv[0], (Vector2{0.25f, 0.25f}));
    EXPECT_EQ(uv[3], (Vector2{0.75f, 0.75f}));
    EXPECT_EQ(part->pivot(), (Vector2{16, 8}));
    EXPECT_EQ(Sprite::Create(tex, {40, 0, 32, 32}, {0, 0}), nullptr);  // outside the texture
    EXPECT_EQ(Sprite::Create(nullptr, {0, 0, 1, 1}, {0, 0}), nullptr);
    EXPECT_EQ(Sprite::Create(tex, {0, 0, 1, 1}, {0, 0}, 0), nullptr);
}

}  // namespace
}  // namespace platform
