#pragma once

// Every script command class.
#include "animation/Command.h"
#include "ui/commands/AudioCommands.h"
#include "ui/commands/DialogueCommands.h"
#include "ui/commands/ExperimentalCommands.h"
#include "ui/commands/FlowCommands.h"
#include "ui/commands/SceneCommands.h"
#include "ui/commands/TimedChoiceCommands.h"
#include "ui/commands/TransitionCommands.h"
#include "ui/commands/WaitingCommand.h"
