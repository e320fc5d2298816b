/*
 * Turns flow commands into timeline events that call the engine when they fire; Apply only
 * registers them and reports whether the command was its own. Jumps and conditions also begin a
 * new segment, while playback runs straight on past an expression.
 */
#include "flow/General.h"

#include "commands/FlowCommands.h"
#include "engine/Engine.h"
#include "platform/core/Object.h"

namespace player {

namespace {
// A missing target asks for no id, which plays the chapter's first state.
Engine::Id Target(const std::string& id) { return id.empty() ? std::nullopt : Engine::Id(id); }
}  // namespace

void General::OnEnable() { Engine::RegisterModule<General>(this, false, 0); }

void General::OnDisable() { Engine::UnregisterModule<General>(this); }

void General::SetModuleActive(bool active) { object()->SetActive(active); }

bool General::Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup&) {
    if (!command) return false;
    TimelineId id(command->id);
    if (auto jump = std::dynamic_pointer_cast<Jump>(command)) {
        // The captured pointer keeps the command alive for as long as the event exists.
        animator.AddEvent(id, command->startTime, [jump](float) {
            if (Engine::IsPlaying()) Engine::Jump(Target(jump->nextID), true, nullptr);
        });
        animator.BeginSegment();
        return true;
    }
    if (auto expression = std::dynamic_pointer_cast<Expression>(command)) {
        animator.AddEvent(id, command->startTime, [expression](float) {
            // Passing the command ties "once" to it.
            if (Engine::IsPlaying()) Engine::ExecuteOnce(expression.get(), expression->expression);
        });
        return true;
    }
    if (auto condition = std::dynamic_pointer_cast<Condition>(command)) {
        animator.AddEvent(id, command->startTime, [condition](float) {
            if (!Engine::IsPlaying()) return;
            // Tested when the event fires, so writes by earlier steps count. An empty target still
            // jumps, with no id.
            bool holds = Engine::CheckCondition(condition->condition);
            Engine::Jump(Target(holds ? condition->nextID : condition->elseID), true, nullptr);
        });
        animator.BeginSegment();
        return true;
    }
    return false;
}

}  // namespace player
