#pragma once

#include <string_view>
#include <vector>

#include "animation/Command.h"

namespace player {

// Which playback module applies which command class, and what the timeline gets besides the command's
// event. The modules schedule by these facts; a class test accepts subclasses (PremiumChoice is applied
// as a Choice, MoveObjectXY as a MoveObject, AIYesNoChat as an AIChat).

// The prefix of every stored command class name. A stored name with it that names no class is read as an
// inert placeholder command.
inline constexpr std::string_view kCommandNamespacePrefix = "Quillmark.Player.Commands.";

enum class CommandModule {
    None,             // nothing applies it (Content is rewritten before playback; TextArrow only waits)
    General,          // Jump, Expression, Condition
    Content,          // dialogue and dialogs, through the game UI
    SceneTransition,  // the transition commands
    Scene2D,          // every command of the Scene2D namespace
    TimedChoice,      // the timed challenges
    Experimental,     // TextBoxLeftMargin
    Audio,            // the audio commands
};

struct CommandDispatch {
    const RecordInfo* command = nullptr;  // the class; its subclasses follow it
    CommandModule module = CommandModule::None;
    // After the command's event the module calls BeginSegment, so playback stops there.
    bool endsSegment = false;
    // After the stop, an empty event under a new id (Command::NewId) at the same time; closing the
    // dialog, or passing it over, jumps there.
    bool continuationEvent = false;
    // The backlog recorder also records it, without claiming it.
    bool recordedByBacklog = false;
};

// One entry per command class (abstract bases included), in catalogue order.
const std::vector<CommandDispatch>& CommandDispatchTable();

// The entry of the class or of its nearest listed base; null for a class outside the catalogue.
const CommandDispatch* FindCommandDispatch(const RecordInfo& info);

CommandModule ApplyingModule(const Command& command);
bool EndsSegment(const Command& command);
bool AddsContinuationEvent(const Command& command);
bool IsWaitingCommand(const Command& command);

}  // namespace player
