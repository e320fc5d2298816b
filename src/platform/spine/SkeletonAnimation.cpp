#include "platform/spine/SkeletonAnimation.h"

#include <algorithm>
#include <limits>

#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/services/Log.h"
#include "platform/spine/SpineError.h"

namespace platform::spine {

namespace {

const std::shared_ptr<const SkeletonData>& Required(const std::shared_ptr<const SkeletonData>& data) {
    if (!data) throw SpineArgumentError("A skeleton animation needs skeleton data");
    return data;
}

}  // namespace

SkeletonAnimation::SkeletonAnimation(std::shared_ptr<const SkeletonData> data)
    : data_(Required(data)), skeleton_(data_), state_(data_) {
    skeleton_.UpdateWorldTransform();
}

SkeletonAnimation* SkeletonAnimation::NewSkeletonAnimationObject(std::shared_ptr<const SkeletonData> data,
                                                                 const std::string& name) {
    Required(data);
    Object* object = Object::Create(name);
    object->AddComponent<MeshFilter>();
    object->AddComponent<MeshRenderer>();
    auto* animation = object->AddComponent<SkeletonAnimation>(std::move(data));
    animation->RebuildMesh();
    return animation;
}

void SkeletonAnimation::Update() { Update(Time::deltaTime()); }

void SkeletonAnimation::Update(float deltaTime) {
    state_.Update(deltaTime);
    state_.Apply(skeleton_);
    skeleton_.UpdateWorldTransform();
}

void SkeletonAnimation::SetMaterialOverride(const Material* page, std::shared_ptr<Material> material) {
    if (material) overrides_[page] = std::move(material);
    else overrides_.erase(page);
}

void SkeletonAnimation::RebuildMesh() {
    vertices_.clear();
    uvs_.clear();
    colors_.clear();
    indices_.clear();
    runs_.clear();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    float minX = kInf, minY = kInf, maxX = -kInf, maxY = -kInf;

    for (Slot* slot : skeleton_.drawOrder()) {
        Attachment* attachment = slot->attachment();
        if (!attachment || !slot->bone().active || !attachment->region || !attachment->region->page) continue;
        const Color c = skeleton_.color * slot->color * attachment->color;
        const int n = attachment->vertexCount();
        if (c.a <= 0 || n == 0) continue;
        if (vertices_.size() + static_cast<size_t>(n) > 65535) {
            // 16-bit indices: what does not fit is left out rather than drawn wrong.
            if (!warnedOverflow_) Log::Warning("Spine skeleton " + data_->name + " has more than 65535 vertices to draw; the rest is left out");
            warnedOverflow_ = true;
            break;
        }
        world_.resize(static_cast<size_t>(n) * 2);
        attachment->ComputeWorldVertices(skeleton_, *slot, world_.data());
        const std::vector<float>& uv = attachment->uvs();
        const uint16_t base = static_cast<uint16_t>(vertices_.size());
        const Color premultiplied{c.r * c.a, c.g * c.a, c.b * c.a, slot->data().blend == BlendMode::Additive ? 0.0f : c.a};
        for (int i = 0; i < n; ++i) {
            float x = world_[static_cast<size_t>(2 * i)], y = world_[static_cast<size_t>(2 * i + 1)];
            vertices_.push_back({x, y, 0});
            // The atlas counts v from the page's top; textures here from the bottom.
            uvs_.push_back({uv[static_cast<size_t>(2 * i)], 1 - uv[static_cast<size_t>(2 * i + 1)]});
            colors_.push_back(premultiplied);
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        const std::shared_ptr<Material>& page = attachment->region->page->material;
        auto o = overrides_.find(page.get());
        const std::shared_ptr<Material>& material = o != overrides_.end() ? o->second : page;
        if (runs_.empty() || runs_.back().material != material)
            runs_.push_back({material, static_cast<int>(indices_.size()), 0});
        for (uint16_t t : attachment->triangles()) indices_.push_back(static_cast<uint16_t>(base + t));
        runs_.back().indexCount += static_cast<int>(attachment->triangles().size());
    }

    mesh_->SetVertices(vertices_);
    mesh_->SetUVs(uvs_);
    mesh_->SetColors(colors_);
    mesh_->SetIndexBufferData(indices_);
    mesh_->SetSubMeshCount(static_cast<int>(runs_.size()));
    for (size_t i = 0; i < runs_.size(); ++i)
        mesh_->SetSubMesh(static_cast<int>(i), {runs_[i].indexStart, runs_[i].indexCount, MeshTopology::Triangles});
    mesh_->SetBounds(vertices_.empty() ? Bounds{} : Bounds::FromMinMax({minX, minY, 0}, {maxX, maxY, 0}));

    bool same = runMaterials_.size() == runs_.size();
    for (size_t i = 0; same && i < runs_.size(); ++i) same = runMaterials_[i] == runs_[i].material;
    if (!same) {
        runMaterials_.clear();
        for (const Run& r : runs_) runMaterials_.push_back(r.material);
    }
    if (auto* filter = GetComponent<MeshFilter>(); filter && filter->sharedMesh() != mesh_) filter->SetSharedMesh(mesh_);
    if (auto* renderer = GetComponent<MeshRenderer>(); renderer && (!same || renderer->sharedMaterials() != runMaterials_))
        renderer->SetSharedMaterials(runMaterials_);
}

}  // namespace platform::spine
