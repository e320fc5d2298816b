#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dragonbones/DragonBonesData.h"

namespace platform::dragonbones {

class Armature;

// One started animation: its play head and how often it plays. It holds only the animation's data, so a
// state kept after its armature is gone, or after another animation replaced it, is still safe to read
// and write (and moves nothing).
class AnimationState {
public:
    const std::string& name() const { return data_->name; }
    // Length of one play in seconds of animation time (at least one frame).
    double duration() const { return data_->duration; }
    // 0 plays forever.
    int playTimes() const { return playTimes_; }
    // Animation seconds per real second ("scale" 2 in the file plays at half speed).
    double timeScale() const { return data_->timeScale; }
    const AnimationData& animationData() const { return *data_; }

    bool isCompleted() const;
    // Started by the armature's animation and not stopped, finished or replaced since.
    bool isPlaying() const { return attached_ && !paused_ && !isCompleted(); }

    // The play head within the current play, 0 to duration; a finished animation reads its duration.
    double currentTime() const;
    // Moves the play head within the current play (0 to duration; other values wrap into it). The end of the
    // last play is read as a microsecond before it, as the editor shows it: the animation is not finished
    // and a key held up to the end still shows. The pose follows at the armature's next AdvanceTime.
    void SetCurrentTime(double seconds);

private:
    friend class Animation;
    friend class Armature;
    explicit AnimationState(std::shared_ptr<const AnimationData> data, int playTimes);
    void Advance(double seconds);

    std::shared_ptr<const AnimationData> data_;
    int playTimes_;
    double time_ = 0;  // animation seconds since the start, over all plays
    // Where the action keys were last looked at: keys after it and up to the play head run at the next
    // pose. Before the first pose the keys at the very start run too.
    double actionTime_ = 0;
    bool actionsStarted_ = false;
    bool attached_ = true;
    bool paused_ = false;
    // Draw-order keys apply when the play head reaches them: the last key applied.
    int zOrderKey_ = -1;
};

// Plays one animation at a time on its armature. Playing an animation replaces the one before at once
// (no cross-fade); what only the old one moved goes back to the setup pose. Stopping holds the animation
// where it is: its pose stays, and moving its play head still poses the armature.
class Animation {
public:
    explicit Animation(Armature& armature) : armature_(armature) {}
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Starts the animation from its beginning; playTimes -1 takes the animation's own count, 0 plays it
    // forever. None when the armature has no animation of that name.
    std::shared_ptr<AnimationState> Play(const std::string& animationName, int playTimes = -1);
    // Stops every animation where it is.
    void Stop();
    bool HasAnimation(const std::string& animationName) const;
    std::vector<std::string> animationNames() const;
    // The state of the animation last started (none before the first).
    const std::shared_ptr<AnimationState>& lastAnimationState() const { return state_; }

private:
    friend class Armature;
    // Starts an animation (an empty name: the first one), as Play does, or as actions do: with the
    // fade-in its data asks for, the pose then waits for the next advance.
    std::shared_ptr<AnimationState> Start(const std::string& animationName, int playTimes, bool fadeIn);
    // Moves the play head and writes the animation's values into the bones and slots.
    void Advance(double seconds);
    void Apply(AnimationState& state);
    // The action keys passed since they were last looked at, queued on the armature.
    void QueuePassedActions(AnimationState& state);
    void ResetWhatOnlyMoved(const AnimationData& before, const AnimationData* after);

    Armature& armature_;
    std::shared_ptr<AnimationState> state_;
};

}  // namespace platform::dragonbones
