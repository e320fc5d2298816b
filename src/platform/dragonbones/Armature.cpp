#include "platform/dragonbones/Armature.h"

#include <algorithm>

namespace platform::dragonbones {

// ---- Bone -----------------------------------------------------------------------------------------------

void Bone::UpdateGlobalTransform() {
    if (!globalDirty_) return;
    globalDirty_ = false;
    global_.FromMatrix(matrix_);
}

// The file's poses are y down; the armature shows them y up by mirroring every bone that does not take
// its parent's transform whole: a root bone, or a bone that leaves out its parent's scale, has its y,
// rotation and skew turned over here. A bone that inherits the scale inherits the mirror with it.
void Bone::Update() {
    BoneTransform g = data_->transform;
    g.x += animationPose_.x;
    g.y += animationPose_.y;
    g.rotation += animationPose_.rotation;
    g.skew += animationPose_.skew;
    g.scaleX *= animationPose_.scaleX;
    g.scaleY *= animationPose_.scaleY;
    const BoneTransform& o = offset_;
    if (offsetMode_ == OffsetMode::Additive) {
        g.x += o.x;
        g.y -= o.y;
        g.rotation -= o.rotation;
        g.skew -= o.skew;
        g.scaleX *= o.scaleX;
        g.scaleY *= o.scaleY;
    } else if (offsetMode_ == OffsetMode::Override) {
        // The offset is the bone's whole transform in armature space; the parents play no part.
        g = {o.x, -o.y, -o.skew, -o.rotation, o.scaleX, o.scaleY};
    }

    const BoneData& d = *data_;
    if (!parent_ || offsetMode_ == OffsetMode::Override) {
        g.y = -g.y;
        g.rotation = -g.rotation;
        g.skew += kPi;
        matrix_ = g.ToMatrix();
    } else if (d.inheritScale) {
        const Matrix2D& p = parent_->matrix_;
        if (!d.inheritRotation) {
            parent_->UpdateGlobalTransform();
            g.rotation += parent_->global_.rotation;
        }
        matrix_ = g.ToMatrix().Then(p);
        if (d.inheritTranslation) {
            g.x = matrix_.tx;
            g.y = matrix_.ty;
        } else {
            matrix_.tx = g.x;
            matrix_.ty = g.y;
        }
    } else {
        const Matrix2D& p = parent_->matrix_;
        if (d.inheritTranslation) {
            double x = g.x, y = g.y;
            p.Apply(x, y, g.x, g.y);
        } else {
            g.y = -g.y;
        }
        if (d.inheritRotation) {
            parent_->UpdateGlobalTransform();
            const BoneTransform& pg = parent_->global_;
            double rotation = g.rotation + pg.rotation + (pg.scaleX < 0 ? kPi : 0);
            // Under a mirrored parent the child turns the other way and mirrors too. (inheritReflection
            // makes no difference once the armature itself is mirrored, as y-up armatures are.)
            if (p.Determinant() < 0) {
                rotation -= g.rotation * 2;
                g.skew = kPi - g.skew;
            }
            g.rotation = rotation;
        } else {
            g.rotation = -g.rotation;
            g.skew += kPi;
        }
        matrix_ = g.ToMatrix();
    }
    global_ = g;
    globalDirty_ = true;
}

// ---- Slot -----------------------------------------------------------------------------------------------

const SlotDisplay* Slot::currentDisplay() const {
    if (displayIndex_ < 0 || displayIndex_ >= static_cast<int>(displays_.size())) return nullptr;
    const SlotDisplay& d = displays_[static_cast<size_t>(displayIndex_)];
    return d.data ? &d : nullptr;
}

Matrix2D Slot::globalTransformMatrix() const {
    const SlotDisplay* d = currentDisplay();
    if (!d) return bone_->globalTransformMatrix();
    return d->data->transform.ToMatrix().Then(bone_->globalTransformMatrix());
}

namespace {

// A point of the shown picture (s right, t down, both 0 to 1) to atlas uvs (v up).
Vector2 AtlasUv(const TextureData& t, double width, double height, double s, double tDown) {
    const auto& r = t.region;
    double px, py;
    if (t.rotated) {
        px = r.x + (1 - tDown) * r.width;
        py = r.y + s * r.height;
    } else {
        px = r.x + s * r.width;
        py = r.y + tDown * r.height;
    }
    return {static_cast<float>(px / width), static_cast<float>(1 - py / height)};
}

}  // namespace

bool Slot::BuildGeometry(SlotGeometry& out) const {
    out.positions.clear();
    out.uvs.clear();
    out.triangles.clear();
    const SlotDisplay* d = currentDisplay();
    if (!d || !d->texture || !d->atlas || d->data->type == DisplayType::Ignored) return false;
    const DisplayData& display = *d->data;
    const TextureData& texture = *d->texture;
    const double atlasWidth = d->atlas->width > 0 ? d->atlas->width : 1;
    const double atlasHeight = d->atlas->height > 0 ? d->atlas->height : 1;

    if (display.type == DisplayType::Image) {
        const double w = texture.shownWidth(), h = texture.shownHeight();
        double frameWidth = w, frameHeight = h, frameX = 0, frameY = 0;
        if (texture.frame) {
            frameWidth = texture.frame->width;
            frameHeight = texture.frame->height;
            frameX = texture.frame->x;
            frameY = texture.frame->y;
        }
        // The picture's top-left corner sits at minus the pivot, in display space (y down).
        const double left = -(display.pivotX * frameWidth + frameX);
        const double top = -(display.pivotY * frameHeight + frameY);
        const Matrix2D m = globalTransformMatrix();
        const double corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};  // s, t
        for (const auto& c : corners) {
            double x, y;
            m.Apply(left + c[0] * w, top + c[1] * h, x, y);
            out.positions.push_back({static_cast<float>(x), static_cast<float>(y)});
            out.uvs.push_back(AtlasUv(texture, atlasWidth, atlasHeight, c[0], c[1]));
        }
        out.triangles = {0, 1, 2, 1, 3, 2};
        return true;
    }

