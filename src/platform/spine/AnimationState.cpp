#include "platform/spine/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "platform/spine/Skeleton.h"
#include "platform/spine/SpineError.h"

namespace platform::spine {

float TrackEntry::AnimationTime() const {
    const float duration = animation_->duration();
    if (loop_) return duration == 0 ? 0.0f : std::fmod(trackTime_, duration);
    return std::min(trackTime_, duration);
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    if (!data_) throw SpineArgumentError("An animation state needs skeleton data");
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int trackIndex, std::string_view animationName, bool loop) {
    const Animation* animation = data_->FindAnimation(animationName);
    if (!animation) throw SpineArgumentError("Animation not found: " + std::string(animationName));
    return SetAnimation(trackIndex, *animation, loop);
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int trackIndex, const Animation& animation, bool loop) {
    // The index comes from scene descriptions: bound it rather than grow the track list to any size.
    if (trackIndex < 0 || trackIndex >= kMaxTracks)
        throw SpineArgumentError("Track index " + std::to_string(trackIndex) + " is outside 0.." +
                                 std::to_string(kMaxTracks - 1));
    if (static_cast<size_t>(trackIndex) >= tracks_.size()) tracks_.resize(static_cast<size_t>(trackIndex) + 1);
    std::shared_ptr<TrackEntry>& slot = tracks_[static_cast<size_t>(trackIndex)];
    if (slot && !slot->applied_) {
        // Never shown: nothing to mix from, so the new entry takes over what it was mixing from.
        std::shared_ptr<TrackEntry> under = slot->mixingFrom_;
        slot->mixingFrom_.reset();
        slot = under;
        if (slot) slot->mixingTo_ = nullptr;
    }
    auto entry = std::make_shared<TrackEntry>(trackIndex, animation, loop);
    if (slot) {
        TrackEntry& from = *slot;
        entry->mixingFrom_ = slot;
        from.mixingTo_ = entry.get();
        // Replaced mid-mix: the old mix's progress scales what the interrupted pose counts for.
        if (from.mixingFrom_ && from.mixDuration_ > 0)
            entry->interruptAlpha_ *= std::min(1.0f, from.mixTime_ / from.mixDuration_);
        from.turns_.clear();
    }
    slot = entry;
    changed_ = true;
    return entry;
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int trackIndex) const {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<size_t>(trackIndex)];
}

void AnimationState::ClearTracks() {
    for (size_t i = 0; i < tracks_.size(); ++i) ClearTrack(static_cast<int>(i));
    tracks_.clear();
    changed_ = true;
}

void AnimationState::ClearTrack(int trackIndex) {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= tracks_.size()) return;
    // Unlink the chain, so entries held elsewhere neither keep each other alive nor point at the track.
    std::shared_ptr<TrackEntry> e = std::move(tracks_[static_cast<size_t>(trackIndex)]);
    while (e) {
        std::shared_ptr<TrackEntry> next = std::move(e->mixingFrom_);
        e->mixingTo_ = nullptr;
        e = std::move(next);
    }
    changed_ = true;
}

void AnimationState::Update(float delta) {
    delta *= timeScale;
    for (auto& current : tracks_) {
        if (!current) continue;
        if (current->mixingFrom_ && UpdateMixingFrom(*current, delta)) {
            // Every entry below has mixed out: drop what is left of the chain.
            if (current->mixingFrom_) current->mixingFrom_->mixingTo_ = nullptr;
            current->mixingFrom_.reset();
            changed_ = true;
        }
        current->trackTime_ += delta * current->timeScale_;
    }
}

