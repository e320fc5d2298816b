/*
 * Plays animations on a skeleton and turns the posed slots into one mesh, with a submesh for each
 * run of slots sharing a material. Update advances the animation, applies it and computes the
 * world transforms, but leaves the mesh alone, so a new pose shows only after RebuildMesh. That
 * walks the slots in draw order, clips them where needed, picks their materials and gathers
 * vertices and indices into buffers that are reused from call to call. Materials and property
 * blocks are handed to the renderer only when they differ or are needed.
 */
#include "platform/spine/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/services/Log.h"
#include "platform/graphics/PropertyBlock.h"
#include "platform/spine/SpineError.h"
#include "platform/spine/SpineShader.h"

namespace platform::spine {

namespace {

const std::shared_ptr<const SkeletonData>& Required(const std::shared_ptr<const SkeletonData>& data) {
    if (!data) throw SpineArgumentError("A skeleton animation needs skeleton data");
    return data;
}

}  // namespace

// Required throws on null before the skeleton and the state are built from data_, which therefore
// has to be initialized ahead of both.
SkeletonAnimation::SkeletonAnimation(std::shared_ptr<const SkeletonData> data)
    : data_(Required(data)), skeleton_(data_), state_(data_) {
    // Gives the first RebuildMesh a valid pose even if no Update has run.
    skeleton_.UpdateWorldTransform();
}

SkeletonAnimation* SkeletonAnimation::NewSkeletonAnimationObject(std::shared_ptr<const SkeletonData> data,
                                                                 const std::string& name) {
    // Checked before the object is created, so null data leaves no half-built object behind.
    Required(data);
    Object* object = Object::Create(name);
    // The filter and renderer must exist before RebuildMesh, which skips whichever it does not
    // find.
    object->AddComponent<MeshFilter>();
    object->AddComponent<MeshRenderer>();
    auto* animation = object->AddComponent<SkeletonAnimation>(std::move(data));
    animation->RebuildMesh();
    return animation;
}

void SkeletonAnimation::Update() { Update(Time::deltaTime()); }

// The animation has to be applied before the transforms are computed from it, and the skeleton's
// time must move first because the physics constraints step up to that time.
void SkeletonAnimation::Update(float deltaTime) {
    state_.Update(deltaTime);
    state_.Apply(skeleton_);
    skeleton_.Update(deltaTime);
    skeleton_.UpdateWorldTransform(Physics::Update);
}

// A null material removes the override. The key is a bare address and does not keep the page's
// material alive.
void SkeletonAnimation::SetMaterialOverride(const Material* page, std::shared_ptr<Material> material) {
    if (material) overrides_[page] = std::move(material);
    else overrides_.erase(page);
}

// Normal and additive slots use the page's material itself. Multiply and screen get one cached
// copy per page, so the pointer stays the same between rebuilds and neighbouring slots can still
// share a run.
const std::shared_ptr<Material>& SkeletonAnimation::MaterialFor(const std::shared_ptr<Material>& page, BlendMode blend) {
    if (blend != BlendMode::Multiply && blend != BlendMode::Screen) return page;
    auto& copies = blend == BlendMode::Multiply ? multiply_ : screen_;
    std::shared_ptr<Material>& copy = copies[page.get()];
    if (!copy) copy = std::make_shared<Material>(*page);
    // The page's current values (a tint may have changed them), with the slot's blend.
    copy->SetShader(page->shader());
    copy->CopyPropertiesFromMaterial(*page);
    if (blend == BlendMode::Multiply) {
        // Set after the copying, which could otherwise bring back the page's own blend. The result
        // is source × behind + behind × (1 − alpha): a premultiplied 0.25 at alpha 0.5 over 0.8
        // gives 0.2 + 0.4 = 0.6.
        copy->SetInt("_SrcBlend", static_cast<int>(BlendFactor::DstColor));
        copy->SetInt("_DstBlend", static_cast<int>(BlendFactor::OneMinusSrcAlpha));
    } else {
        // Gives source + behind × (1 − source), so 0.5 over 0.5 becomes 0.75.
        copy->SetInt("_SrcBlend", static_cast<int>(BlendFactor::One));
        copy->SetInt("_DstBlend", static_cast<int>(BlendFactor::OneMinusSrcColor));
    }
    return copy;
}

void SkeletonAnimation::AddTriangles(const float* world, const float* uvs, int vertexCount, const uint16_t* triangles,
                                     int indexCount, const Color& color, const Color& dark,
                                     const std::shared_ptr<Material>& material) {
    // Triangles count from the slot's own first vertex, so with 8 vertices already stored index 2
    // becomes 10. The caller keeps the total within 65535, so the sum fits 16 bits.
    const uint16_t base = static_cast<uint16_t>(vertices_.size());
    for (int i = 0; i < vertexCount; ++i) {
        const float x = world[2 * i], y = world[2 * i + 1];
        vertices_.push_back({x, y, 0});
        // The atlas counts v from the page's top; textures here from the bottom.
        uvs_.push_back({uvs[2 * i], 1 - uvs[2 * i + 1]});
        colors_.push_back(color);
        darks_.push_back({dark.r, dark.g, dark.b, 0});
        minX_ = std::min(minX_, x), maxX_ = std::max(maxX_, x), minY_ = std::min(minY_, y), maxY_ = std::max(maxY_, y);
    }
    // Only neighbours are merged, since the draw order must hold: materials A, A, B, A make three
    // runs.
    if (runs_.empty() || runs_.back().material != material) runs_.push_back({material, static_cast<int>(indices_.size()), 0});
    for (int i = 0; i < indexCount; ++i) indices_.push_back(static_cast<uint16_t>(base + triangles[i]));
    runs_.back().indexCount += indexCount;
}

void SkeletonAnimation::RebuildMesh() {
    vertices_.clear();
    uvs_.clear();
    colors_.clear();
    darks_.clear();
    indices_.clear();
    runs_.clear();
    anyDark_ = false;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Starting from reversed infinities lets the first vertex set all four bounds.
    minX_ = kInf, minY_ = kInf, maxX_ = -kInf, maxY_ = -kInf;

    for (Slot* slot : skeleton_.drawOrder()) {
        Attachment* attachment = slot->attachment();
        if (!slot->bone().active) {
            // Every path that skips a slot still calls EndAfter, because a clip may end at a slot
            // that draws nothing and would otherwise run on over later ones.
            clipper_.EndAfter(*slot);
            continue;
        }
        if (auto* clip = dynamic_cast<ClippingAttachment*>(attachment)) {
            clipper_.Start(skeleton_, *slot, *clip);
            continue;
        }
        const AtlasRegion* region = attachment ? attachment->RegionFor(*slot) : nullptr;
        const Color c = skeleton_.color * slot->color * (attachment ? attachment->color : Color::White());
        const int n = attachment ? attachment->vertexCount() : 0;
        if (!region || !region->page || c.a <= 0 || n == 0) {
            clipper_.EndAfter(*slot);
            continue;
        }
        // Sized to exactly this attachment, so the check for finite values below sees no leftovers
        // from a larger one.
        world_.resize(static_cast<size_t>(n) * 2);
        attachment->ComputeWorldVertices(skeleton_, *slot, world_.data());
        if (std::any_of(world_.begin(), world_.end(), [](float v) { return !std::isfinite(v); })) {
            clipper_.EndAfter(*slot);
            continue;  // a pose driven past what floats hold draws nothing rather than garbage
        }
        const std::vector<float>& uv = attachment->UVs(*slot);
        const std::vector<uint16_t>& triangles = attachment->triangles();
        const BlendMode blend = slot->data().blend;
        // Colour (1, 0.5, 0) at alpha 0.5 becomes (0.5, 0.25, 0). Additive slots store alpha 0,
        // which under a one-minus-source-alpha blend leaves what is behind undimmed, so they need
        // no material copy.
        const Color premultiplied{c.r * c.a, c.g * c.a, c.b * c.a, blend == BlendMode::Additive ? 0.0f : c.a};
        Color dark{0, 0, 0, 0};
        if (slot->hasDarkColor()) {
            dark = {slot->darkColor.r * c.a, slot->darkColor.g * c.a, slot->darkColor.b * c.a, 1};
            anyDark_ = true;
        }
        const std::shared_ptr<Material>& page = region->page->material;
        // The override is looked up first, so multiply and screen copies are made from it rather
        // than from the page.
        auto o = overrides_.find(page.get());
        const std::shared_ptr<Material>& material = MaterialFor(o != overrides_.end() ? o->second : page, blend);

        const float* drawnVertices = world_.data();
        const float* drawnUvs = uv.data();
        const uint16_t* drawnTriangles = triangles.data();
        int drawnCount = n, drawnIndices = static_cast<int>(triangles.size());
        if (clipper_.active()) {
            // The results stay in the clipper's own buffers, so they are copied out by
            // AddTriangles before the next slot is clipped.
            clipper_.Clip(world_.data(), uv.data(), 2, n, triangles.data(), static_cast<int>(triangles.size() / 3));
            drawnVertices = clipper_.clippedVertices().data();
            drawnUvs = clipper_.clippedValues().data();
            drawnTriangles = clipper_.clippedTriangles().data();
            drawnCount = static_cast<int>(clipper_.clippedVertices().size() / 2);
            drawnIndices = static_cast<int>(clipper_.clippedTriangles().size());
        }
        if (drawnCount > 0) {
            // With 65530 vertices stored, a slot of 10 ends the loop, and later slots are dropped
            // even if they would fit. The warning is given once per component.
            if (vertices_.size() + static_cast<size_t>(drawnCount) > 65535) {
                // 16-bit indices: what does not fit is left out rather than drawn wrong.
                if (!warnedOverflow_) Log::Warning("Spine skeleton " + data_->name + " has more than 65535 vertices to draw; the rest is left out");
                warnedOverflow_ = true;
                break;
            }
            AddTriangles(drawnVertices, drawnUvs, drawnCount, drawnTriangles, drawnIndices, premultiplied, dark, material);
        }
        clipper_.EndAfter(*slot);
    }
    // Closes a clip still open because its end slot never came up or the loop stopped early.
    clipper_.End();

    mesh_->SetVertices(vertices_);
    mesh_->SetUVs(uvs_);
    mesh_->SetColors(colors_);
    mesh_->SetIndexBufferData(indices_);
    mesh_->SetSubMeshCount(static_cast<int>(runs_.size()));
    for (size_t i = 0; i < runs_.size(); ++i)
        mesh_->SetSubMesh(static_cast<int>(i), {runs_[i].indexStart, runs_[i].indexCount, MeshTopology::Triangles});
    // With no vertices the limits are still reversed infinities, which must not reach the mesh.
    mesh_->SetBounds(vertices_.empty() ? Bounds{} : Bounds::FromMinMax({minX_, minY_, 0}, {maxX_, maxY_, 0}));

    bool same = runMaterials_.size() == runs_.size();
    for (size_t i = 0; same && i < runs_.size(); ++i) same = runMaterials_[i] == runs_[i].material;
    if (!same) {
        runMaterials_.clear();
        for (const Run& r : runs_) runMaterials_.push_back(r.material);
    }
    if (auto* filter = GetComponent<MeshFilter>(); filter && filter->sharedMesh() != mesh_) filter->SetSharedMesh(mesh_);
    if (auto* renderer = GetComponent<MeshRenderer>()) {
        // The second comparison catches materials that were changed on the renderer itself while
        // the runs stayed the same.
        if (!same || renderer->sharedMaterials() != runMaterials_) renderer->SetSharedMaterials(runMaterials_);
        // Dark colours ride along per vertex only while some slot has one.
        if (anyDark_) {
            MaterialPropertyBlock block;
            block.SetVectorArray(kDarkColorsProperty, darks_);
            renderer->SetPropertyBlock(block);
            darkBlockSet_ = true;
        } else if (darkBlockSet_) {
            // An empty block clears the dark colours left from an earlier rebuild; the flag keeps
            // this from being repeated each time.
            renderer->SetPropertyBlock(MaterialPropertyBlock());
            darkBlockSet_ = false;
        }
    }
}

}  // namespace platform::spine
