/*
 * Moves a play head along an animation and writes the values found there into the armature's
 * bones, slots, deforms, constraints and draw order. AnimationState keeps its time as one sum over
 * all plays; the current play and the position in it are derived from that. On an advance,
 * Animation moves the head, poses the armature and then queues the action keys the head has
 * passed. Starting another animation first puts back to setup what the new one does not drive and
 * detaches the old state, so a handle kept by a caller moves nothing.
 */
#include "platform/dragonbones/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "platform/dragonbones/Armature.h"

namespace platform::dragonbones {

// ---- AnimationState -------------------------------------------------------------------------------------

namespace {
// How far before the end a play head set to the end of the last play sits.
constexpr double kEndMargin = 1e-6;
}  // namespace

AnimationState::AnimationState(std::shared_ptr<const AnimationData> data, int playTimes)
    : data_(std::move(data)), playTimes_(playTimes) {}

// With a duration of 2 and 3 plays this turns true at time 6. Endless play (0) never completes.
bool AnimationState::isCompleted() const {
    return playTimes_ > 0 && time_ >= duration() * playTimes_;
}

double AnimationState::currentTime() const {
    const double d = duration();
    if (!(d > 0)) return 0;
    // Needed before the fmod, which would turn the end of the last play into 0 and show the first
    // frame again.
    if (isCompleted()) return d;
    return std::fmod(time_, d);
}

// The position is changed, the play is kept. With a duration of 2, 3 plays and the head at 5,
// setting -0.5 wraps to 1.5 and gives 5.5.
void AnimationState::SetCurrentTime(double seconds) {
    const double d = duration();
    if (!(d > 0)) {
        time_ = 0;
        return;
    }
    // Written as a negated range check so that NaN also gets in here; NaN and infinities become 0.
    if (!(seconds >= 0 && seconds <= d)) {
        seconds = std::isfinite(seconds) ? std::fmod(seconds, d) : 0;
        if (seconds < 0) seconds += d;
    }
    // Stay in the play the head is in; a finished animation goes back into its last play.
    double plays = isCompleted() ? playTimes_ - 1 : std::floor(time_ / d);
    // With a duration of 2 and 3 plays, setting 2 on the finished animation gives 5.999999 rather
    // than 6, so isCompleted turns false and the head can advance again.
    if (playTimes_ > 0 && plays >= playTimes_ - 1 && seconds >= d) seconds = d - kEndMargin;
    time_ = plays * d + seconds;
    // Keys jumped over do not run.
    actionTime_ = time_;
    // Also keeps the keys at the very start from running when the head is set to 0 before the
    // first pose.
    actionsStarted_ = true;
}

// The head stays between 0 and the end of the last play. The upper limit is the same product
// isCompleted compares with, so reaching it completes the animation exactly.
void AnimationState::Advance(double seconds) {
    if (!attached_ || paused_ || isCompleted()) return;
    time_ = std::max(0.0, time_ + seconds * timeScale());
    if (playTimes_ > 0) time_ = std::min(time_, duration() * playTimes_);
}

// ---- Animation ------------------------------------------------------------------------------------------

std::shared_ptr<AnimationState> Animation::Play(const std::string& animationName, int playTimes) {
    return Start(animationName, playTimes, false);
}

// Replaces the current state. An unknown name returns before anything is touched, so the running
// animation goes on.
std::shared_ptr<AnimationState> Animation::Start(const std::string& animationName, int playTimes, bool fadeIn) {
    const auto& animations = armature_.armatureData().animations;
    auto data = animationName.empty() ? (animations.empty() ? nullptr : animations.front())
                                      : armature_.armatureData().GetAnimation(animationName);
    if (!data) return nullptr;
    if (state_) {
        // Must come while state_ still holds the old animation, whose timelines tell what was
        // moved.
        ResetWhatOnlyMoved(*state_->data_, data.get());
        state_->attached_ = false;
    }
    // An animation without length shows its one frame once, however often it is asked to play.
    if (data->frameCount == 0) playTimes = 1;
    // Built with new because the constructor is private and std::make_shared could not reach it. A
    // negative playTimes takes the count from the data.
    state_ = std::shared_ptr<AnimationState>(new AnimationState(data, playTimes < 0 ? data->playTimes : playTimes));
    // A copy of its own, so the caller gets the state started here even if state_ is replaced
    // during the calls below.
    auto started = state_;
    armature_.PassOnToChildren(data->name);
    // The first pose shows at once, unless the start asks for a fade-in, which the pose would begin
    // with (the fade itself is left out). Child armatures that follow along show theirs at the next advance.
    if (!fadeIn || data->fadeInTime <= 0) armature_.Pose(false);
    return started;
}

void Animation::Stop() {
    if (state_) state_->paused_ = true;
}

bool Animation::HasAnimation(const std::string& animationName) const {
    return armature_.armatureData().GetAnimation(animationName) != nullptr;
}

std::vector<std::string> Animation::animationNames() const {
    std::vector<std::string> names;
    for (const auto& a : armature_.armatureData().animations) names.push_back(a->name);
    return names;
}

// Apply runs for a paused or finished state as well; that is how a head moved by SetCurrentTime
// shows in the pose.
void Animation::Advance(double seconds) {
    if (!state_) return;
    state_->Advance(seconds);
    Apply(*state_);
    QueuePassedActions(*state_);
}

// The marks move up to the head before the early return, so a stretch of time is looked at once,
// even when nothing in it is queued.
void Animation::QueuePassedActions(AnimationState& state) {
    const AnimationData& a = *state.data_;
    const double from = state.actionTime_, to = state.time_;
    const bool first = !state.actionsStarted_;
    state.actionsStarted_ = true;
    state.actionTime_ = to;
    if (a.actionFrames.empty() || !state.attached_ || a.duration <= 0 || (to <= from && !first)) return;
    // The keys after `from` and up to `to` (the start's keys too on the first look). A look that crosses
    // plays takes the rest of the play it left and the start of the one it reached, not the plays between.
    // A key at the very end of a play belongs to that play: the last play's end runs it.
    const double d = a.duration;
    // With a duration of 2, going from 1.5 to 2.5 looks at plays 0 and 1: a key at 1.8 runs in
    // play 0, and one at 0.3 runs in play 1 as 2.3. Going from 1.5 to 6.5 looks at plays 0 and 3
    // and leaves out 1 and 2.
    int64_t fromPlay = static_cast<int64_t>(std::floor(from / d)), toPlay = static_cast<int64_t>(std::floor(to / d));
    if (state.playTimes_ > 0) {
        // At the very end the division gives one play too many: time 6 with a duration of 2 is
        // play 3, while the last of 3 plays is 2.
        fromPlay = std::min<int64_t>(fromPlay, state.playTimes_ - 1);
        toPlay = std::min<int64_t>(toPlay, state.playTimes_ - 1);
    }
    const int64_t plays[2] = {fromPlay, toPlay};
    for (int look = 0; look < (fromPlay == toPlay ? 1 : 2); ++look) {
        const int64_t play = plays[look];
        for (const ActionFrame& frame : a.actionFrames) {
            const double at = static_cast<double>(play) * d + frame.position / a.frameRate;
            if (at > to) continue;
            // The lower bound is exclusive, so a key that ran at the last look does not run twice.
            // The first look starts at 0 and would miss the keys there without the extra test.
            if (!(at > from || (first && at == 0))) continue;
            for (const ActionData& action : frame.actions) {
                // Events and sounds go to the armature's event list; other actions go to its
                // action queue. A negative bone or slot index means none and leaves that name
                // unset.
                if (action.kind == ActionKind::Event || action.kind == ActionKind::Sound) {
                    ArmatureEvent event;
                    event.kind = action.kind == ActionKind::Sound ? ArmatureEvent::Kind::Sound : ArmatureEvent::Kind::Frame;
                    event.name = action.name;
                    event.animation = a.name;
                    if (action.bone >= 0) event.bone = armature_.armatureData().bones[static_cast<size_t>(action.bone)].name;
                    if (action.slot >= 0) event.slot = armature_.armatureData().slots[static_cast<size_t>(action.slot)].name;
                    event.ints = action.ints;
                    event.floats = action.floats;
                    event.strings = action.strings;
                    armature_.events_.push_back(std::move(event));
                } else {
                    armature_.Queue(action, action.slot);
                }
            }
        }
    }
}

namespace {

double Mix(double from, double to, double progress) { return from + (to - from) * progress; }

}  // namespace

// Writes the pose at the play head. Values are computed afresh from the keys, not added to the
// last pose, so applying the same time twice changes nothing more.
void Animation::Apply(AnimationState& state) {
    const AnimationData& a = *state.data_;
    const double time = state.currentTime();
    // A timeline with its own scale or offset runs on its own clock over all plays, wrapped into one play
    // and holding its end once that clock passes the last play.
    auto position = [&](const Timeline& tl) {
        double t = time;
        if ((tl.scale != 1 || tl.offset != 0) && a.duration > 0) {
            const double total = state.time_ / tl.scale + tl.offset * a.duration;
            if (state.playTimes_ > 0 && total >= a.duration * state.playTimes_) {
                t = a.duration;
            } else {
                t = std::fmod(total, a.duration);
                if (t < 0) t += a.duration;
            }
        }
        return t * a.frameRate;
    };
    // The last key tweens back to the first only while another play follows.
    const bool another = state.playTimes_ == 0 || (a.duration > 0 && state.time_ < a.duration * (state.playTimes_ - 1));
    // Set anew by each Locate: k is the key held, n the key it moves towards and p the share of
    // the way. Stepped values use k alone.
    int k, n;
    double p;

    for (const BoneTimelines& bt : a.bones) {
        // Starts from the defaults and is stored whole, so a channel without keys falls back to
        // its default instead of keeping an older value.
        BoneTransform pose;
        if (!bt.translate.empty()) {
            bt.translate.Locate(another, position(bt.translate), k, n, p);
            const auto &from = bt.translateValues[static_cast<size_t>(k)], &to = bt.translateValues[static_cast<size_t>(n)];
            pose.x = Mix(from.first, to.first, p);
            pose.y = Mix(from.second, to.second, p);
        }
        if (!bt.rotate.empty()) {
            bt.rotate.Locate(another, position(bt.rotate), k, n, p);
            const auto &from = bt.rotateValues[static_cast<size_t>(k)], &to = bt.rotateValues[static_cast<size_t>(n)];
            double target = to.first;
            // Between neighbouring keys the difference is used as stored, so several turns in a
            // row are kept. On the way back it is normalized: after a spin from 0 to a full turn,
            // the wrap holds still instead of spinning back.
            if (n < k) target = from.first + NormalizeRadian(to.first - from.first);  // back to the first key
            pose.rotation = Mix(from.first, target, p);
            pose.skew = Mix(from.second, to.second, p);
        }
        if (!bt.scale.empty()) {
            bt.scale.Locate(another, position(bt.scale), k, n, p);
            const auto &from = bt.scaleValues[static_cast<size_t>(k)], &to = bt.scaleValues[static_cast<size_t>(n)];
            pose.scaleX = Mix(from.first, to.first, p);
            pose.scaleY = Mix(from.second, to.second, p);
        }
        armature_.bones_[static_cast<size_t>(bt.bone)]->animationPose_ = pose;
    }

    for (const SlotTimelines& st : a.slots) {
        Slot& slot = *armature_.slots_[static_cast<size_t>(st.slot)];
        if (!st.display.empty()) {
            st.display.Locate(another, position(st.display), k, n, p);
            const int shown = st.displayValues[static_cast<size_t>(k)];
            // Written only when the key's display changes, so one set by hand stays until a key
            // with another display is reached. The colour below has no such test and is
            // overwritten at every pose.
            if (slot.animationDisplayIndex_ != shown) slot.displayIndex_ = slot.animationDisplayIndex_ = shown;
        }
        if (!st.color.empty()) {
            st.color.Locate(another, position(st.color), k, n, p);
            const ColorMultipliers &from = st.colorValues[static_cast<size_t>(k)], &to = st.colorValues[static_cast<size_t>(n)];
            slot.color_ = {Mix(from.r, to.r, p), Mix(from.g, to.g, p), Mix(from.b, to.b, p), Mix(from.a, to.a, p)};
        }
    }

    for (const DeformTimeline& dt : a.deforms) {
        if (dt.timeline.empty()) continue;
        dt.timeline.Locate(another, position(dt.timeline), k, n, p);
        std::vector<double>& out = armature_.deforms_[dt.display];
        // Cleared first, because a key stores only the values from its offset on and the two keys
        // may cover different parts. A key with offset 2 and values 4 and 8, at p 0.25, adds 3 to
        // out[2] and 6 to out[3]. Offset plus count must fit within the length.
        out.assign(static_cast<size_t>(dt.length), 0.0);
        auto add = [&](const DeformKey& key, double share) {
            for (size_t i = 0; i < key.values.size(); ++i) out[static_cast<size_t>(key.offset) + i] += key.values[i] * share;
        };
        add(dt.values[static_cast<size_t>(k)], 1 - p);
        if (p != 0) add(dt.values[static_cast<size_t>(n)], p);
    }

    // Same sum as for the deforms above, but the result is filed under the timeline's slot index
    // instead of its display.
    for (const DeformTimeline& st : a.surfaces) {
        st.timeline.Locate(another, position(st.timeline), k, n, p);
        std::vector<double>& out = armature_.surfaceDeforms_[st.slot];
        out.assign(static_cast<size_t>(st.length), 0.0);
        auto add = [&](const DeformKey& key, double share) {
            for (size_t i = 0; i < key.values.size(); ++i) out[static_cast<size_t>(key.offset) + i] += key.values[i] * share;
        };
        add(st.values[static_cast<size_t>(k)], 1 - p);
        if (p != 0) add(st.values[static_cast<size_t>(n)], p);
    }

    for (const IKTimeline& it : a.iks) {
        it.timeline.Locate(another, position(it.timeline), k, n, p);
        const auto &from = it.values[static_cast<size_t>(k)], &to = it.values[static_cast<size_t>(n)];
        Armature::IKState& ik = armature_.iks_[static_cast<size_t>(it.constraint)];
        ik.weight = Mix(from.first, to.first, p);
        // A flag cannot be blended, so it is taken from the held key and switches when the next
        // one is reached.
        ik.bendPositive = from.second;
    }

    if (a.zOrder) {
        a.zOrder->timeline.Locate(another, position(a.zOrder->timeline), k, n, p);
        // The order is set only when another key is reached. zOrderKey_ starts at -1 in a new
        // state, so the first key found is applied on every start.
        if (state.zOrderKey_ != k) {
            state.zOrderKey_ = k;
            armature_.SetDrawOrder(a.zOrder->moves[static_cast<size_t>(k)]);
        }
    }
}

// Puts back to setup what `before` drives and `after` does not. Targets both drive are left alone,
// since the next pose overwrites them; with a fade-in they keep the old values until then. Without
// an `after`, everything `before` drives goes back.
void Animation::ResetWhatOnlyMoved(const AnimationData& before, const AnimationData* after) {
    if (after == &before) return;
    std::set<int> bones, displays, colors;
    std::set<const DisplayData*> deforms;
    if (after) {
        // Bones are compared whole because Apply writes their whole pose. For slots, display and
        // colour are tracked apart, since Apply writes each only when it has keys.
        for (const BoneTimelines& t : after->bones) bones.insert(t.bone);
        for (const SlotTimelines& t : after->slots) {
            if (!t.display.empty()) displays.insert(t.slot);
            if (!t.color.empty()) colors.insert(t.slot);
        }
        for (const DeformTimeline& t : after->deforms) deforms.insert(t.display);
    }
    for (const BoneTimelines& t : before.bones)
        if (!bones.count(t.bone)) armature_.bones_[static_cast<size_t>(t.bone)]->animationPose_ = {};
    for (const SlotTimelines& t : before.slots) {
        Slot& slot = *armature_.slots_[static_cast<size_t>(t.slot)];
        // Going back to the setup display is a display key like any other: a display set by hand over
        // the setup one stays.
        if (!t.display.empty() && !displays.count(t.slot) && slot.animationDisplayIndex_ != slot.data_->displayIndex)
            slot.displayIndex_ = slot.animationDisplayIndex_ = slot.data_->displayIndex;
        if (!t.color.empty() && !colors.count(t.slot)) slot.color_ = slot.data_->color;
    }
    // Deforms go back by dropping their entry; Apply makes a new one when a timeline drives that
    // display again.
    for (const DeformTimeline& t : before.deforms)
        if (!deforms.count(t.display)) armature_.deforms_.erase(t.display);
    std::set<int> surfaces, iks;
    if (after) {
        for (const DeformTimeline& t : after->surfaces) surfaces.insert(t.slot);
        for (const IKTimeline& t : after->iks) iks.insert(t.constraint);
    }
    for (const DeformTimeline& t : before.surfaces)
        if (!surfaces.count(t.slot)) armature_.surfaceDeforms_.erase(t.slot);
    for (const IKTimeline& t : before.iks)
        if (!iks.count(t.constraint)) {
            // The constraint's own data holds its setup weight and bend direction.
            const IKConstraintData& data = armature_.armatureData().iks[static_cast<size_t>(t.constraint)];
            armature_.iks_[static_cast<size_t>(t.constraint)] = {data.weight, data.bendPositive};
        }
    // An empty list of moves stands for the setup draw order.
    if (before.zOrder && !(after && after->zOrder)) armature_.SetDrawOrder({});
}

}  // namespace platform::dragonbones
