/*
 * Builds live bones, slots and constraints from shared skeleton data and works out one flat list
 * of update steps, which UpdateWorldTransform then simply walks. The list depends on the skin,
 * because skin-only bones and constraints drop out of it, so construction and a change of skin
 * both rebuild it. Pointers into the bone and slot vectors are held by other objects, so those
 * vectors must not grow once filled. A data object's index doubles as its position in the matching
 * vector, which is how data is mapped to live objects throughout.
 */
#include "platform/spine/Skeleton.h"

#include <algorithm>
#include <tuple>

#include "platform/spine/SpineError.h"

namespace platform::spine {

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    if (!data_) throw SpineArgumentError("A skeleton needs skeleton data");
    // Bones and slots refer to each other by address: reserve first so nothing moves.
    bones_.reserve(data_->bones.size());
    // A parent must come before its children in the data, since its address is taken from the
    // elements already built.
    for (const auto& b : data_->bones)
        bones_.emplace_back(*b, b->parent ? &bones_[static_cast<size_t>(b->parent->index)] : nullptr);
    slots_.reserve(data_->slots.size());
    for (const auto& s : data_->slots) slots_.emplace_back(*s, bones_[static_cast<size_t>(s->bone->index)], *this);
    for (Slot& s : slots_) drawOrder_.push_back(&s);
    // Constraints come after the bones and slots because their constructors look these up in the
    // skeleton. These vectors grow without a reserve, so a constraint's address must not be kept
    // until its loop has ended.
    for (const auto& c : data_->ikConstraints) ik_.emplace_back(*c, *this);
    for (const auto& c : data_->transformConstraints) transform_.emplace_back(*c, *this);
    for (const auto& c : data_->pathConstraints) path_.emplace_back(*c, *this);
    for (const auto& c : data_->physicsConstraints) physics_.emplace_back(*c, *this);
    UpdateCache();
}

void Skeleton::SetSkin(std::string_view name) {
    const Skin* skin = data_->FindSkin(name);
    // Thrown before anything changes, so a failed lookup leaves the current skin in place.
    if (!skin) throw SpineArgumentError("Skin not found: " + std::string(name));
    SetSkin(skin);
}

// Setting the same skin again does nothing, so attachments changed since then stay. Passing null
// leaves the slots showing what they have and affects only later lookups and which bones and
// constraints are active.
void Skeleton::SetSkin(const Skin* skin) {
    if (skin == skin_) return;
    if (skin) {
        if (skin_) {
            // skin_ still holds the old skin here, which AttachAll needs for comparison; it is
            // replaced only below.
            skin->AttachAll(*this, *skin_);
        } else {
            for (Slot& slot : slots_) {
                const auto& name = slot.data().attachmentName;
                if (!name) continue;
                // A slot for which the new skin has nothing under that name keeps its present
                // attachment.
                if (Attachment* a = skin->GetAttachment(slot.data().index, *name)) slot.SetAttachment(a);
            }
        }
    }
    skin_ = skin;
    UpdateCache();
}

Attachment* Skeleton::GetAttachment(int slotIndex, std::string_view name) const {
    if (skin_)
        if (Attachment* a = skin_->GetAttachment(slotIndex, name)) return a;
    return data_->defaultSkin ? data_->defaultSkin->GetAttachment(slotIndex, name) : nullptr;
}

// Sets the flags of all bones first, then those of the constraints, which read the bones' flags.
// Everything is worked out anew, so nothing lingers from the previous skin.
void Skeleton::UpdateActive() {
    for (Bone& b : bones_) b.active = !b.data().skinRequired;
    auto listed = [&](const ConstraintData& c) {
        return !c.skinRequired || (skin_ && std::find(skin_->constraints.begin(), skin_->constraints.end(), &c) != skin_->constraints.end());
    };
    if (skin_) {
        // A skin's bone brings its ancestors with it; so do the bones of the constraints it lists.
        auto bring = [&](const BoneData* d) {
            for (Bone* b = &bones_[static_cast<size_t>(d->index)]; b; b = b->parent()) b->active = true;
        };
        for (const BoneData* d : skin_->bones) bring(d);
        // Only the constrained bones are brought in, not the targets: a constraint whose target is
        // skin-only stays inactive unless the skin brings that target in some other way.
        for (const ConstraintData* c : skin_->constraints) {
            if (auto* ik = dynamic_cast<const IkConstraintData*>(c)) for (const BoneData* d : ik->bones) bring(d);
            if (auto* t = dynamic_cast<const TransformConstraintData*>(c)) for (const BoneData* d : t->bones) bring(d);
            if (auto* p = dynamic_cast<const PathConstraintData*>(c)) for (const BoneData* d : p->bones) bring(d);
            if (auto* p = dynamic_cast<const PhysicsConstraintData*>(c)) bring(p->bone);
        }
    }
    auto bonesActive = [](const std::vector<Bone*>& bones) {
        return std::all_of(bones.begin(), bones.end(), [](const Bone* b) { return b->active; });
    };
    // The check for emptiness is needed because all_of is true for an empty list, and UpdateCache
    // takes the front bone of each active ik constraint.
    for (IkConstraint& c : ik_) c.active = !c.bones.empty() && listed(c.data()) && c.target->active && bonesActive(c.bones);
    for (TransformConstraint& c : transform_) c.active = !c.bones.empty() && listed(c.data()) && c.target->active && bonesActive(c.bones);
    for (PathConstraint& c : path_) c.active = !c.bones.empty() && listed(c.data()) && c.target->bone().active && bonesActive(c.bones);
    for (PhysicsConstraint& c : physics_) c.active = listed(c.data()) && c.bone->active;
}