bool AnimationState::UpdateMixingFrom(TrackEntry& to, float delta) {
    TrackEntry* from = to.mixingFrom_.get();
    if (!from) return true;
    const bool finished = UpdateMixingFrom(*from, delta);
    // Done once the whole mix has been applied at least once: a mix of 0 seconds still shows one frame in
    // which the old entry puts back what it animated.
    if (to.mixTime_ > 0 && to.mixTime_ >= to.mixDuration_) {
        std::shared_ptr<TrackEntry> keep = to.mixingFrom_;
        to.mixingFrom_ = from->mixingFrom_;
        if (to.mixingFrom_) to.mixingFrom_->mixingTo_ = &to;
        to.interruptAlpha_ = from->interruptAlpha_;
        from->mixingFrom_.reset();
        from->mixingTo_ = nullptr;
        changed_ = true;
        return finished;
    }
    from->trackTime_ += delta * from->timeScale_;
    to.mixTime_ += delta;
    return false;
}

void AnimationState::ComputeModes() {
    changed_ = false;
    keyed_.clear();
    for (auto& track : tracks_) {
        if (!track) continue;
        TrackEntry* e = track.get();
        while (e->mixingFrom_) e = e->mixingFrom_.get();
        for (; e; e = e->mixingTo_) ComputeModes(*e);
    }
}

void AnimationState::ComputeModes(TrackEntry& entry) {
    const TrackEntry* to = entry.mixingTo_;
    const auto& timelines = entry.animation_->timelines();
    entry.modes_.assign(timelines.size(), {});
    for (size_t i = 0; i < timelines.size(); ++i) {
        const Timeline& t = *timelines[i];
        const auto& ids = t.propertyIds();
        // Each property on its own: the newer entry may key the alpha of an rgba colour and not its rgb.
        for (size_t p = 0; p < ids.size() && p < 3; ++p) {
            TrackEntry::PropertyMode& m = entry.modes_[i][p];
            if (!keyed_.insert(ids[p]).second) continue;  // a lower track or an older entry keys it already
            if (!to || t.type() == TimelineType::Attachment || t.type() == TimelineType::DrawOrder ||
                !to->animation_->HasTimeline(ids[p])) {
                m.mode = TrackEntry::First;
                continue;
            }
            // The newer entry keys it too: hold this pose under it, unless an entry newer still does not
            // key it and mixes in over time, whose mix then fades the held pose.
            m.mode = TrackEntry::HoldFirst;
            TrackEntry* later = to->mixingTo_;
            while (later && later->animation_->HasTimeline(ids[p])) later = later->mixingTo_;
            if (later && later->mixDuration_ > 0) m = {TrackEntry::HoldMix, later};
        }
    }
}

template <class ApplyGroup>
void AnimationState::ForEachPropertyGroup(const Timeline& timeline, const std::array<TrackEntry::PropertyMode, 3>& modes,
                                          ApplyGroup apply) {
    const size_t n = std::min<size_t>(timeline.propertyIds().size(), 3);
    bool same = true;
    for (size_t p = 1; p < n; ++p) same = same && modes[p] == modes[0];
    if (same) return apply(modes[0], Timeline::kAllProperties);
    for (size_t p = 0; p < n; ++p) apply(modes[p], 1u << p);
}

namespace {
bool Fired(TimelineType type) { return type == TimelineType::Event || type == TimelineType::PhysicsReset; }
}  // namespace

void AnimationState::FireKeys(TrackEntry& entry, Skeleton& skeleton) {
    constexpr double kMaxPasses = 16;
    const float from = entry.lastFiredTime_, to = entry.trackTime_;
    entry.lastFiredTime_ = to;
    if (!(to > from) && from >= 0) return;
    const float duration = entry.animation_->duration();
    // The keys in (from, to] of track time; looping, once for every pass over the animation.
    auto passes = [&](float keyTime, auto fire) {
        if (!entry.loop_ || duration <= 0) {
            if (keyTime > from && keyTime <= to) fire();
            return;
        }
        const double hi = std::floor((static_cast<double>(to) - keyTime) / duration);
        // A track that passed a short loop many times in one step fires its last passes only.
        const double lo = std::max({0.0, std::floor((static_cast<double>(from) - keyTime) / duration), hi - kMaxPasses});
        for (double k = lo; k <= hi; ++k) {
            const double at = k * duration + keyTime;
            if (at > from && at <= to) fire();
        }
    };
    for (const auto& t : entry.animation_->timelines()) {
        if (!Fired(t->type())) continue;
        for (int f = 0; f < t->frameCount(); ++f) {
            if (t->type() == TimelineType::PhysicsReset) {
                passes(t->frameTime(f), [&] { static_cast<const PhysicsResetTimeline&>(*t).Reset(skeleton); });
                continue;
            }
            const Event& e = static_cast<const EventTimeline&>(*t).EventAt(f);
            passes(e.time, [&] {
                if (entry.onEvent) entry.onEvent(entry, e);
                if (onEvent) onEvent(entry, e);
            });
        }
    }
}

