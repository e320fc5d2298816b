/*
 * Supplies both ends of a dialog's pause: an empty timeline event under a fresh id, and closures
 * that jump to that id once the dialog is done. The closures own their strings and callbacks, so
 * they do not depend on the command that made them.
 */
#include "flow/ContinuationSteps.h"

#include "animation/Command.h"
#include "engine/Engine.h"

namespace player {

namespace {
void Continue(const std::string& continuationId, const std::function<void()>& clearChatState) {
    if (Engine::IsPlaying()) Engine::Jump(continuationId, true, nullptr);
    if (clearChatState) clearChatState();
}
}  // namespace

const TimelineCallback& ContinuationSteps::LandingStep(Kind kind) {
    // One static object per kind, so the returned reference stays valid and each kind keeps its
    // own address.
    static const TimelineCallback popup = [](float) {};
    static const TimelineCallback banner = [](float) {};
    static const TimelineCallback chat = [](float) {};
    switch (kind) {
        case Kind::Popup: return popup;
        case Kind::Banner: return banner;
        case Kind::AIChat: break;
    }
    return chat;
}

std::string ContinuationSteps::AddLandingStep(TimelineAnimator& animator, Kind kind, float startTime) {
    std::string id = Command::NewId();
    animator.AddEvent(TimelineId(id), startTime, LandingStep(kind));
    return id;
}

std::function<void()> ContinuationSteps::AIChatDone(std::string continuationId, std::function<void()> clearChatState) {
    return [continuationId = std::move(continuationId), clearChatState = std::move(clearChatState)] {
        Continue(continuationId, clearChatState);
    };
}

std::function<void(bool)> ContinuationSteps::AIYesNoChatDone(std::string continuationId, std::string response,
                                                             std::function<void()> clearChatState) {
    return [continuationId = std::move(continuationId), response = std::move(response),
            clearChatState = std::move(clearChatState)](bool yes) {
        // For the response "met" and a yes this runs "met=1". It comes before the jump, so steps
        // after the continuation read the new value.
        if (!response.empty()) Engine::ExecuteOnce(nullptr, response + "=" + (yes ? "1" : "0"));
        Continue(continuationId, clearChatState);
    };
}

}  // namespace player