// Rebuilds the step list. placed[i] means that bone i needs no further step for now; visit adds a
// step for a bone not placed, and replaceBelow clears the mark below a constrained bone. With
// root, arm and hand in a chain, a target under root and an ik constraint on arm alone, the list
// becomes root, target, arm, ik, hand.
void Skeleton::UpdateCache() {
    UpdateActive();
    cache_.clear();
    const size_t n = bones_.size();
    std::vector<char> placed(n, 0);
    // A bone is placed after its parent; inactive bones are not updated at all.
    auto place = [&](auto& self, const Bone& bone) -> void {
        const size_t i = static_cast<size_t>(bone.data().index);
        if (placed[i]) return;
        if (bone.parent()) self(self, *bone.parent());
        // Inactive bones are marked too, so they are passed over from then on without getting a
        // step.
        placed[i] = 1;
        if (bone.active) cache_.push_back({StepKind::Bone, static_cast<int>(i)});
    };
    auto visit = [&](const Bone& bone) { place(place, bone); };
    // What a constraint moved, the bones under it must follow again afterwards.
    std::vector<char> under(n);
    // One forward pass finds all descendants because parents have lower indices than their
    // children. Clearing a mark adds no step yet; the bone is added again when a later constraint
    // or the final loop visits it.
    auto replaceBelow = [&](const Bone& top) {
        std::fill(under.begin(), under.end(), 0);
        under[static_cast<size_t>(top.data().index)] = 1;
        for (size_t i = static_cast<size_t>(top.data().index) + 1; i < n; ++i) {
            const Bone* parent = bones_[i].parent();
            if (parent && under[static_cast<size_t>(parent->data().index)]) under[i] = 1, placed[i] = 0;
        }
    };
    auto done = [&](const Bone& b) { placed[static_cast<size_t>(b.data().index)] = 1; };

    // Constraints by their order (the kinds' own order between equal ones, so a file without orders keeps
    // the order it lists them in).
    std::vector<std::tuple<int, int, int>> order;  // (order, kind, index)
    for (size_t i = 0; i < ik_.size(); ++i) order.emplace_back(ik_[i].data().order, 0, static_cast<int>(i));
    for (size_t i = 0; i < transform_.size(); ++i) order.emplace_back(transform_[i].data().order, 1, static_cast<int>(i));
    for (size_t i = 0; i < path_.size(); ++i) order.emplace_back(path_[i].data().order, 2, static_cast<int>(i));
    for (size_t i = 0; i < physics_.size(); ++i) order.emplace_back(physics_[i].data().order, 3, static_cast<int>(i));
    // Tuples compare by order, then kind, then index: (0, 0, 1) comes before (0, 1, 0), and both
    // before (1, 0, 0).
    std::stable_sort(order.begin(), order.end());

    for (const auto& [o, kind, index] : order) {
        const size_t k = static_cast<size_t>(index);
        switch (kind) {
            case 0: {
                IkConstraint& c = ik_[k];
                if (!c.active) break;
                visit(*c.target);
                for (Bone* b : c.bones) visit(*b);
                cache_.push_back({StepKind::Ik, index});
                // Only the first bone's descendants are cleared, which takes in the other bones of
                // a chain hanging from it. Those are then marked as done, because another bone
                // step would overwrite what the constraint computed.
                replaceBelow(*c.bones.front());
                for (Bone* b : c.bones) done(*b);
                break;
            }
            case 1: {
                TransformConstraint& c = transform_[k];
                if (!c.active) break;
                visit(*c.target);
                for (Bone* b : c.bones) visit(*b);
                cache_.push_back({StepKind::Transform, index});
                // All clearing comes before any marking. In a single loop, a constrained bone
                // lying under a later one would lose its mark again, and its extra bone step would
                // undo the constraint.
                for (Bone* b : c.bones) replaceBelow(*b);
                for (Bone* b : c.bones) done(*b);
                break;
            }
            case 2: {
                PathConstraint& c = path_[k];
                if (!c.active) break;
                // The path is drawn in the target slot's bone, or weighted over bones of its own.
                const int slot = c.target->data().index;
                visit(c.target->bone());
                // Every weighted path the slot could take from either skin is covered, not just
                // the one showing, because switching an attachment does not rebuild this list.
                for (const Skin* skin : {skin_, data_->defaultSkin}) {
                    if (!skin) continue;
                    for (const Skin::Entry& e : skin->Entries(slot)) {
                        const auto* path = dynamic_cast<const PathAttachment*>(e.attachment.get());
                        if (!path || !path->weighted()) continue;
                        // The list holds a count followed by that many bone indices, over and
                        // over: 2, 4, 7, 1, 4 means bones 4 and 7, then bone 4 alone. The second
                        // bound on i stops a count that runs past the end.
                        for (size_t i = 0; i < path->bones.size();) {
                            const int count = path->bones[i++];
                            for (int j = 0; j < count && i < path->bones.size(); ++j) visit(bones_[static_cast<size_t>(path->bones[i++])]);
                        }
                    }
                }
                for (Bone* b : c.bones) visit(*b);
                cache_.push_back({StepKind::Path, index});
                for (Bone* b : c.bones) replaceBelow(*b);
                for (Bone* b : c.bones) done(*b);
                break;
            }
            default: {
                PhysicsConstraint& c = physics_[k];
                if (!c.active) break;
                visit(*c.bone);
                cache_.push_back({StepKind::Physics, index});
                replaceBelow(*c.bone);
                done(*c.bone);
                break;
            }
        }
    }
    // Picks up bones no constraint touched and those cleared by replaceBelow and not visited
    // since.
    for (const Bone& b : bones_) visit(b);
}

