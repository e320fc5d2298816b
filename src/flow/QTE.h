#pragma once

#include <memory>
#include <string>

#include "engine/EngineModule.h"
#include "platform/core/Behaviour.h"

namespace player {

// One timed challenge: stepped once per frame with the frame's time and whether the player pressed.
class QteChallenge {
public:
    virtual ~QteChallenge() = default;
    virtual void Step(float deltaSeconds, bool pressed) = 0;
    virtual bool IsFinished() const = 0;
    virtual bool IsSuccess() const = 0;
};

// Press at least `required` times before the time runs out. It always lasts its full time: success is
// judged when the time is up.
class CountChallenge : public QteChallenge {
public:
    CountChallenge(int required, float time) : required(required), remaining(time) {}
    void Step(float deltaSeconds, bool pressed) override;
    bool IsFinished() const override { return remaining <= 0; }
    bool IsSuccess() const override { return presses >= required; }

    int required;
    float remaining;
    int presses = 0;
};

// A rhythm challenge. Its game is not played here: it never finishes, so playback stays halted at it
// until another jump moves on.
class RhythmChallenge : public QteChallenge {
public:
    void Step(float, bool) override {}
    bool IsFinished() const override { return false; }
    bool IsSuccess() const override { return true; }
};

// The playback module of timed challenges (`Count`, `Rythm`): at a command's start it installs the
// challenge and the timeline halts at the end of its segment; every frame the challenge is stepped with the
// frame's delta (also while the timeline is halted) and whether the player pressed: a new press of the
// primary pointer inside the screen, or of the space key. When it is over, playback jumps to the success or
// the failure target (an empty target makes no jump), once. It draws nothing. A behaviour of the playback
// scene, first in the engine's module list while enabled, so it is stepped before the other modules.
class QTE : public platform::Behaviour, public IEngineModule {
public:
    std::unique_ptr<QteChallenge> currentChallenge;
    std::string successTarget;
    std::string failTarget;

    void SetModuleActive(bool active) override;
    // Asks for the frame pictures of every Rythm.
    void PreloadCommands(const CommandList& commands, ResourceRequests& requests) override;
    bool Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup& resources) override;
    // No challenge, no targets.
    void StartCommands(TimelineAnimator& animator, const CommandList& commands, ResourceLookup& resources) override;
    void UpdateModule(TimelineAnimator& animator, float dt) override;

    // Whether the player pressed in this frame.
    static bool Pressed();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace player
