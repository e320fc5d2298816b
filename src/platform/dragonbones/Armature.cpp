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
namespace {

// The side of a surface's own square and the reach of the maps of its border cells beyond it.
constexpr double kSurfaceHalf = 200;
constexpr double kSurfaceReach = 1000;

// The affine map taking the triangle (a, b, c) onto (A, B, C); the identity for a flat triangle.
Matrix2D TriangleMap(const double a[2], const double b[2], const double c[2], const double A[2], const double B[2], const double C[2]) {
    const Matrix2D local{b[0] - a[0], b[1] - a[1], c[0] - a[0], c[1] - a[1], a[0], a[1]};
    const Matrix2D world{B[0] - A[0], B[1] - A[1], C[0] - A[0], C[1] - A[1], A[0], A[1]};
    if (local.Determinant() == 0) return {};
    return local.Inverted().Then(world);
}

}  // namespace

Matrix2D Bone::MatrixAt(double x, double y) const {
    if (!data_->surface || cellMaps_.empty()) return matrix_;
    if (!(std::fabs(x) <= kSurfaceReach && std::fabs(y) <= kSurfaceReach)) return matrix_;
    const SurfaceData& s = *data_->surface;
    const double dx = kSurfaceHalf * 2 / s.segmentX, dy = kSurfaceHalf * 2 / s.segmentY;
    // Beyond the square a point takes the map of the border cell nearest to it.
    const int column = std::clamp(static_cast<int>(std::floor((x + kSurfaceHalf) / dx)), 0, s.segmentX - 1);
    const int row = std::clamp(static_cast<int>(std::floor((y + kSurfaceHalf) / dy)), 0, s.segmentY - 1);
    const double u = (x + kSurfaceHalf) / dx - column, v = (y + kSurfaceHalf) / dy - row;
    // Each cell is cut from its top-right to its bottom-left corner.
    const bool lower = u + v > 1;
    return cellMaps_[(static_cast<size_t>(row) * s.segmentX + column) * 2 + (lower ? 1 : 0)];
}

void Bone::SetGlobal(const BoneTransform& global) {
    global_ = global;
    globalDirty_ = false;
    matrix_ = global.ToMatrix();
}

