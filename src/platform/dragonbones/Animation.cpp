#include "platform/dragonbones/Animation.h"

#include <algorithm>
#include <cmath>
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

bool AnimationState::isCompleted() const {
    return playTimes_ > 0 && time_ >= duration() * playTimes_;
}

double AnimationState::currentTime() const {
    const double d = duration();
    if (!(d > 0)) return 0;
    if (isCompleted()) return d;
    return std::fmod(time_, d);
}

void AnimationState::SetCurrentTime(double seconds) {
    const double d = duration();
    if (!(d > 0)) {
        time_ = 0;
        return;
    }
    if (!(seconds >= 0 && seconds <= d)) {
        seconds = std::isfinite(seconds) ? std::fmod(seconds, d) : 0;
        if (seconds < 0) seconds += d;
    }
    // Stay in the play the head is in; a finished animation goes back into its last play.
    double plays = isCompleted() ? playTimes_ - 1 : std::floor(time_ / d);
    if (playTimes_ > 0 && plays >= playTimes_ - 1 && seconds >= d) seconds = d - kEndMargin;
    time_ = plays * d + seconds;
}

void AnimationState::Advance(double seconds) {
    if (!attached_ || paused_ || isCompleted()) return;
    time_ = std::max(0.0, time_ + seconds * timeScale());
    if (playTimes_ > 0) time_ = std::min(time_, duration() * playTimes_);
}

// ---- Animation ------------------------------------------------------------------------------------------

std::shared_ptr<AnimationState> Animation::Play(const std::string& animationName, int playTimes) {
    auto data = armature_.armatureData().GetAnimation(animationName);
    if (!data) return nullptr;
    if (state_) {
        ResetWhatOnlyMoved(*state_->data_, data.get());
        state_->attached_ = false;
    }
    // An animation without length shows its one frame once, however often it is asked to play.
    if (data->frameCount == 0) playTimes = 1;
    state_ = std::shared_ptr<AnimationState>(new AnimationState(data, playTimes < 0 ? data->playTimes : playTimes));
    auto started = state_;
    armature_.AdvanceTime(0);  // the first pose shows at once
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

void Animation::Advance(double seconds) {
    if (!state_) return;
    state_->Advance(seconds);
    Apply(*state_);
}

namespace {

double Mix(double from, double to, double progress) { return from + (to - from) * progress; }

}  // namespace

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
    int k, n;
    double p;

    for (const BoneTimelines& bt : a.bones) {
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
        out.assign(static_cast<size_t>(dt.length), 0.0);
        auto add = [&](const DeformKey& key, double share) {
            for (size_t i = 0; i < key.values.size(); ++i) out[static_cast<size_t>(key.offset) + i] += key.values[i] * share;
        };
        add(dt.values[static_cast<size_t>(k)], 1 - p);
        if (p != 0) add(dt.values[static_cast<size_t>(n)], p);
    }

    if (a.zOrder) {
        a.zOrder->timeline.Locate(another, position(a.zOrder->timeline), k, n, p);
        if (state.zOrderKey_ != k) {
            state.zOrderKey_ = k;
            armature_.SetDrawOrder(a.zOrder->moves[static_cast<size_t>(k)]);
        }
    }
}

void Animation::ResetWhatOnlyMoved(const AnimationData& before, const AnimationData* after) {
    if (after == &before) return;
    std::set<int> bones, displays, colors;
    std::set<const DisplayData*> deforms;
    if (after) {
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
    for (const DeformTimeline& t : before.deforms)
        if (!deforms.count(t.display)) armature_.deforms_.erase(t.display);
    if (before.zOrder && !(after && after->zOrder)) armature_.SetDrawOrder({});
}

}  // namespace platform::dragonbones
