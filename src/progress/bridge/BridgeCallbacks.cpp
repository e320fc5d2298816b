/*
 * Passes calls from the dialogue module and the story screen on to whichever std::function slots
 * have been filled. Slots are tested at the time of the call, so they can be filled or replaced
 * after the object is installed as host. Continuations are moved into the slot, which then decides
 * when to run them.
 */
#include "progress/bridge/BridgeCallbacks.h"

#include <utility>

namespace player {

void BridgeCallbacks::OnInput(const std::string& nextCommandId) {
    if (onInput) onInput(nextCommandId);
}

bool BridgeCallbacks::OnChoice(const std::string& commandId, const std::string& nextCommandId,
                               const std::string& purchaseId) {
    return onChoice ? onChoice(commandId, nextCommandId, purchaseId) : false;
}

void BridgeCallbacks::OnChapterEnd(const std::string& commandId) {
    if (onChapterEnd) onChapterEnd(commandId);
}

void BridgeCallbacks::OnJumpToChapter(const std::string& commandId, const std::string& nextChapterId) {
    if (onJumpToChapter) onJumpToChapter(commandId, nextChapterId);
}

void BridgeCallbacks::OnEpisodeEnd(const std::string& commandId) {
    if (onEpisodeEnd) onEpisodeEnd(commandId);
}

void BridgeCallbacks::OnPausedChanged(bool paused) {
    if (onPauseChanged) onPauseChanged(paused);
}

// With an empty slot onDone is dropped without being run, so a caller that waits for it stays
// waiting.
void BridgeCallbacks::OpenAIChat(const std::string& commandID, const std::string& text, const std::string& profile,
                                 int affection, const std::string& name, Emotion onEmotion, std::function<void()> onDone) {
    if (onAIChat) onAIChat(commandID, text, profile, affection, name, std::move(onEmotion), std::move(onDone));
}

// An empty slot gives no answer at all, neither yes nor no.
void BridgeCallbacks::OpenAIYesNoChat(const std::string& commandID, const std::string& text, const std::string& profile,
                                      int affection, const std::string& name, Emotion onEmotion,
                                      std::function<void(bool)> onResult) {
    if (onAIYesNoChat) onAIYesNoChat(commandID, text, profile, affection, name, std::move(onEmotion), std::move(onResult));
}

// Price 0 is also the answer of an empty slot, so it does not prove that the choice is free.
int BridgeCallbacks::GetPrice(const ProtectedValue<std::string>& purchaseId) {
    return getChoicePrice ? getChoicePrice(purchaseId) : 0;
}

// An empty slot drops onSuccess, so nothing is reported as bought.
void BridgeCallbacks::Purchase(const ProtectedValue<std::string>& purchaseId, std::function<void()> onSuccess) {
    if (purchaseChoice) purchaseChoice(purchaseId, std::move(onSuccess));
}

std::string BridgeCallbacks::GetBacklogText() { return getBacklogText ? getBacklogText() : std::string(); }

void BridgeCallbacks::OnTextBoxVisible(bool visible) {
    if (onTextBoxVisible) onTextBoxVisible(visible);
}

// The story screen's questions are the choices of the slot's name.
void BridgeCallbacks::OnQuestionsVisible(bool visible) {
    if (onChoicesVisible) onChoicesVisible(visible);
}

void BridgeCallbacks::OnBacklogVisible(bool visible) {
    if (onBacklogVisible) onBacklogVisible(visible);
}

}  // namespace player
