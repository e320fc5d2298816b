#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/spine/AnimationState.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonClipping.h"

namespace platform::spine {

// A skeleton on a scene object that plays by itself: every frame it steps its animation state and the
// skeleton's time by the frame's delta time, applies the state and updates the world transforms (physics
// stepping with the time), and after the frame's updates rebuilds the mesh its MeshRenderer draws. The
// mesh is in the object's local space (skeleton units); slots are drawn in draw order, clipped by the
// clipping attachments on the way, one sub-mesh per run of attachments on the same page material and
// blend. Vertex colours are premultiplied by alpha, and additive slots have alpha 0, so normal and
// additive slots draw with the page's premultiplied blend; multiply and screen slots draw with copies of
// the page material blending (DstColor, OneMinusSrcAlpha) and (One, OneMinusSrcColor). Slots with a dark
// colour give their vertices it through the renderer's "_DarkColors" (see the "Player/Spine" shader).
// An attachment whose vertices are not finite numbers is left out.
class SkeletonAnimation : public Behaviour {
public:
    explicit SkeletonAnimation(std::shared_ptr<const SkeletonData> data);

    // A new active object (a root of the active scene) with a MeshFilter, a MeshRenderer and a skeleton
    // animation for the data, in the setup pose with its mesh built. Throws SpineArgumentError without data.
    static SkeletonAnimation* NewSkeletonAnimationObject(std::shared_ptr<const SkeletonData> data,
                                                         const std::string& name = "Spine Skeleton");

    Skeleton& skeleton() { return skeleton_; }
    AnimationState& state() { return state_; }
    const std::shared_ptr<const SkeletonData>& skeletonData() const { return data_; }

    // Steps the state and the skeleton's time by `deltaTime` seconds, applies the state and updates the
    // world transforms.
    void Update(float deltaTime);
    // Rebuilds the mesh from the current pose at once.
    void RebuildMesh();

    // Draws with `material` wherever the page material `page` would be drawn (none: the page's own again).
    void SetMaterialOverride(const Material* page, std::shared_ptr<Material> material);
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }

protected:
    void Update() override;
    void LateUpdate() override { RebuildMesh(); }

private:
    struct Run {
        std::shared_ptr<Material> material;
        int indexStart = 0, indexCount = 0;
    };
    // The material a slot of that blend draws with, for the page's material (or its override).
    const std::shared_ptr<Material>& MaterialFor(const std::shared_ptr<Material>& page, BlendMode blend);
    // Appends one attachment's triangles.
    void AddTriangles(const float* world, const float* uvs, int vertexCount, const uint16_t* triangles, int indexCount,
                      const Color& color, const Color& dark, const std::shared_ptr<Material>& material);

    std::shared_ptr<const SkeletonData> data_;
    Skeleton skeleton_;
    AnimationState state_;
    std::shared_ptr<Mesh> mesh_ = Mesh::Create();
    std::unordered_map<const Material*, std::shared_ptr<Material>> overrides_;
    // Multiply and screen copies of page materials, by material and blend.
    std::unordered_map<const Material*, std::shared_ptr<Material>> multiply_, screen_;
    bool warnedOverflow_ = false;
    // Reused from one rebuild to the next.
    std::vector<Vector3> vertices_;
    std::vector<Vector2> uvs_;
    std::vector<Color> colors_;
    std::vector<Vector4> darks_;
    bool anyDark_ = false, darkBlockSet_ = false;
    std::vector<uint16_t> indices_;
    std::vector<float> world_, values_;
    SkeletonClipping clipper_;
    float minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
    std::vector<Run> runs_;
    std::vector<std::shared_ptr<Material>> runMaterials_;
};

}  // namespace platform::spine
