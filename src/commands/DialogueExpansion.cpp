#include "commands/DialogueExpansion.h"

#include "commands/DialogueCommands.h"
#include "commands/FlowCommands.h"
#include "commands/WaitingCommand.h"

namespace player {

namespace {

// The command the tests look at: a legacy command's up-to-date form.
std::shared_ptr<Command> Tested(const std::shared_ptr<Command>& command) {
    if (auto* legacy = dynamic_cast<LegacyCommand*>(command.get()))
        if (auto fixed = legacy->LegacyFix()) return fixed;
    return command;
}

// The id of the first command after index i, or the fallback after the last one.
std::string NextId(const CommandList& list, size_t i, const std::optional<std::string>& fallbackId) {
    for (size_t k = i + 1; k < list.size(); ++k)
        if (list[k]) return list[k]->id;
    return fallbackId.value_or(std::string());
}

}  // namespace

CommandList DialogueExpansion::ExpandContent(const CommandList& commands, const std::optional<std::string>& fallbackId) {
    CommandList list = commands;
    size_t insertion = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        auto tested = Tested(list[i]);
        if (dynamic_cast<WaitingCommand*>(tested.get())) {
            insertion = i + 1;
            continue;
        }
        auto* content = dynamic_cast<ContentCommand*>(tested.get());
        if (!content) continue;

        auto line = std::make_shared<Text>();
        line->speaker = content->speaker;
        line->text = content->text;
        line->startTime = list[insertion] ? list[insertion]->startTime : content->startTime;

        auto wait = std::make_shared<WaitInput>();
        wait->id = content->id;
        wait->startTime = content->startTime;
        wait->nextID = NextId(list, i, fallbackId);

        list[i] = std::move(wait);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(insertion), std::move(line));
        ++i;  // the wait now stands at i
        insertion = i + 1;
    }
    return list;
}

}  // namespace player