bool AnimationState::Apply(Skeleton& skeleton) {
    if (changed_) ComputeModes();
    bool applied = false;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        TrackEntry* current = tracks_[i].get();
        if (!current) continue;
        applied = true;
        const MixBlend blend = i == 0 ? MixBlend::First : MixBlend::Replace;
        float mix = current->alpha_;
        if (current->mixingFrom_) mix *= ApplyMixingFrom(*current, skeleton, blend);
        const float time = current->AnimationTime();
        const auto& timelines = current->animation_->timelines();
        if (i == 0 && mix == 1) {
            for (const auto& t : timelines) {
                if (Fired(t->type())) continue;
                if (t->type() == TimelineType::Attachment)
                    ApplyAttachments(static_cast<const AttachmentTimeline&>(*t), skeleton, time, blend, true);
                else
                    t->Apply(skeleton, time, 1, blend, MixDirection::In);
            }
        } else {
            const bool firstFrame = current->turns_.size() != timelines.size();
            if (firstFrame) current->turns_.assign(timelines.size(), 0.0f);
            for (size_t k = 0; k < timelines.size(); ++k) {
                const Timeline& t = *timelines[k];
                if (Fired(t.type())) continue;
                ForEachPropertyGroup(t, current->modes_[k], [&](const TrackEntry::PropertyMode& m, uint32_t properties) {
                    const MixBlend own = m.mode == TrackEntry::Subsequent ? blend : MixBlend::Setup;
                    if (t.type() == TimelineType::Rotate)
                        ApplyRotation(static_cast<const BoneTimeline&>(t), skeleton, time, mix, own, current->turns_[k], firstFrame);
                    else if (t.type() == TimelineType::Attachment)
                        ApplyAttachments(static_cast<const AttachmentTimeline&>(t), skeleton, time, blend, true);
                    else
                        t.Apply(skeleton, time, mix, own, MixDirection::In, properties);
                });
            }
        }
        FireKeys(*current, skeleton);
        current->applied_ = true;
    }
    // Slots whose attachment only an entry mixing out keyed show their setup attachment again.
    const int setupState = unkeyedState_ + 1;
    for (Slot& slot : skeleton.slots()) {
        if (slot.attachmentState != setupState) continue;
        const auto& name = slot.data().attachmentName;
        slot.SetAttachment(name ? skeleton.GetAttachment(slot.data().index, *name) : nullptr);
    }
    unkeyedState_ += 2;
    return applied;
}

