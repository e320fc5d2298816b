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

namespace platform::spine {

// A skeleton on a scene object that plays by itself: every frame it steps its animation state by the
// frame's delta time, applies it and updates the world transforms, and after the frame's updates rebuilds
// the mesh its MeshRenderer draws. The mesh is in the object's local space (skeleton units); slots are
// drawn in draw order, one sub-mesh per run of attachments on the same page material. Vertex colours are
// premultiplied by alpha, and additive slots have alpha 0, so every page draws with one premultiplied
// blend (see the "Player/Spine" shader).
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

    // Steps the state by `deltaTime` seconds, applies it and updates the world transforms.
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

    std::shared_ptr<const SkeletonData> data_;
    Skeleton skeleton_;
    AnimationState state_;
    std::shared_ptr<Mesh> mesh_ = Mesh::Create();
    std::unordered_map<const Material*, std::shared_ptr<Material>> overrides_;
    bool warnedOverflow_ = false;
    // Reused from one rebuild to the next.
    std::vector<Vector3> vertices_;
    std::vector<Vector2> uvs_;
    std::vector<Color> colors_;
    std::vector<uint16_t> indices_;
    std::vector<float> world_;
    std::vector<Run> runs_;
    std::vector<std::shared_ptr<Material>> runMaterials_;
};

}  // namespace platform::spine
