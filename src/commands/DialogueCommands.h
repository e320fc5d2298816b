#pragma once

#include <memory>
#include <string>
#include <vector>

#include "animation/Command.h"
#include "commands/WaitingCommand.h"

namespace player {

// Commands of "Quillmark.Player.Commands.UI": dialogue and dialogs, applied by the content module.

// Shows the speaker and the line, typed out unless `disableTyping`.
class Text : public Command {
public:
    std::string speaker;
    std::string text;
    bool disableTyping = false;
    PLAYER_RECORD(Text)
};

class HideText : public Command {
public:
    PLAYER_RECORD(HideText)
};

// Waits for a tap, which continues at `nextID`.
class WaitInput : public WaitingCommand {
public:
    std::string nextID;
    PLAYER_RECORD(WaitInput)
};

// One offered choice, shown only when `condition` is empty or holds. `text` and `purchaseID` are stored
// as properties; a choice without `purchaseID` gets a generated one when its chapter is set up.
class Choice : public WaitingCommand {
public:
    std::string condition;
    std::string nextID;
    std::string label;
    std::string text;        // property: the shown text (variables are expanded before display)
    std::string purchaseID;  // property
    PLAYER_RECORD(Choice)
};

class PremiumChoice : public Choice {
public:
    PLAYER_RECORD(PremiumChoice)
};

// A message dialog; closing it continues behind the command.
class Popup : public WaitingCommand {
public:
    std::string title;
    std::string text;
    PLAYER_RECORD(Popup)
};

// A yes/no dialog; the answer continues at `nextYesID` or `nextNoID` when that one is not empty.
class PopupYesNo : public WaitingCommand {
public:
    std::string title;
    std::string text;
    std::string nextYesID;
    std::string nextNoID;
    PLAYER_RECORD(PopupYesNo)
};

// The image resource `image` as a banner dialog; accepting opens `url` when it is not empty.
class Banner : public WaitingCommand {
public:
    std::string image;
    std::string url;
    PLAYER_RECORD(Banner)
};

class ChapterEnd : public WaitingCommand {
public:
    PLAYER_RECORD(ChapterEnd)
};

class JumpToChapter : public WaitingCommand {
public:
    std::string chapterId;
    PLAYER_RECORD(JumpToChapter)
};

class EpisodeEnd : public WaitingCommand {
public:
    PLAYER_RECORD(EpisodeEnd)
};

// Only counts as a waiting command; nothing happens at its time.
class TextArrow : public WaitingCommand {
public:
    // Stored as "Quillmark.Player.Commands.UI.TextArrow+kvp".
    class kvp : public Record {
    public:
        std::string Key;
        std::string Value;
        PLAYER_RECORD(kvp)
    };

    std::vector<std::shared_ptr<kvp>> characters;
    PLAYER_RECORD(TextArrow)
};

// Opens the chat dialog the first time it is reached. `affection` is an expression read as an integer.
class AIChat : public WaitingCommand {
public:
    std::string text;
    std::string profile;
    std::string affection;
    std::string name;
    std::string objectID;
    PLAYER_RECORD(AIChat)
};

// A chat with a yes/no answer, stored as 1 or 0 in the variable named by `response` when it is not empty.
class AIYesNoChat : public AIChat {
public:
    std::string response;
    PLAYER_RECORD(AIYesNoChat)
};

}  // namespace player