float AnimationState::ApplyMixingFrom(TrackEntry& to, Skeleton& skeleton, MixBlend blend) {
    TrackEntry& from = *to.mixingFrom_;
    if (from.mixingFrom_) ApplyMixingFrom(from, skeleton, blend);
    float mix;
    if (to.mixDuration_ == 0) {
        mix = 1;  // one frame in which the old entry puts back what it animated
        if (blend == MixBlend::First) blend = MixBlend::Setup;
    } else {
        mix = std::min(1.0f, to.mixTime_ / to.mixDuration_);
        if (blend != MixBlend::First) blend = MixBlend::Replace;
    }
    const float held = from.alpha_ * to.interruptAlpha_, fading = held * (1 - mix);
    const float time = from.AnimationTime();
    const auto& timelines = from.animation_->timelines();
    const bool firstFrame = from.turns_.size() != timelines.size();
    if (firstFrame) from.turns_.assign(timelines.size(), 0.0f);
    for (size_t k = 0; k < timelines.size(); ++k) {
        const Timeline& t = *timelines[k];
        if (Fired(t.type())) continue;
        ForEachPropertyGroup(t, from.modes_[k], [&](const TrackEntry::PropertyMode& m, uint32_t properties) {
            MixBlend own = MixBlend::Setup;
            float alpha = fading;
            switch (m.mode) {
                case TrackEntry::Subsequent:
                    // The draw order of an entry mixing out gives way at once.
                    if (t.type() == TimelineType::DrawOrder) return;
                    own = blend;
                    break;
                case TrackEntry::First: break;
                case TrackEntry::HoldSubsequent: own = blend, alpha = held; break;
                case TrackEntry::HoldFirst: alpha = held; break;
                case TrackEntry::HoldMix:
                    alpha = held * std::max(0.0f, 1 - m.holdMix->mixTime_ / m.holdMix->mixDuration_);
                    break;
            }
            if (t.type() == TimelineType::Rotate)
                ApplyRotation(static_cast<const BoneTimeline&>(t), skeleton, time, alpha, own, from.turns_[k], firstFrame);
            else if (t.type() == TimelineType::Attachment)
                ApplyAttachments(static_cast<const AttachmentTimeline&>(t), skeleton, time, own, false);
            else
                t.Apply(skeleton, time, alpha, own, MixDirection::Out, properties);
        });
    }
    return mix;
}

void AnimationState::ApplyAttachments(const AttachmentTimeline& timeline, Skeleton& skeleton, float time, MixBlend blend,
                                      bool keyed) {
    Slot& slot = skeleton.slots()[static_cast<size_t>(timeline.slotIndex())];
    if (!slot.bone().active) return;
    const std::optional<std::string>* name = nullptr;
    if (time < timeline.frameTime(0)) {
        if (blend == MixBlend::Setup || blend == MixBlend::First) name = &slot.data().attachmentName;
    } else {
        name = &timeline.NameAt(time);
    }
    if (name) {
        slot.SetAttachment(*name ? skeleton.GetAttachment(slot.data().index, **name) : nullptr);
        if (keyed) slot.attachmentState = unkeyedState_ + 2;
    }
    if (slot.attachmentState <= unkeyedState_) slot.attachmentState = unkeyedState_ + 1;
}

void AnimationState::ApplyRotation(const BoneTimeline& timeline, Skeleton& skeleton, float time, float alpha,
                                   MixBlend blend, float& turn, bool firstFrame) {
    if (firstFrame) turn = 0;
    if (alpha == 1) {
        timeline.Apply(skeleton, time, 1, blend, MixDirection::In);
        return;
    }
    Bone& bone = skeleton.bones()[static_cast<size_t>(timeline.boneIndex())];
    if (!bone.active) return;
    const float setup = bone.data().rotation;
    float start, end;
    if (time < timeline.frameTime(0)) {
        if (blend == MixBlend::Setup) {
            bone.rotation = setup;
            return;
        }
        if (blend != MixBlend::First) return;
        start = bone.rotation, end = setup;
    } else {
        start = blend == MixBlend::Setup ? setup : bone.rotation;
        end = setup + timeline.CurveValue(time, 0);
    }
    // Shortest way round on the first frame; afterwards, of the turns ending where this frame's
    // difference does, the one nearest the turn so far, so the mix never jumps to the other way when the
    // difference crosses half a turn. Worked out on every apply: a difference of 0 is a turn of 0 (or of
    // whole turns), not the turn of the apply before.
    float diff = end - start;
    diff -= std::ceil(diff / 360 - 0.5f) * 360;
    turn = firstFrame ? diff : diff + 360 * std::floor((turn - diff) / 360 + 0.5f);
    bone.rotation = start + turn * alpha;
}

}  // namespace platform::spine