void Skeleton::SetToSetupPose() {
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

// Physics constraints get their settings back here, but their springs keep moving; PhysicsReset is
// what stills those.
void Skeleton::SetBonesToSetupPose() {
    for (Bone& b : bones_) b.SetToSetupPose();
    for (IkConstraint& c : ik_) c.SetToSetupPose();
    for (TransformConstraint& c : transform_) c.SetToSetupPose();
    for (PathConstraint& c : path_) c.SetToSetupPose();
    for (PhysicsConstraint& c : physics_) c.SetToSetupPose();
}

void Skeleton::SetSlotsToSetupPose() {
    // The draw order returns to the order of slots_, dropping any reordering.
    drawOrder_.clear();
    for (Slot& s : slots_) drawOrder_.push_back(&s);
    for (Slot& s : slots_) s.SetToSetupPose();
}

// The applied values are reset for all bones before the first step, since constraints work on them
// during the walk. A bone can have several steps, one more after each constraint above it that
// moved it.
void Skeleton::UpdateWorldTransform(Physics physics) {
    for (Bone& b : bones_) b.ResetApplied();
    for (const Step& step : cache_) {
        const size_t i = static_cast<size_t>(step.index);
        switch (step.kind) {
            case StepKind::Bone: bones_[i].UpdateWorldTransformFromApplied(); break;
            case StepKind::Ik: ik_[i].Update(); break;
            case StepKind::Transform: transform_[i].Update(); break;
            case StepKind::Path: path_[i].Update(*this); break;
            case StepKind::Physics: physics_[i].Update(*this, physics); break;
        }
    }
}

// Takes effect on the offsets at once, but the new baseline is recorded only by the next update
// that steps.
void Skeleton::PhysicsReset() {
    for (PhysicsConstraint& c : physics_) c.Reset();
}

// A bone that is updated again after a constraint is listed once for each of its steps.
std::vector<std::string> Skeleton::UpdateOrder() const {
    std::vector<std::string> out;
    for (const Step& step : cache_) {
        const size_t i = static_cast<size_t>(step.index);
        switch (step.kind) {
            case StepKind::Bone: out.push_back("bone " + bones_[i].data().name); break;
            case StepKind::Ik: out.push_back("ik " + ik_[i].data().name); break;
            case StepKind::Transform: out.push_back("transform " + transform_[i].data().name); break;
            case StepKind::Path: out.push_back("path " + path_[i].data().name); break;
            case StepKind::Physics: out.push_back("physics " + physics_[i].data().name); break;
        }
    }
    return out;
}

namespace {
// Scans in order and returns the first match. The cast on the null result is needed because both
// returns must deduce the same pointer type.
template <class List>
auto* FindIn(List& list, std::string_view name) {
    for (auto& c : list)
        if (c.data().name == name) return &c;
    return static_cast<typename List::value_type*>(nullptr);
}
}  // namespace

// The data resolves the name, and its index then picks this skeleton's own bone.
Bone* Skeleton::FindBone(std::string_view name) {
    const BoneData* b = data_->FindBone(name);
    return b ? &bones_[static_cast<size_t>(b->index)] : nullptr;
}

Slot* Skeleton::FindSlot(std::string_view name) {
    const SlotData* s = data_->FindSlot(name);
    return s ? &slots_[static_cast<size_t>(s->index)] : nullptr;
}

IkConstraint* Skeleton::FindIkConstraint(std::string_view name) { return FindIn(ik_, name); }
TransformConstraint* Skeleton::FindTransformConstraint(std::string_view name) { return FindIn(transform_, name); }
PathConstraint* Skeleton::FindPathConstraint(std::string_view name) { return FindIn(path_, name); }
PhysicsConstraint* Skeleton::FindPhysicsConstraint(std::string_view name) { return FindIn(physics_, name); }

}  // namespace platform::spine
