/*
 * Runs timed challenges in two stages: events registered by Apply install a challenge with copies
 * of its two targets, then UpdateModule steps it each frame until it finishes and jumps. The
 * module owns the one current challenge, so installing another replaces it.
 */
#include "flow/QTE.h"

#include "commands/TimedChoiceCommands.h"
#include "engine/Engine.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/services/Log.h"
#include "storage/resources/ResourceRequests.h"
#include "storage/resources/TextureLoader.h"

namespace player {

// A press in the final frame still counts: with 3 required, 2 made and 0.01 s left, a press in a
// 0.016 s frame ends the challenge as a success.
void CountChallenge::Step(float deltaSeconds, bool pressed) {
    if (pressed) ++presses;
    remaining -= deltaSeconds;
}

void QTE::OnEnable() { Engine::RegisterModule<QTE>(this, false, -100); }

void QTE::OnDisable() { Engine::UnregisterModule<QTE>(this); }

void QTE::SetModuleActive(bool active) { object()->SetActive(active); }

void QTE::PreloadCommands(const CommandList& commands, ResourceRequests& requests) {
    // A null command casts to null and is skipped.
    for (const auto& command : commands)
        if (auto* rythm = dynamic_cast<const Rythm*>(command.get()))
            for (const std::string& frame : rythm->frames) requests.Add<TextureLoader>(frame, {});
}

bool QTE::Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup&) {
    platform::Ref<QTE> self(this);
    // Built before the casts, hence the null test; a null command then matches neither kind and
    // gives false.
    const TimelineId id = command && !command->id.empty() ? TimelineId(command->id) : TimelineId();
    if (auto rythm = std::dynamic_pointer_cast<Rythm>(command)) {
        animator.AddEvent(id, rythm->startTime, [self, rythm](float) {
            QTE* m = self.get();
            if (!m) return;
            m->currentChallenge = std::make_unique<RhythmChallenge>();
            m->successTarget = rythm->nextID;
            m->failTarget = rythm->failID;
        });
        animator.BeginSegment();
        return true;
    }
    if (auto count = std::dynamic_pointer_cast<Count>(command)) {
        animator.AddEvent(id, count->startTime, [self, count](float) {
            QTE* m = self.get();
            if (!m) return;
            m->currentChallenge = std::make_unique<CountChallenge>(count->count, count->time);
            m->successTarget = count->nextID;
            m->failTarget = count->failID;
        });
        animator.BeginSegment();
        return true;
    }
    return false;
}

void QTE::StartCommands(TimelineAnimator&, const CommandList&, ResourceLookup&) {
    // A challenge still running is dropped without a jump.
    currentChallenge.reset();
    successTarget.clear();
    failTarget.clear();
}

// Space and pointer together in one frame count as one press.
bool QTE::Pressed() {
    using platform::Input;
    if (Input::KeyPressed(platform::Key::Space)) return true;
    return Input::PointerPressed(0) && Engine::CursorWithinScreen(Input::pointerPosition());
}

void QTE::UpdateModule(TimelineAnimator&, float dt) {
    if (!currentChallenge) return;
    currentChallenge->Step(dt, Pressed());
    if (!currentChallenge->IsFinished()) return;
    bool success = currentChallenge->IsSuccess();
    platform::Log::Info(std::string("finished! ") + (success ? "True" : "False"));
    // Copied, and the challenge released, before the jump: should the jump lead to StartCommands,
    // clearing the members does not touch the id in use.
    std::string target = success ? successTarget : failTarget;
    currentChallenge.reset();
    // Stored ids read empty and absent alike: an empty target makes no jump.
    if (!target.empty()) Engine::Jump(target, true, nullptr);
}

}  // namespace player