    const MeshData& mesh = *display.mesh;
    auto deform = deforms_->find(display.deformKey());
    const std::vector<double>* offsets = deform != deforms_->end() ? &deform->second : nullptr;
    auto offsetAt = [&](size_t i) { return offsets && i < offsets->size() ? (*offsets)[i] : 0.0; };
    const int count = mesh.vertexCount();
    out.positions.reserve(static_cast<size_t>(count));
    if (mesh.weighted()) {
        for (int v = 0; v < count; ++v) {
            double x = 0, y = 0;
            for (int i = mesh.influenceStart[static_cast<size_t>(v)]; i < mesh.influenceStart[static_cast<size_t>(v) + 1]; ++i) {
                const auto& inf = mesh.influences[static_cast<size_t>(i)];
                const Bone* bone = d->meshBones[static_cast<size_t>(inf.bone)];
                if (!bone) continue;
                double dx = 0, dy = 0;
                if (offsets) mesh.influenceDeform[static_cast<size_t>(i)].ApplyVector(offsetAt(static_cast<size_t>(v) * 2),
                                                                                      offsetAt(static_cast<size_t>(v) * 2 + 1), dx, dy);
                double bx, by;
                bone->globalTransformMatrix().Apply(inf.x + dx, inf.y + dy, bx, by);
                x += bx * inf.weight;
                y += by * inf.weight;
            }
            out.positions.push_back({static_cast<float>(x), static_cast<float>(y)});
        }
    } else {
        const Matrix2D m = globalTransformMatrix();
        for (int v = 0; v < count; ++v) {
            double x, y;
            const size_t i = static_cast<size_t>(v) * 2;
            m.Apply(mesh.vertices[i] + offsetAt(i), mesh.vertices[i + 1] + offsetAt(i + 1), x, y);
            out.positions.push_back({static_cast<float>(x), static_cast<float>(y)});
        }
    }
    out.uvs.reserve(static_cast<size_t>(count));
    for (int v = 0; v < count; ++v)
        out.uvs.push_back(AtlasUv(texture, atlasWidth, atlasHeight, mesh.uvs[static_cast<size_t>(v) * 2],
                                  mesh.uvs[static_cast<size_t>(v) * 2 + 1]));
    out.triangles = mesh.triangles;
    return true;
}

