#pragma once

#include <functional>
#include <string>

#include "animation/TimelineAnimator.h"

namespace player {

// The commands that hand control to a dialog (Popup, Banner, AIChat, AIYesNoChat) end the timeline segment
// at themselves and leave a landing step under a fresh continuation id at their start time in the new
// segment; when the dialog is done, playback jumps to that id and goes on after the command.
class ContinuationSteps {
public:
    enum class Kind { Popup, Banner, AIChat };

    // Adds the kind's landing step (one shared step that does nothing) under a new continuation id
    // (Command::NewId) at startTime, and returns the id.
    static std::string AddLandingStep(TimelineAnimator& animator, Kind kind, float startTime);
    static const TimelineCallback& LandingStep(Kind kind);

    // The completion of an AI chat: when the engine is playing, jump to the continuation (playing); then
    // clear the dialogue module's chat state (also when paused, when no jump is made).
    static std::function<void()> AIChatDone(std::string continuationId, std::function<void()> clearChatState);
    // The same for a yes/no chat, after setting the result variable `response` (when it is not empty) to
    // 1 for yes or 0 for no, always (not once per command).
    static std::function<void(bool yes)> AIYesNoChatDone(std::string continuationId, std::string response,
                                                         std::function<void()> clearChatState);
};

}  // namespace player
