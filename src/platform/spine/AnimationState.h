#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/spine/SkeletonData.h"

namespace platform::spine {

class Skeleton;
class BoneTimeline;
class AttachmentTimeline;
struct Event;

// One animation playing on a track. Made by AnimationState::SetAnimation; its settings may be changed
// right after (mix duration before the next Update, to take effect from the start).
class TrackEntry {
public:
    TrackEntry(int trackIndex, const Animation& animation, bool loop)
        : animation_(&animation), trackIndex_(trackIndex), loop_(loop) {}

    const Animation& animation() const { return *animation_; }
    int trackIndex() const { return trackIndex_; }
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale; }
    // Seconds over which it mixes in from the entry it replaced.
    float mixDuration() const { return mixDuration_; }
    void SetMixDuration(float seconds) { mixDuration_ = seconds; }
    float mixTime() const { return mixTime_; }
    // Seconds it has played (scaled by its time scale); sets where the animation is.
    float trackTime() const { return trackTime_; }
    void SetTrackTime(float seconds) { trackTime_ = seconds; }
    float alpha() const { return alpha_; }
    void SetAlpha(float alpha) { alpha_ = alpha; }
    // The animation's time for the track time: wrapped when looping, held at the end otherwise.
    float AnimationTime() const;
    // The entry it mixes from, and the one mixing from it.
    TrackEntry* mixingFrom() const { return mixingFrom_.get(); }
    TrackEntry* mixingTo() const { return mixingTo_; }
    // Called with each event the entry's animation fires while the entry plays (not while it mixes out).
    std::function<void(const TrackEntry&, const Event&)> onEvent;

private:
    friend class AnimationState;
    enum Mode : uint8_t { Subsequent, First, HoldSubsequent, HoldFirst, HoldMix };
    // How one property of a timeline is applied, and for HoldMix the newer entry whose mix fades it.
    struct PropertyMode {
        Mode mode = Subsequent;
        TrackEntry* holdMix = nullptr;
        bool operator==(const PropertyMode&) const = default;
    };

    const Animation* animation_;
    int trackIndex_;
    bool loop_;
    float timeScale_ = 1, mixDuration_ = 0, mixTime_ = 0, trackTime_ = 0, alpha_ = 1, interruptAlpha_ = 1;
    bool applied_ = false;
    std::shared_ptr<TrackEntry> mixingFrom_;
    TrackEntry* mixingTo_ = nullptr;
    // Per timeline, per property (in the order of its property ids): how it is applied.
    std::vector<std::array<PropertyMode, 3>> modes_;
    // The track time of the last apply, from which keys passed (events, physics resets) are fired.
    float lastFiredTime_ = -1;
    // Per timeline, for rotations mixed along a way round kept from frame to frame: the total turn so far.
    std::vector<float> turns_;
};

// Tracks of animations applied to a skeleton, lowest first, each cross-fading from the animation it
// replaced over the new entry's mix duration.
//
// A property is blended from the setup pose by the first entry that keys it (the lowest track, the oldest
// entry of a mix) and over the pose so far by every later one. An entry being mixed out holds its pose
// where the entry replacing it keys the same property and fades towards the setup pose elsewhere, each
// property on its own (the alpha of a colour may be held while its rgb fades);
// rotations mix along the shortest way round and keep that way while the mix runs. Attachments and draw
// order follow the newest entry at once. Event and physics reset keys fire when an apply passes them (the
// first apply of an entry passes its keys at time 0), for the entries playing, not those mixing out.
class AnimationState {
public:
    static constexpr int kMaxTracks = 256;

    explicit AnimationState(std::shared_ptr<const SkeletonData> data);

    float timeScale = 1;
    // Called with every event any entry fires, after the entry's own listener.
    std::function<void(const TrackEntry&, const Event&)> onEvent;

    // Plays the animation on the track, mixing from what was there (an entry never applied is dropped
    // instead). Throws SpineArgumentError for a track outside 0..255 or an unknown animation.
    std::shared_ptr<TrackEntry> SetAnimation(int trackIndex, std::string_view animationName, bool loop);
    std::shared_ptr<TrackEntry> SetAnimation(int trackIndex, const Animation& animation, bool loop);
    std::shared_ptr<TrackEntry> GetCurrent(int trackIndex) const;
    const std::vector<std::shared_ptr<TrackEntry>>& tracks() const { return tracks_; }
    // Stops every track; the skeleton keeps its pose.
    void ClearTracks();
    void ClearTrack(int trackIndex);

    // Advances every track and the mixes under way.
    void Update(float delta);
    // Poses the skeleton's bones and slots; false when no track played.
    bool Apply(Skeleton& skeleton);

    const SkeletonData& data() const { return *data_; }

private:
    bool UpdateMixingFrom(TrackEntry& to, float delta);
    float ApplyMixingFrom(TrackEntry& to, Skeleton& skeleton, MixBlend blend);
    void ApplyRotation(const BoneTimeline& timeline, Skeleton& skeleton, float time, float alpha, MixBlend blend,
                       float& turn, bool firstFrame);
    void ApplyAttachments(const AttachmentTimeline& timeline, Skeleton& skeleton, float time, MixBlend blend, bool keyed);
    void ComputeModes();
    void ComputeModes(TrackEntry& entry);
    // Calls apply(mode, property set) once for each way the timeline's properties are applied: once for
    // the whole timeline unless its properties are mixed differently.
    template <class ApplyGroup>
    static void ForEachPropertyGroup(const Timeline& timeline, const std::array<TrackEntry::PropertyMode, 3>& modes,
                                     ApplyGroup apply);
    // Fires the event and physics reset keys the entry passed since its last apply.
    void FireKeys(TrackEntry& entry, Skeleton& skeleton);

    std::shared_ptr<const SkeletonData> data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
    bool changed_ = false;
    // Every apply takes two numbers: slots keyed by a current entry get the second; those only a fading
    // entry touched, the first, and go back to their setup attachment.
    int unkeyedState_ = 0;
    std::unordered_set<uint64_t> keyed_;
};

}  // namespace platform::spine