// ---- Armature -------------------------------------------------------------------------------------------

Armature::Armature(std::shared_ptr<const ArmatureData> data, const SkinData* skin, const TextureResolver& resolve)
    : data_(std::move(data)) {
    for (const BoneData& b : data_->bones) {
        Bone* parent = b.parent >= 0 ? bones_[static_cast<size_t>(b.parent)].get() : nullptr;
        bones_.push_back(std::unique_ptr<Bone>(new Bone(b, parent)));
        boneList_.push_back(bones_.back().get());
    }
    if (!skin) skin = data_->defaultSkin.get();
    for (const SlotData& s : data_->slots) {
        slots_.push_back(std::unique_ptr<Slot>(new Slot(s, bones_[static_cast<size_t>(s.bone)].get())));
        Slot& slot = *slots_.back();
        slot.deforms_ = &deforms_;
        slotList_.push_back(&slot);
        // A skin that does not list a slot leaves it the default skin's displays.
        const SkinData* from = skin;
        const DisplayList* displays = from ? from->GetDisplays(s.name) : nullptr;
        if (!displays && data_->defaultSkin) {
            from = data_->defaultSkin.get();
            displays = from->GetDisplays(s.name);
        }
        if (displays) SetDisplays(slot, *displays, from->dataName, resolve);
    }
    drawOrder_ = slotList_;
    for (Bone* bone : boneList_) bone->Update();
}

Bone* Armature::GetBone(const std::string& boneName) const {
    for (Bone* bone : boneList_)
        if (bone->name() == boneName) return bone;
    return nullptr;
}

Slot* Armature::GetSlot(const std::string& slotName) const {
    for (Slot* slot : slotList_)
        if (slot->name() == slotName) return slot;
    return nullptr;
}

void Armature::AdvanceTime(double seconds) {
    animation_.Advance(seconds);
    for (Bone* bone : boneList_) bone->Update();
    if (display_) display_->OnArmatureUpdated();
}

void Armature::SetDisplays(Slot& slot, const DisplayList& displays, const std::string& dataName,
                           const TextureResolver& resolve) {
    slot.displays_.clear();
    for (const auto& display : displays) {
        SlotDisplay entry;
        if (display && display->type != DisplayType::Ignored && resolve) entry = resolve(dataName, display->path);
        entry.data = display;
        if (display && display->mesh)
            for (const std::string& bone : display->mesh->bones) entry.meshBones.push_back(GetBone(bone));
        slot.displays_.push_back(std::move(entry));
    }
}

void Armature::ReplaceSkin(const SkinData& skin, bool isOverride, const std::vector<std::string>* exclude,
                           const TextureResolver& resolve) {
    for (Slot* slot : slotList_) {
        if (exclude && std::find(exclude->begin(), exclude->end(), slot->name()) != exclude->end()) continue;
        const DisplayList* displays = skin.GetDisplays(slot->name());
        if (displays) SetDisplays(*slot, *displays, skin.dataName, resolve);
        else if (isOverride) slot->displays_.clear();
    }
}

void Armature::SetDrawOrder(const std::vector<std::pair<int, int>>& moves) {
    std::vector<Slot*> order(slotList_.size(), nullptr);
    std::vector<char> moved(slotList_.size(), 0);
    for (const auto& [slot, offset] : moves) {
        order[static_cast<size_t>(slot + offset)] = slotList_[static_cast<size_t>(slot)];
        moved[static_cast<size_t>(slot)] = 1;
    }
    size_t next = 0;
    for (Slot*& place : order) {
        if (place) continue;
        while (moved[next]) ++next;
        place = slotList_[next++];
    }
    drawOrder_ = std::move(order);
}

}  // namespace platform::dragonbones
