/*
 * Records the dialogue lines a player has seen as one text, one entry after another. Apply puts an
 * event on the timeline for each Text, and the event adds the line to pending_ when it is shown.
 * PreloadCommands moves pending lines into committed_, StartCommands drops those not moved by
 * then, and Save writes committed_ alone.
 */
#include "content/BacklogRecorder.h"

#include "commands/DialogueCommands.h"
#include "engine/Engine.h"
#include "platform/services/Log.h"
#include "storage/LocalStorage.h"
#include "text/JapaneseLineBreaker.h"
#include "text/RichTextRuns.h"

namespace player {

void BacklogRecorder::Load(const std::string& fileName) {
    fileName_ = fileName;
    committed_.clear();
    // The name carries the server's language: one that is no safe file name holds no history.
    if (LocalStorage::FullPath(fileName).empty()) {
        platform::Log::Warning("BacklogRecorder: no backlog can be stored under \"" + fileName + "\"");
        return;
    }
    std::optional<std::string> text = LocalStorage::ReadText(fileName);
    if (text && !text->empty()) committed_ = std::move(*text);
}

bool BacklogRecorder::Save() {
    if (LocalStorage::FullPath(fileName_).empty()) return false;
    // The callback holds its own copy of the name, since it may run after fileName_ has changed or
    // the recorder is gone.
    const std::string name = fileName_;
    return LocalStorage::WriteTextLater(name, committed_, [name](bool written) {
        if (!written) platform::Log::Warning("BacklogRecorder: the backlog could not be written to " + name);
    });
}

void BacklogRecorder::Flush() {
    if (!LocalStorage::FullPath(fileName_).empty()) LocalStorage::Flush(fileName_);
}

void BacklogRecorder::Clear() {
    committed_.clear();
    pending_.clear();
}

// Speaker "Ann" and text "Hi" give "Ann: Hi"; without a speaker the text stands alone. The speaker
// is joined before wrapping, so it counts towards the line width.
std::string BacklogRecorder::FormatLine(const std::string& speaker, const std::string& text, bool wrap) {
    std::string line = speaker.empty() ? text : speaker + ": " + text;
    if (wrap && kLineWidth > 0) line = JapaneseLineBreaker::BreakLines(RichTextRuns(line).PlainText(), kLineWidth);
    return line;
}

void BacklogRecorder::PreloadCommands(const CommandList&, ResourceRequests&) {
    committed_ += pending_;
    pending_.clear();
}

void BacklogRecorder::StartCommands(TimelineAnimator&, const CommandList&, ResourceLookup&) { pending_.clear(); }

bool BacklogRecorder::Apply(TimelineAnimator& animator, const std::shared_ptr<Command>& command, ResourceLookup&) {
    auto text = std::dynamic_pointer_cast<Text>(command);
    if (!text) return false;
    // A recorder replaced in the engine's list may go while its events are still on a timeline.
    std::weak_ptr<BacklogRecorder> weakSelf = weak_from_this();
    // Without an owning shared pointer the event relies on the raw pointer, and the recorder then
    // has to outlive the timeline's events.
    bool shared = !weakSelf.expired();
    std::weak_ptr<Text> weakText = text;
    animator.AddEvent(std::nullopt, text->startTime, [this, weakSelf, shared, weakText](float) {
        auto self = weakSelf.lock();
        auto command = weakText.lock();
        if ((shared && !self) || !command) return;
        // A line repeated without typing (shown again whole) is not recorded twice.
        if (command->disableTyping && hasLastText_ && command->text == lastText_) return;
        // Holds the text before its variable tags are expanded, so a repeat is recognised even if
        // a variable has changed since.
        lastText_ = command->text;
        hasLastText_ = true;
        // Tags are expanded when the event fires, so the entry shows the variables as they are at
        // that moment.
        pending_ += FormatLine(Engine::ExpandVariableTags(command->speaker), Engine::ExpandVariableTags(command->text), wrap);
        pending_ += '\n';
    });
    return false;
}

}  // namespace player
