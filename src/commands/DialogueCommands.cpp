/*
 * Defines the records of the dialogue and dialog commands, tying stored names to classes and
 * stored keys to their members. The base given to a definition is what class tests climb, and a
 * subclass lists only the fields it adds.
 */
#include "commands/DialogueCommands.h"

namespace player {

PLAYER_DEFINE_RECORD(Text, "Quillmark.Player.Commands.UI.Text", Command) {
    // The string is the stored key and the pointer the member it fills, so a member can be renamed
    // without touching stored content, but a changed string no longer matches it.
    r.field("speaker", &Text::speaker).field("text", &Text::text).field("disableTyping", &Text::disableTyping);
}
PLAYER_DEFINE_RECORD(HideText, "Quillmark.Player.Commands.UI.HideText", Command) {}
PLAYER_DEFINE_RECORD(WaitInput, "Quillmark.Player.Commands.UI.WaitInput", WaitingCommand) {
    r.field("nextID", &WaitInput::nextID);
}
PLAYER_DEFINE_RECORD(Choice, "Quillmark.Player.Commands.UI.Choice", WaitingCommand) {
    r.field("condition", &Choice::condition)
        .field("nextID", &Choice::nextID)
        .field("label", &Choice::label)
        .property("text", &Choice::text)
        .property("purchaseID", &Choice::purchaseID);
}
// Adds no data; its own stored name is what sets it apart from a Choice.
PLAYER_DEFINE_RECORD(PremiumChoice, "Quillmark.Player.Commands.UI.PremiumChoice", Choice) {}
PLAYER_DEFINE_RECORD(Popup, "Quillmark.Player.Commands.UI.Popup", WaitingCommand) {
    r.field("title", &Popup::title).field("text", &Popup::text);
}
PLAYER_DEFINE_RECORD(PopupYesNo, "Quillmark.Player.Commands.UI.PopupYesNo", WaitingCommand) {
    r.field("title", &PopupYesNo::title)
        .field("text", &PopupYesNo::text)
        .field("nextYesID", &PopupYesNo::nextYesID)
        .field("nextNoID", &PopupYesNo::nextNoID);
}
PLAYER_DEFINE_RECORD(Banner, "Quillmark.Player.Commands.UI.Banner", WaitingCommand) {
    r.field("image", &Banner::image).field("url", &Banner::url);
}
PLAYER_DEFINE_RECORD(ChapterEnd, "Quillmark.Player.Commands.UI.ChapterEnd", WaitingCommand) {}
PLAYER_DEFINE_RECORD(JumpToChapter, "Quillmark.Player.Commands.UI.JumpToChapter", WaitingCommand) {
    r.field("chapterId", &JumpToChapter::chapterId);
}
PLAYER_DEFINE_RECORD(EpisodeEnd, "Quillmark.Player.Commands.UI.EpisodeEnd", WaitingCommand) {}
// Derives from Record and not from Command, so it is only a value inside TextArrow and cannot be
// scheduled. Its keys are capitalised, unlike those of the commands.
PLAYER_DEFINE_RECORD(TextArrow::kvp, "Quillmark.Player.Commands.UI.TextArrow+kvp", Record) {
    r.field("Key", &TextArrow::kvp::Key).field("Value", &TextArrow::kvp::Value);
}
PLAYER_DEFINE_RECORD(TextArrow, "Quillmark.Player.Commands.UI.TextArrow", WaitingCommand) {
    r.field("characters", &TextArrow::characters);
}
PLAYER_DEFINE_RECORD(AIChat, "Quillmark.Player.Commands.UI.AIChat", WaitingCommand) {
    r.field("text", &AIChat::text)
        .field("profile", &AIChat::profile)
        .field("affection", &AIChat::affection)
        .field("name", &AIChat::name)
        .field("objectID", &AIChat::objectID);
}
// With AIChat as its base it is also a WaitingCommand, so IsWaitingCommand holds for it.
PLAYER_DEFINE_RECORD(AIYesNoChat, "Quillmark.Player.Commands.UI.AIYesNoChat", AIChat) {
    r.field("response", &AIYesNoChat::response);
}

}  // namespace player
