#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

#include "animation/Command.h"
#include "animation/TimelineAnimator.h"
#include "engine/EngineModule.h"

namespace player {

// A module that handles one command class T (or its subclasses) through two callbacks instead of a module
// class of its own: `onPrepare` for every T of a batch being prepared, `onApply` when the timeline reaches a
// T's start time, at most once per command id between two starts of a timeline. Made by
// Engine::RegisterExtraCommand.
template <class T>
class ExtraCommandModule final : public IEngineModule {
    static_assert(std::is_base_of_v<Command, T>, "ExtraCommandModule handles commands");

public:
    using Callback = std::function<void(T& command)>;

    ExtraCommandModule(Callback onPrepare, Callback onApply)
        : state_(std::make_shared<State>(State{std::move(onPrepare), std::move(onApply), {}})) {}

    void SetModuleActive(bool) override {}

    // The module asks for no resources. An exception from onPrepare ends the walk at that command.
    void PreloadCommands(const CommandList& commands, ResourceRequests&) override {
        if (!state_->onPrepare) return;
        for (auto& command : commands)
            if (auto* typed = dynamic_cast<T*>(command.get())) state_->onPrepare(*typed);
    }

    bool Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup&) override {
        auto typed = std::dynamic_pointer_cast<T>(command);
        if (!typed) return false;
        if (!state_->onApply) return true;
        // The event keeps the command and the module's record alive as long as the timeline keeps it.
        animator.AddEvent(TimelineId(command->id), command->startTime,
                          [state = state_, typed](float) { state->Fire(*typed); });
        return true;
    }

    void StartCommands(TimelineAnimator&, const CommandList&, ResourceLookup&) override { state_->appliedIds.clear(); }
    void UpdateModule(TimelineAnimator&, float) override {}

    // Ids of the commands applied since the last start of a timeline.
    const std::set<std::string>& appliedIds() const { return state_->appliedIds; }

private:
    struct State {
        Callback onPrepare;
        Callback onApply;
        std::set<std::string> appliedIds;

        // The id is read when the event fires, before and after onApply (which may change it). An
        // exception from onApply leaves the id unrecorded, so the next firing tries again.
        void Fire(T& command) {
            if (appliedIds.count(command.id)) return;
            onApply(command);
            appliedIds.insert(command.id);
        }
    };
    std::shared_ptr<State> state_;
};

}  // namespace player
