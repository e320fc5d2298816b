#pragma once

#include <array>
#include <memory>

#include "particles/ParticleRenderer.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/PropertyBlock.h"
#include "platform/graphics/Texture.h"

namespace player {

// The renderer every particle simulation draws with: all particles as quads of one pre-built mesh of 170
// quads, each particle's size, place, atlas frame, rotation and colour handed to the shader
// "Player/Particles ShaderUniform" in three vector arrays, 170 particles per draw. Each further batch of
// the same frame is drawn 0.001 nearer. Nothing is made per frame. Draws only while its object is active.
class ShaderUniformRendrer : public ParticleRenderer {
public:
    static constexpr int kBatchSize = 170;
    using Buffer = std::array<platform::Vector4, kBatchSize>;

    // Builds the material on the atlas texture, the two quad meshes and the buffers.
    void Setup(std::shared_ptr<platform::Texture2D> texture);

    void Render(const ParticleList& particles) override;
    void SetVisible(bool visible) override;
    // The material's colour and "_Saturation"; "SATURATION" goes on once the saturation differs from 1 by
    // more than 0.001, and stays on. Nothing before Setup.
    void SetColor(platform::Color color, float saturation) override;
    void Release() override;

    // A colour as R + 256 G + 65536 B, each channel clamped to 0..1 and rounded to 0..255 (halves to even);
    // the alpha is not packed.
    static float PackColour(platform::Color colour);
    // The entries of one particle for its quad: (_BufferA, _BufferB, _BufferC).
    static void FillEntries(const Particle& particle, platform::Vector4& a, platform::Vector4& b, platform::Vector4& c);
    // 170 quads, corners (±1, ±1) with the quad's index as z, in a 10000 cube of bounds.
    static std::shared_ptr<platform::Mesh> BuildQuadMesh();

    const std::shared_ptr<platform::Material>& material() const { return material_; }
    const std::shared_ptr<platform::Mesh>& fullMesh() const { return fullMesh_; }
    const std::shared_ptr<platform::Mesh>& partialMesh() const { return partialMesh_; }
    bool saturationKeywordOn() const { return saturationOn_; }

private:
    void Draw(const std::shared_ptr<platform::Mesh>& mesh, platform::Vector3 position);

    std::shared_ptr<platform::Material> material_;
    std::shared_ptr<platform::Mesh> fullMesh_, partialMesh_;
    bool saturationOn_ = false;
    Buffer bufferA_{}, bufferB_{}, bufferC_{};
    platform::MaterialPropertyBlock block_;
};

}  // namespace player
