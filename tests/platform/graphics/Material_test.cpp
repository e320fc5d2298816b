/*
 * Checks how a material's values, keywords and blend settings are stored and how they reach a
 * shader program. Most tests read state back through the material's getters. The drawing test
 * renders a quad into a 1 x 1 target and compares the resulting pixel, so it covers the path from
 * property block, material and shader defaults into a running program. A probe shader, registered
 * under a test name, turns its inputs into colour. Because registration is shared state, the
 * fixture resets the registry after each test.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/PropertyBlock.h"
#include "platform/RenderTestHelpers.h"

namespace platform {
namespace {

// A shader that paints "_Tint" and reports a keyword through its red channel, to see what reaches it.
std::shared_ptr<Shader> ProbeShader(const std::string& name) {
    class Probe : public PixelProgram {
    public:
        // Inputs are read once, here; Shade works from these two copies, so a program shows the
        // tint and keyword as they stood when it was built.
        explicit Probe(const ShaderInputs& in)
            : tint_(in.GetColor(Shader::PropertyToID("_Tint"))), on_(in.IsKeywordEnabled("PROBE_ON")) {}
        void Shade(const PixelSpan& s, Color* out) const override {
            for (int i = 0; i < s.count; ++i) out[i] = {on_ ? 1.0f : tint_.r, tint_.g, tint_.b, tint_.a};
        }

    private:
        Color tint_;
        bool on_;
    };
    // The defaults given here are what the fallback test expects back: green 0.5 for "_Tint", 0.25
    // for "_k". The factory builds a new Probe from the inputs it is handed.
    return Shader::Register({name,
                             {ShaderProperty::ColorValue("_Tint", {0, 0.5f, 0, 1}), ShaderProperty::TextureValue("_ToTexture", "black"),
                              ShaderProperty::Float("_k", 0.25f), ShaderProperty::Int("_SrcBlend", 1)},
                             RenderQueue::Transparent,
                             BlendState{},
                             [](const ShaderInputs& in) { return std::make_unique<Probe>(in); }});
}

class MaterialTest : public ::testing::Test {
protected:
    void TearDown() override { Shader::ResetRegistry(); }
};

TEST_F(MaterialTest, ShadersAreFoundByNameAndPropertyIdsAreStable) {
    EXPECT_NE(Shader::Find(Shader::kSpritesDefault), nullptr);
    EXPECT_EQ(Shader::Find("No/Such/Shader"), nullptr);
    auto probe = ProbeShader("Test/Probe");
    EXPECT_EQ(Shader::Find("Test/Probe"), probe);
    int id = Shader::PropertyToID("_k");
    EXPECT_EQ(Shader::PropertyToID("_k"), id);
    // Names are case-sensitive, so "_k" and "_K" must not share an id.
    EXPECT_NE(Shader::PropertyToID("_K"), id);
    EXPECT_EQ(Shader::PropertyName(id), "_k");
    Shader::Unregister("Test/Probe");
    EXPECT_EQ(Shader::Find("Test/Probe"), nullptr);
}

TEST_F(MaterialTest, ValuesFallBackToTheShaderDefaults) {
    Material m(ProbeShader("Test/Probe"));
    EXPECT_FLOAT_EQ(m.GetFloat("_k"), 0.25f);
    EXPECT_EQ(m.GetColor("_Tint"), (Color{0, 0.5f, 0, 1}));
    // A name that neither the material nor the shader knows reads as zero instead of failing.
    EXPECT_FLOAT_EQ(m.GetFloat("_Undeclared"), 0.0f);
    // The declared default "black" does not show up as a texture here: an unset slot reads as
    // null.
    EXPECT_EQ(m.GetTexture("_ToTexture"), nullptr);
    m.SetFloat("_k", 0.75f);
    m.SetInt("_SrcBlend", 5);
    EXPECT_FLOAT_EQ(m.GetFloat(Shader::PropertyToID("_k")), 0.75f);
    EXPECT_EQ(m.GetInt("_SrcBlend"), 5);
    m.SetFloat("_Big", 3.0e10f);
    // 3.0e10 does not fit in an int, so the read saturates at the largest one.
    EXPECT_EQ(m.GetInt("_Big"), 2147483647);
    EXPECT_TRUE(m.HasProperty("_ToTexture"));
    EXPECT_FALSE(m.HasProperty("_Big"));  // stored, but not the shader's
    EXPECT_EQ(m.GetTexturePropertyNames(), std::vector<std::string>{"_ToTexture"});
    EXPECT_EQ(m.renderQueue(), RenderQueue::Transparent);
    // Until this call the queue comes from the shader; afterwards the material's own number wins.
    m.SetRenderQueue(2500);
    EXPECT_EQ(m.renderQueue(), 2500);
}

TEST_F(MaterialTest, SwappingTheShaderKeepsValuesKeywordsAndBlendSettings) {
    Material m(Shader::Find(Shader::kSpritesDefault));
    m.EnableKeyword("BLEND_OVERLAY");
    m.EnableKeyword("SATURATION");
    // Enabling a keyword twice must still list it once, as the comparison after the swap shows.
    m.EnableKeyword("SATURATION");
    m.SetInt("_SrcBlend", 2);
    m.SetInt("_DstBlend", 2);
    m.SetInt("_BlendOp", 0);
    m.SetFloat("_Saturation", 0.5f);
    // The probe declares neither "_DstBlend" nor "_Saturation", yet both must survive, so the swap
    // may not drop values the new shader lacks.
    m.SetShader(ProbeShader("Test/Probe"));
    EXPECT_EQ(m.shaderKeywords(), (std::vector<std::string>{"BLEND_OVERLAY", "SATURATION"}));
    EXPECT_EQ(m.GetInt("_SrcBlend"), 2);
    EXPECT_EQ(m.GetInt("_DstBlend"), 2);
    EXPECT_FLOAT_EQ(m.GetFloat("_Saturation"), 0.5f);
    m.DisableKeyword("SATURATION");
    EXPECT_FALSE(m.IsKeywordEnabled("SATURATION"));
    EXPECT_TRUE(m.IsKeywordEnabled("BLEND_OVERLAY"));
}

TEST_F(MaterialTest, CopiesAreIndependent) {
    Material a(Shader::Find(Shader::kSpritesDefault));
    a.SetColor({1, 0, 0, 1});
    a.EnableKeyword("K");
    Material b(a);
    b.SetColor({0, 1, 0, 1});
    b.DisableKeyword("K");
    EXPECT_EQ(a.color(), (Color{1, 0, 0, 1}));
    EXPECT_TRUE(a.IsKeywordEnabled("K"));
    // The copy has its own values and keywords but points at the same shader object.
    EXPECT_EQ(b.shader(), a.shader());
}

TEST_F(MaterialTest, TextureScaleAndOffsetAreTheStVector) {
    Material m(Shader::Find(Shader::kSpritesDefault));
    EXPECT_EQ(m.mainTextureScale(), (Vector2{1, 1}));
    // Offset and scale share one vector, scale in x and y, offset in z and w, so setting one must
    // leave the other half alone.
    m.SetMainTextureOffset({0.25f, 0.5f});
    m.SetMainTextureScale({2, 3});
    EXPECT_EQ(m.GetVector("_MainTex_ST"), (Vector4{2, 3, 0.25f, 0.5f}));
}

TEST_F(MaterialTest, ProgramsSeeBlockOverMaterialOverDefaultsAndKeywords) {
    auto shader = ProbeShader("Test/Probe");
    auto drawOne = [&](const Material& m, const MaterialPropertyBlock* block) {
        auto rt = RenderTexture::Create(1, 1);
        Graphics::DrawMeshNow(*rendertest::Quad(0, 0, 1, 1), Matrix4x4::Identity(), m, rt, 0, block);
        return rt->GetPixel(0, 0);
    };
    Material m(shader);
    // Nothing is set yet, so the default tint shows: 0.5 x 255 = 127.5, stored as 128.
    EXPECT_EQ(drawOne(m, nullptr), (Color32{0, 128, 0, 255}));
    m.SetColor("_Tint", {0, 0, 1, 1});
    EXPECT_EQ(drawOne(m, nullptr), (Color32{0, 0, 255, 255}));
    MaterialPropertyBlock block;
    block.SetColor("_Tint", {0, 1, 1, 1});
    EXPECT_EQ(drawOne(m, &block), (Color32{0, 255, 255, 255}));
    m.EnableKeyword("PROBE_ON");
    // The block's tint has red 0, so 255 can only come from the keyword.
    EXPECT_EQ(drawOne(m, &block).r, 255);
    // A material without a shader draws nothing.
    Material none(nullptr);
    auto rt = RenderTexture::Create(1, 1);
    // A known grey, 0.2 x 255 = 51, makes any stray drawing visible.
    rt->Clear({0.2f, 0.2f, 0.2f, 1});
    Graphics::DrawMeshNow(*rendertest::Quad(0, 0, 1, 1), Matrix4x4::Identity(), none, rt);
    EXPECT_EQ(rt->GetPixel(0, 0), (Color32{51, 51, 51, 255}));
}

TEST_F(MaterialTest, PropertyBlocksCarryVectorArrays) {
    MaterialPropertyBlock block;
    EXPECT_TRUE(block.isEmpty());
    std::vector<Vector4> values(170, Vector4{1, 2, 3, 4});
    values[169] = {9, 8, 7, 6};
    block.SetVectorArray("_BufferA", values);
    values[169] = {0, 0, 0, 0};  // the block holds its own copy
    EXPECT_EQ(block.GetVectorArray(Shader::PropertyToID("_BufferA")).size(), 170u);
    EXPECT_EQ(block.GetVectorArray(Shader::PropertyToID("_BufferA"))[169], (Vector4{9, 8, 7, 6}));
    block.Clear();
    EXPECT_TRUE(block.GetVectorArray(Shader::PropertyToID("_BufferA")).empty());
}

TEST_F(MaterialTest, UnknownBlendCodesDrawAsAPlainCopy) {
    Material m(Shader::Find(Shader::kSpritesDefault));
    m.SetInt("_SrcBlend", 42);
    m.SetInt("_DstBlend", -3);
    m.SetInt("_BlendOp", 99);
    ShaderInputs in(*m.shader(), &m, nullptr, Matrix4x4::Identity());
    // None of 42, -3 and 99 names a factor or operation, so they resolve to One, Zero and Add,
    // which replaces the target with the source.
    ResolvedBlend b = in.ResolveBlend();
    EXPECT_EQ(b.src, BlendFactor::One);
    EXPECT_EQ(b.dst, BlendFactor::Zero);
    EXPECT_EQ(b.op, BlendOp::Add);
}

}  // namespace
}  // namespace platform
