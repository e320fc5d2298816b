/*
 * Draws a particle list in batches by filling three parallel vector arrays and drawing a
 * ready-made mesh with them. Setup has to run first, as Render does nothing without the material.
 * For each particle one slot is filled in all three arrays; a full batch goes out with the full
 * mesh and the remainder with a second mesh whose index range is cut to fit. The arrays are shared
 * by all batches and overwritten from slot 0 after each draw.
 */
#include "scene/nodes/ShaderUniformRendrer.h"

#include <algorithm>
#include <cmath>

#include "particles/Particle.h"
#include "platform/core/Object.h"
#include "platform/graphics/Graphics.h"
#include "scene/shaders/ParticleShaders.h"

namespace player {

using platform::Vector3;
using platform::Vector4;

namespace {

constexpr float kQuarterTurn = 1.5707964f;
constexpr float kBatchStep = 0.001f;

int BufferAId() {
    static const int id = platform::Shader::PropertyToID("_BufferA");
    return id;
}
int BufferBId() {
    static const int id = platform::Shader::PropertyToID("_BufferB");
    return id;
}
int BufferCId() {
    static const int id = platform::Shader::PropertyToID("_BufferC");
    return id;
}

float Level(float channel) {
    // The negated test is what catches NaN, for which every ordered comparison is false.
    if (!(channel > 0)) return 0;  // also NaN
    // For example 0.5 gives 127.5, which rounds to the even 128.
    return std::nearbyint(std::min(channel, 1.0f) * 255.0f);  // the default rounding: halves to even
}

}  // namespace

std::shared_ptr<platform::Mesh> ShaderUniformRendrer::BuildQuadMesh() {
    std::vector<Vector3> vertices;
    std::vector<platform::Vector2> uv;
    std::vector<uint16_t> indices;
    vertices.reserve(kBatchSize * 4);
    uv.reserve(kBatchSize * 4);
    indices.reserve(kBatchSize * 6);
    for (int k = 0; k < kBatchSize; ++k) {
        // z is the quad's index, 0 to 169, the same number as the particle's slot in the arrays.
        const auto z = static_cast<float>(k);
        vertices.insert(vertices.end(), {{-1, 1, z}, {1, 1, z}, {1, -1, z}, {-1, -1, z}});
        uv.insert(uv.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
        // Four vertices per quad: quad 2 starts at vertex 8 and uses 8, 9, 10 and 10, 11, 8. The
        // highest index is 679, well within 16 bits.
        const auto q = static_cast<uint16_t>(4 * k);
        indices.insert(indices.end(), {q, static_cast<uint16_t>(q + 1), static_cast<uint16_t>(q + 2),
                                       static_cast<uint16_t>(q + 2), static_cast<uint16_t>(q + 3), q});
    }
    auto mesh = platform::Mesh::Create();
    mesh->SetVertices(vertices);
    mesh->SetUVs(uv);
    mesh->SetTriangles(indices, 0, false);
    // Set by hand because the unit corners say nothing about where the particles are drawn.
    mesh->SetBounds({{0, 0, 0}, {5000, 5000, 5000}});
    return mesh;
}

void ShaderUniformRendrer::Setup(std::shared_ptr<platform::Texture2D> texture) {
    material_ = platform::Material::Create(ParticleShaders::Uniform());
    material_->SetMainTexture(std::move(texture));
    fullMesh_ = BuildQuadMesh();
    // A mesh of its own, since Render changes its index range; the full mesh must keep all 170
    // quads.
    partialMesh_ = BuildQuadMesh();
    bufferA_.fill({});
    bufferB_.fill({});
    bufferC_.fill({});
}

// Red 1, green 0.5 and blue 0 give 255 + 256 * 128 = 33023. The largest result, 16777215, is still
// a whole number a float holds exactly.
float ShaderUniformRendrer::PackColour(platform::Color colour) {
    return Level(colour.r) + 256.0f * Level(colour.g) + 65536.0f * Level(colour.b);
}

void ShaderUniformRendrer::FillEntries(const Particle& p, Vector4& a, Vector4& b, Vector4& c) {
    // A particle without a visual gets zero bounds and a zero atlas rectangle, so its quad has no
    // size.
    const Vector4 bounds = p.visual ? p.visual->Bounds() : Vector4{};
    bool rotated = false;
    b = p.visual ? p.visual->AtlasRect(p.age, rotated) : Vector4{};
    const float hw = bounds.x, hh = bounds.y, cx = bounds.z * p.scale.x, cy = bounds.w * p.scale.y;
    const float r = p.rotation, cs = std::cos(r), sn = std::sin(r);
    // The visual's centre offset turns with the particle: an offset of (10, 0) at a quarter turn
    // moves the quad by (0, 10).
    const float x = p.position.x + cs * cx - sn * cy, y = p.position.y + sn * cx + cs * cy;
    // A frame stored turned in the atlas is drawn as that turned quad, turned back by a quarter.
    a = rotated ? Vector4{hh * p.scale.y, hw * p.scale.x, x, y} : Vector4{hw * p.scale.x, hh * p.scale.y, x, y};
    // The quarter turn here belongs with the swapped half sizes above; changing one without the
    // other would distort turned frames.
    c = {rotated ? r + kQuarterTurn : r, p.blendFactor(), PackColour(p.colour), p.colour.a};
}

void ShaderUniformRendrer::Render(const ParticleList& particles) {
    if (!material_ || !object()->activeInHierarchy()) return;
    Vector3 position = transform().position();
    int i = 0;
    for (const Particle& particle : particles) {
        FillEntries(particle, bufferA_[i], bufferB_[i], bufferC_[i]);
        // With 200 particles the first 170 are drawn here and 30 remain for the partial mesh. With
        // exactly 170, i returns to 0 and there is no second draw.
        if (i == kBatchSize - 1) {
            Draw(fullMesh_, position);
            position.z -= kBatchStep;
            i = 0;
        } else {
            ++i;
        }
    }
    if (i >= 1) {
        // Six indices per quad, so 30 particles draw 180 indices.
        partialMesh_->SetSubMesh(0, {0, 6 * i, platform::MeshTopology::Triangles});
        Draw(partialMesh_, position);
    }
}

void ShaderUniformRendrer::Draw(const std::shared_ptr<platform::Mesh>& mesh, Vector3 position) {
    // The arrays go over whole, even for a partial batch; slots past the count may hold older
    // particles, and the mesh's index range keeps them from being drawn.
    block_.SetVectorArray(BufferAId(), bufferA_);
    block_.SetVectorArray(BufferBId(), bufferB_);
    block_.SetVectorArray(BufferCId(), bufferC_);
    // Uses the position passed in, not the transform's own, because it carries the depth step
    // between batches.
    const auto matrix = platform::Matrix4x4::TRS(position, transform().rotation(), transform().lossyScale());
    platform::Graphics::DrawMesh(mesh, matrix, material_, object()->layer(), nullptr, 0, &block_);
}

void ShaderUniformRendrer::SetVisible(bool visible) { object()->SetActive(visible); }

void ShaderUniformRendrer::SetColor(platform::Color color, float saturation) {
    if (!material_) return;
    material_->SetColor(color);
    material_->SetFloat("_Saturation", saturation);
    if (std::fabs(saturation - 1.0f) > 0.001f && !saturationOn_) {
        material_->EnableKeyword("SATURATION");
        saturationOn_ = true;
    }
}

void ShaderUniformRendrer::Release() { platform::Destroy(object()); }

}  // namespace player
