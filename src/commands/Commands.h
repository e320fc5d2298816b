#pragma once

// Every script command class.
#include "animation/Command.h"
#include "commands/AudioCommands.h"
#include "commands/DialogueCommands.h"
#include "commands/ExperimentalCommands.h"
#include "commands/FlowCommands.h"
#include "commands/SceneCommands.h"
#include "commands/TimedChoiceCommands.h"
#include "commands/TransitionCommands.h"
#include "commands/WaitingCommand.h"