void Bone::Update(const std::vector<double>* surfaceDeform) {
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
    // What hangs on a surface is carried by the map of the grid triangle its origin lies in.
    Matrix2D surfaceMap;
    const Matrix2D* parentMatrix = parent_ ? &parent_->matrix_ : nullptr;
    if (parent_ && parent_->isSurface()) {
        surfaceMap = parent_->MatrixAt(g.x, g.y);
        parentMatrix = &surfaceMap;
    }
    if (!parent_ || offsetMode_ == OffsetMode::Override) {
        g.y = -g.y;
        g.rotation = -g.rotation;
        g.skew += kPi;
        matrix_ = g.ToMatrix();
    } else if (d.inheritScale) {
        const Matrix2D& p = *parentMatrix;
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
        const Matrix2D& p = *parentMatrix;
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
    if (d.surface) UpdateSurface(surfaceDeform);
}

void Bone::UpdateSurface(const std::vector<double>* deform) {
    const SurfaceData& s = *data_->surface;
    const size_t values = s.vertices.size();
    grid_.resize(values);
    for (size_t i = 0; i + 1 < values; i += 2) {
        double x = s.vertices[i], y = s.vertices[i + 1];
        if (deform && i + 1 < deform->size()) {
            x += (*deform)[i];
            y += (*deform)[i + 1];
        }
        if (!parent_) {
            // A surface at the root keeps its grid as the file writes it, y not turned over, as the
            // reference runtime draws it.
            grid_[i] = x;
            grid_[i + 1] = y;
        } else {
            parent_->MatrixAt(x, y).Apply(x, y, grid_[i], grid_[i + 1]);
        }
    }
    // Two triangle maps per cell: the square's cell corners onto the grid's.
    const double dx = kSurfaceHalf * 2 / s.segmentX, dy = kSurfaceHalf * 2 / s.segmentY;
    cellMaps_.resize(static_cast<size_t>(s.segmentX) * s.segmentY * 2);
    const int stride = s.segmentX + 1;
    for (int row = 0; row < s.segmentY; ++row)
        for (int column = 0; column < s.segmentX; ++column) {
            const double left = -kSurfaceHalf + column * dx, top = -kSurfaceHalf + row * dy;
            const double tl[2] = {left, top}, tr[2] = {left + dx, top}, bl[2] = {left, top + dy}, br[2] = {left + dx, top + dy};
            auto corner = [&](int c, int r) { return &grid_[static_cast<size_t>(r * stride + c) * 2]; };
            const size_t at = (static_cast<size_t>(row) * s.segmentX + column) * 2;
            cellMaps_[at] = TriangleMap(tl, tr, bl, corner(column, row), corner(column + 1, row), corner(column, row + 1));
            cellMaps_[at + 1] = TriangleMap(br, bl, tr, corner(column + 1, row + 1), corner(column, row + 1), corner(column + 1, row));
        }
    // The surface's own matrix is that of the grid's four corners taken as one bilinear patch, at its
    // centre: its axes the means of opposite edges, its origin the corners' mean.
    const double* tl = &grid_[0];
    const double* tr = &grid_[static_cast<size_t>(s.segmentX) * 2];
    const double* bl = &grid_[static_cast<size_t>(s.segmentY) * stride * 2];
    const double* br = &grid_[(static_cast<size_t>(s.segmentY) * stride + s.segmentX) * 2];
    const double side = kSurfaceHalf * 2;
    matrix_ = {(tr[0] - tl[0] + br[0] - bl[0]) / (2 * side), (tr[1] - tl[1] + br[1] - bl[1]) / (2 * side),
               (bl[0] - tl[0] + br[0] - tr[0]) / (2 * side), (bl[1] - tl[1] + br[1] - tr[1]) / (2 * side),
               (tl[0] + tr[0] + bl[0] + br[0]) / 4,          (tl[1] + tr[1] + bl[1] + br[1]) / 4};
    global_.FromMatrix(matrix_);
    globalDirty_ = false;
}

// ---- Slot -----------------------------------------------------------------------------------------------

const SlotDisplay* Slot::currentDisplay() const {
    if (displayIndex_ < 0 || displayIndex_ >= static_cast<int>(displays_.size())) return nullptr;
    const SlotDisplay& d = displays_[static_cast<size_t>(displayIndex_)];
    return d.data ? &d : nullptr;
}

Armature* Slot::childArmature() const {
    const SlotDisplay* d = currentDisplay();
    return d && d->data->type == DisplayType::Armature ? d->armature.get() : nullptr;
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
    if (!d || !d->texture || !d->atlas || d->data->type == DisplayType::Ignored || d->data->type == DisplayType::Armature)
        return false;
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
    } else if (bone_->isSurface()) {
        // On a surface each vertex goes with the grid triangle it lies in.
        const Matrix2D local = display.transform.ToMatrix();
        for (int v = 0; v < count; ++v) {
            double lx, ly, x, y;
            const size_t i = static_cast<size_t>(v) * 2;
            local.Apply(mesh.vertices[i] + offsetAt(i), mesh.vertices[i + 1] + offsetAt(i + 1), lx, ly);
            bone_->MatrixAt(lx, ly).Apply(lx, ly, x, y);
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

Armature::Armature(std::shared_ptr<const ArmatureData> data, const SkinData* skin, const TextureResolver& resolve,
                   const ArmatureResolver& armatures, int depth)
    : data_(std::move(data)), depth_(depth) {
    for (const BoneData& b : data_->bones) {
        Bone* parent = b.parent >= 0 ? bones_[static_cast<size_t>(b.parent)].get() : nullptr;
        bones_.push_back(std::unique_ptr<Bone>(new Bone(b, parent)));
        boneList_.push_back(bones_.back().get());
    }
    for (const IKConstraintData& ik : data_->iks) iks_.push_back({ik.weight, ik.bendPositive});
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
        if (displays) SetDisplays(slot, *displays, from->dataName, resolve, armatures);
    }
    drawOrder_ = slotList_;
    PoseBones();
    StartShownChildren();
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

void Armature::PoseBones() {
    for (int entry : data_->updateOrder) {
        if (entry < 0) {
            SolveIK(-1 - entry);
            continue;
        }
        Bone& bone = *bones_[static_cast<size_t>(entry)];
        const std::vector<double>* deform = nullptr;
        if (bone.isSurface()) {
            auto it = surfaceDeforms_.find(entry);
            if (it != surfaceDeforms_.end()) deform = &it->second;
        }
        bone.Update(deform);
    }
}

// One bone turns toward the target; with two, the upper bone turns so that the joint between them lies
// where both lengths meet the target (on the side the bend asks for), and the lower one then points at
// the target. The weight takes that share of the turns.
void Armature::SolveIK(int constraint) {
    const IKConstraintData& data = data_->iks[static_cast<size_t>(constraint)];
    const IKState& state = iks_[static_cast<size_t>(constraint)];
    const double weight = state.weight;
    Bone& bone = *bones_[static_cast<size_t>(data.bone)];
    Bone& target = *bones_[static_cast<size_t>(data.target)];
    const double tx = target.global_.x, ty = target.global_.y;
    bone.UpdateGlobalTransform();
    if (data.root == data.bone) {
        BoneTransform g = bone.global_;
        double aim = std::atan2(ty - g.y, tx - g.x);
        if (g.scaleX < 0) aim += kPi;  // the bone points the other way
        g.rotation += NormalizeRadian(aim - g.rotation) * weight;
        bone.SetGlobal(g);
        return;
    }
    Bone& root = *bones_[static_cast<size_t>(data.root)];
    root.UpdateGlobalTransform();
    BoneTransform upper = root.global_, lower = bone.global_;
    const Matrix2D& lm = bone.matrix_;
    const double lowerLength = std::hypot(lm.a, lm.b) * bone.data_->length;
    const double upperLength = std::hypot(lower.x - upper.x, lower.y - upper.y);
    const double reach = std::hypot(tx - upper.x, ty - upper.y);
    const double toJoint = std::atan2(lower.y - upper.y, lower.x - upper.x);
    double toTarget = std::atan2(ty - upper.y, tx - upper.x);
    double jointAngle;
    if (upperLength + lowerLength <= reach || reach + lowerLength <= upperLength || reach + upperLength <= lowerLength) {
        // Out of reach the chain lies straight toward the target; folded, the longer bone decides.
        jointAngle = toTarget;
        if (!(upperLength + lowerLength <= reach) && upperLength < lowerLength) jointAngle += kPi;
    } else {
        const double cosine = (upperLength * upperLength + reach * reach - lowerLength * lowerLength) / (2 * upperLength * reach);
        const double opening = std::acos(std::clamp(cosine, -1.0, 1.0));
        // A mirrored grandparent turns the bend over.
        const Bone* grand = root.parent_;
        const bool mirrored = grand && grand->matrix_.Determinant() < 0;
        jointAngle = toTarget + (mirrored != state.bendPositive ? -opening : opening);
    }
    const double turn = NormalizeRadian(jointAngle - toJoint);
    const double upperRotation = upper.rotation, lowerRotation = lower.rotation;
    upper.rotation += turn * weight;
    root.SetGlobal(upper);
    const double carried = toJoint + turn * weight;
    lower.x = upper.x + std::cos(carried) * upperLength;
    lower.y = upper.y + std::sin(carried) * upperLength;
    double aim = std::atan2(ty - lower.y, tx - lower.x);
    if (lower.scaleX < 0) aim += kPi;
    lower.rotation = lowerRotation + turn * weight + NormalizeRadian(aim - turn - lowerRotation) * weight;
    (void)upperRotation;
    bone.SetGlobal(lower);
}

void Armature::AdvanceTime(double seconds) { Advance(seconds, true); }

void Armature::Pose(bool children) { Advance(0, children); }

void Armature::Advance(double seconds, bool children) {
    // An animation started by an action of this very advance poses at the next one.
    if (advancing_) return;
    advancing_ = true;
    animation_.Advance(seconds);
    PoseBones();
    StartShownChildren();
    RunActions();
    advancing_ = false;
    if (!events_.empty()) {
        auto events = std::move(events_);
        events_.clear();
        if (listener_)
            for (const ArmatureEvent& e : events) listener_(e);
    }
    if (children)
        for (Slot* slot : slotList_)
            if (Armature* child = slot->childArmature()) child->AdvanceTime(seconds);
    if (display_) display_->OnArmatureUpdated();
}

void Armature::QueueDefaultActions() {
    for (const ActionData& action : data_->defaultActions) Queue(action);
}

void Armature::StartShownChildren() {
    for (Slot* slot : slotList_) {
        Armature* child = slot->childArmature();
        if (child == slot->shownChild_) continue;
        if (Armature* previous = slot->shownChild_) {
            const SlotDisplay* d = nullptr;
            for (const SlotDisplay& e : slot->displays_)
                if (e.armature.get() == previous) d = &e;
            if (d && d->data->inheritAnimation) previous->animation_.Stop();
        }
        slot->shownChild_ = child;
        if (child) StartChild(*slot);
    }
}

// A child armature that comes into view runs its display's actions (or, when it does not follow its
// parent, its own default actions); without any it plays its first animation.
void Armature::StartChild(Slot& slot) {
    const SlotDisplay& d = *slot.currentDisplay();
    Armature& child = *d.armature;
    const std::vector<ActionData>* actions = &d.data->actions;
    if (actions->empty() && !d.data->inheritAnimation) actions = &child.data_->defaultActions;
    if (actions->empty()) {
        child.animation_.Start({}, -1, false);
        return;
    }
    for (const ActionData& action : *actions) Queue(action, slot.data_->index);
}

void Armature::RunActions() {
    // An action's start poses the armature, which may run actions again (an animation whose first key
    // starts itself): past a few rounds they wait for the next advance.
    if (actionDepth_ >= kMaxActionRounds) return;
    ++actionDepth_;
    auto queued = std::move(actions_);
    actions_.clear();
    for (const QueuedAction& q : queued) {
        const ActionData& action = q.action;
        if (action.kind != ActionKind::Play) continue;
        if (q.slot >= 0) {
            if (Armature* child = slots_[static_cast<size_t>(q.slot)]->childArmature()) child->animation_.Start(action.name, -1, true);
        } else if (action.bone >= 0) {
            for (Slot* slot : slotList_)
                if (slot->bone_->data_->index == action.bone)
                    if (Armature* child = slot->childArmature()) child->animation_.Start(action.name, -1, true);
        } else if (!action.name.empty()) {
            animation_.Start(action.name, -1, true);
        }
    }
    --actionDepth_;
}

void Armature::PassOnToChildren(const std::string& animationName) {
    for (Slot* slot : slotList_) {
        Armature* child = slot->childArmature();
        if (!child) continue;
        const SlotDisplay& d = *slot->currentDisplay();
        if (!d.data->inheritAnimation || !child->animation_.HasAnimation(animationName)) continue;
        const auto& state = child->animation_.lastAnimationState();
        if (state && state->attached_ && state->name() == animationName) continue;
        child->animation_.Start(animationName, -1, true);
    }
}

void Armature::SetDisplays(Slot& slot, const DisplayList& displays, const std::string& dataName,
                           const TextureResolver& resolve, const ArmatureResolver& armatures) {
    slot.displays_.clear();
    for (const auto& display : displays) {
        SlotDisplay entry;
        if (display && display->type != DisplayType::Ignored && display->type != DisplayType::Armature && resolve)
            entry = resolve(dataName, display->path);
        entry.data = display;
        if (display && display->mesh)
            for (const std::string& bone : display->mesh->bones) entry.meshBones.push_back(GetBone(bone));
        if (display && display->type == DisplayType::Armature && armatures && depth_ < kMaxDepth)
            if (auto childData = armatures(dataName, display->armature))
                entry.armature = std::make_shared<Armature>(childData, nullptr, resolve, armatures, depth_ + 1);
        slot.displays_.push_back(std::move(entry));
    }
}

void Armature::ReplaceSkin(const SkinData& skin, bool isOverride, const std::vector<std::string>* exclude,
                           const TextureResolver& resolve, const ArmatureResolver& armatures) {
    for (Slot* slot : slotList_) {
        if (exclude && std::find(exclude->begin(), exclude->end(), slot->name()) != exclude->end()) continue;
        const DisplayList* displays = skin.GetDisplays(slot->name());
        if (displays) SetDisplays(*slot, *displays, skin.dataName, resolve, armatures);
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
